// Labels, bars and the list box as real windows; what they drew is read back from their pixels
// over a parent painted in one colour.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "loader/ui/z_color_static_win.h"
#include "loader/ui/z_list_box_win.h"
#include "tests/ui/gui_support_win.h"

namespace {

// The four colours differ from one another, so one pixel tells whether the parent, the bar's
// image, the frame or the text was drawn there.
const COLORREF kBackground = RGB(0, 0, 128);
const COLORREF kBar = RGB(0, 200, 0);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kText = RGB(255, 255, 0);

// Gives each test a fresh parent window and the means to put subclassed controls on it. Controls
// declared inside a test body are destroyed before TearDown resets the parent, while a control
// held as a fixture member, such as BarTest's m_bar, is destroyed after it. Both orders occur
// here, so a control has to cope with either.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_parent = std::make_unique<uitest::Parent>(kBackground);
        ASSERT_TRUE(m_parent->Handle());
    }
    void TearDown() override { m_parent.reset(); }

    HWND MakeStatic(win::Window& control, DWORD style, int x, int y, int w, int h, int id) {
        HWND hwnd = uitest::CreateChild(m_parent->Handle(), "STATIC", style, x, y, w, h, id);
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns a handle. A failed subclassing is recorded and the
        // test runs on.
        EXPECT_TRUE(control.Subclass(hwnd));
        return hwnd;
    }
    void PaintNow() { uitest::PaintNow(m_parent->Handle()); }

    uitest::TempDir m_dir;
    std::unique_ptr<uitest::Parent> m_parent;
};

// Holds a bar of 200 x 20 pixels with its image already loaded. The frame takes one pixel on each
// side, which leaves at most 200 - 2 = 198 columns for the block.
class BarTest : public ControlTest {
protected:
    static constexpr int kW = 200, kH = 20;
    void SetUp() override {
        ControlTest::SetUp();
        // Larger than the bar both ways, so the image's own size does not limit the block; the
        // narrow image test covers that case.
        uitest::WriteSolidBmp(m_dir.Path("bar.bmp"), 260, 30, kBar);
        m_h = MakeStatic(m_bar, SS_LEFT, 20, 20, kW, kH, 1020);
        std::string errors;
        ASSERT_TRUE(m_bar.LoadBarImage(m_dir.Path("bar.bmp"), errors));
        EXPECT_EQ(errors, "");
    }
    // Width of the bar's block along the middle row (it starts one pixel in).
    int BlockWidth() {
        PaintNow();
        const uitest::Snapshot shot(m_h);
        // Column 0 belongs to the frame. A full block runs from 1 to 198 and the scan stops at the
        // black column 199, giving 199 - 1 = 198; with no block it stops at once and gives 0.
        int x = 1;
        while (x < kW && shot.At(x, kH / 2) == kBar) ++x;
        return x - 1;
    }
    void ExpectFrameAndBackground(int block) {
        EXPECT_EQ(uitest::PixelAt(m_h, 0, kH / 2), kBlack);
        EXPECT_EQ(uitest::PixelAt(m_h, kW - 1, kH / 2), kBlack);
        EXPECT_EQ(uitest::PixelAt(m_h, kW / 2, 0), kBlack);
        EXPECT_EQ(uitest::PixelAt(m_h, kW / 2, kH - 1), kBlack);
        // Checks the first column after the block, when there is one inside the frame. A block of
        // 100 probes column 101; a block of 198 would probe column 199, which is the frame, so it
        // is skipped.
        if (block + 1 < kW - 1) {
            EXPECT_EQ(uitest::PixelAt(m_h, block + 1, kH / 2), kBackground);
        }
    }

    CZProgress m_bar;
    HWND m_h = nullptr;
};

// The large and negative positions follow from position * 100 kept to 32 bits, then divided by a
// range of 100. 42949672 gives 4294967200, which still fits; 42949673 gives 4294967300, which
// leaves 4 and so 0 percent. -1 leaves 4294967196, far above 100 percent and cut off at the frame,
// and -42949572 leaves 10096, which is 100 percent.
TEST_F(BarTest, BlockFollowsThePosition) {
    // On a 200-pixel bar: 0, 100 and 200 pixels from x = 1 (the last one hidden by the frame).
    const std::pair<int32_t, int> cases[] = {
        {0, 0},      {50, 100},         {100, 198},         {25, 50},
        {101, 198},  {42949672, 198},   {-1, 198},          {-42949572, 198},
        {42949673, 0},  // the unsigned product wraps around
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        m_bar.SetPos(c.first);
        // SetPos only marks the percent as stale; the paint inside BlockWidth works it out and
        // clears the mark.
        EXPECT_TRUE(m_bar.m_bDirty);
        const int block = BlockWidth();
        EXPECT_EQ(block, c.second);
        EXPECT_FALSE(m_bar.m_bDirty);
        ExpectFrameAndBackground(block);
    }
    m_bar.SetPos(50);
    // Called for its paint, not its result: the checks below need position 50 worked out and on
    // screen.
    BlockWidth();
    EXPECT_EQ(m_bar.GetPercent(), 50u);
    EXPECT_EQ(uitest::PixelAt(m_h, 1, 1), kBar);       // from one pixel in at the top too
    // The last column of a 100-pixel block that starts at 1, on the last row above the frame.
    EXPECT_EQ(uitest::PixelAt(m_h, 100, kH - 2), kBar);
}

TEST_F(BarTest, PercentIsCachedUntilMarked) {
    m_bar.SetPos(50);
    EXPECT_EQ(BlockWidth(), 100);
    // Written past SetPos, so the dirty flag stays clear. The forced redraw then shows that an
    // unchanged width comes from the cached percent and not from a paint that never happened.
    m_bar.m_nPos = 100;  // not marked
    m_bar.RedrawInParent();
    EXPECT_EQ(BlockWidth(), 100);
    EXPECT_EQ(m_bar.GetPercent(), 50u);
    m_bar.m_bDirty = true;
    m_bar.RedrawInParent();
    EXPECT_EQ(BlockWidth(), 198);
}

// An empty range would mean a division by zero, so it has to count as 0 percent. SetPos comes
// after the range is changed because it sets the flag that makes the next paint recalculate.
TEST_F(BarTest, EqualRangeEndsDrawNoBlock) {
    m_bar.m_nUpper = 0;
    m_bar.m_nLower = 0;
    m_bar.SetPos(50);
    EXPECT_EQ(BlockWidth(), 0);
    EXPECT_EQ(m_bar.m_nPercent, 0u);
    ExpectFrameAndBackground(0);
}

TEST_F(BarTest, NarrowImageShowsOnlyItsWidth) {
    uitest::WriteSolidBmp(m_dir.Path("narrow.bmp"), 60, 30, kBar);
    std::string errors;
    ASSERT_TRUE(m_bar.LoadBarImage(m_dir.Path("narrow.bmp"), errors));
    // Full position asks for 198 columns, but the image is copied unstretched and ends after 60,
    // so column 61 shows the background.
    m_bar.SetPos(100);
    EXPECT_EQ(BlockWidth(), 60);
    ExpectFrameAndBackground(60);
}

TEST_F(BarTest, MissingImageIsReportedAndKeepsTheOldOne) {
    // Starts non-empty to show that the message is appended to what the caller already collected.
    std::string errors = "x";
    const std::string missing = m_dir.Path("missing.bmp");
    EXPECT_FALSE(m_bar.LoadBarImage(missing, errors));
    EXPECT_EQ(errors, "x\xB6\xC1\xC8\xA1\xCE\xC4\xBC\xFE:" + missing + " \xCA\xA7\xB0\xDC! ");
    EXPECT_TRUE(m_bar.m_bmpBar);

    // A bar that never had an image still draws its frame, even at full position.
    CZProgress empty;
    HWND h = MakeStatic(empty, SS_LEFT, 20, 100, kW, kH, 1021);
    empty.SetPos(100);
    PaintNow();
    EXPECT_EQ(uitest::PixelAt(h, kW / 2, kH / 2), kBackground);  // no block, background shows
    EXPECT_EQ(uitest::PixelAt(h, 0, 0), kBlack);
}

// The rows of the label that hold text (pixels that are not the parent's background).
struct Rows {
    // -1 in both means that no text was found.
    int first = -1, last = -1;
};
// Any pixel that differs from the background counts as text, whatever its colour. The break moves
// on to the next row after one hit; first is set once, last by every row that hits. It does not
// paint, so callers call PaintNow beforehand.
Rows TextRows(HWND label) {
    const uitest::Snapshot shot(label);
    Rows r;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            if (shot.At(x, y) != kBackground) {
                if (r.first < 0) r.first = y;
                r.last = y;
                break;
            }
    return r;
}

TEST_F(ControlTest, LabelWrapsUnlessCentredAsOneLine) {
    const int w = 120, h = 90;
    const std::string text = "one two three four five six seven eight nine ten eleven twelve";
    CZColorStatic wrapping, single;
    HWND hw = MakeStatic(wrapping, SS_LEFT, 10, 10, w, h, 1017);
    HWND hs = MakeStatic(single, SS_LEFT | SS_CENTERIMAGE, 200, 10, w, h, 1018);
    for (CZColorStatic* l : {&wrapping, &single}) {
        l->m_crText = kText;
        l->SetText(text, true);
    }
    PaintNow();
    const Rows wrapped = TextRows(hw);
    const Rows one = TextRows(hs);
    ASSERT_GE(wrapped.first, 0);
    ASSERT_GE(one.first, 0);
    // The height of the inked pixels of one line, used as the measure for the wrapped label, so
    // the test depends on no particular font size.
    const int lineHeight = one.last - one.first + 1;
    EXPECT_LE(wrapped.first, 2);                            // from the top
    EXPECT_GT(wrapped.last - wrapped.first + 1, 2 * lineHeight);  // several lines
    EXPECT_GT(one.first, 10);                               // one line, centred vertically
    EXPECT_NEAR((one.first + one.last) / 2, h / 2, 6);
    // Some pixel carries the text colour.
    const uitest::Snapshot shot(hs);
    // TextRows accepts any colour but the background's, so the text colour needs a check of its
    // own.
    bool coloured = false;
    for (int x = 0; x < w && !coloured; ++x)
        for (int y = one.first; y <= one.last && !coloured; ++y)
            coloured = shot.At(x, y) == kText;
    EXPECT_TRUE(coloured);
}

// The columns of the label that hold text.
struct Columns {
    int first = -1, last = -1;
};
// The same scan as TextRows turned by a quarter: the break ends a column, not a row.
Columns TextColumns(HWND label) {
    const uitest::Snapshot shot(label);
    Columns c;
    for (int x = 0; x < shot.Width(); ++x)
        for (int y = 0; y < shot.Height(); ++y)
            if (shot.At(x, y) != kBackground) {
                if (c.first < 0) c.first = x;
                c.last = x;
                break;
            }
    return c;
}

TEST_F(ControlTest, LabelAlignmentFollowsTheStyle) {
    const int w = 160, h = 24;
    CZColorStatic left, centre, right;
    HWND hl = MakeStatic(left, SS_LEFT, 10, 10, w, h, 1017);
    HWND hc = MakeStatic(centre, SS_CENTER, 10, 40, w, h, 1018);
    HWND hr = MakeStatic(right, SS_RIGHT, 10, 70, w, h, 1019);
    for (CZColorStatic* l : {&left, &centre, &right}) {
        l->m_crText = kText;
        l->SetText("abc", true);
    }
    PaintNow();
    const Columns l = TextColumns(hl), c = TextColumns(hc), r = TextColumns(hr);
    ASSERT_GE(l.first, 0);
    ASSERT_GE(c.first, 0);
    ASSERT_GE(r.first, 0);
    EXPECT_LE(l.first, 2);
    EXPECT_NEAR((c.first + c.last) / 2, w / 2, 3);
    // The last column is w - 1, so this allows two blank columns at the right, as the left label
    // may have at its left.
    EXPECT_GE(r.last, w - 3);
}

TEST_F(ControlTest, EmptyTextLeavesTheBackground) {
    const int w = 120, h = 40;
    CZColorStatic label;
    HWND hl = MakeStatic(label, SS_LEFT, 10, 10, w, h, 1019);
    label.m_crText = kText;
    label.SetText("visible text", true);
    PaintNow();
    // Proves that there was ink to remove; without it the -1 below would also pass for a label
    // that never drew.
    EXPECT_GE(TextRows(hl).first, 0);

    label.SetText("", true);
    PaintNow();
    EXPECT_EQ(TextRows(hl).first, -1);

    // A text too long for the conversion converts to the empty text.
    label.SetText("visible text", true);
    // Puts ink back on screen, so that the last check shows it being removed again.
    PaintNow();
    label.SetText(std::string(5000, 'a'), true);
    // The text is dropped whole, not cut to the length that would fit.
    EXPECT_TRUE(label.m_strText.empty());
    PaintNow();
    EXPECT_EQ(TextRows(hl).first, -1);
}

// The text is drawn in whole pixels: each is the text colour or what the parent painted, never
// a blend of the two (on the main window the parent's colour is its transparent key), with the
// skin's font and with the context's own font alike.
TEST_F(ControlTest, TextHasNoPixelBlendedWithTheBackground) {
    const int w = 200, h = 24;
    CZColorStatic skinFont, noFont;
    HWND hs = MakeStatic(skinFont, SS_LEFT, 10, 10, w, h, 1017);
    HWND hn = MakeStatic(noFont, SS_LEFT, 10, 40, w, h, 1018);
    skinFont.m_bBold = TRUE;
    skinFont.SetTextFont("SimSun", 12);
    for (CZColorStatic* l : {&skinFont, &noFont}) {
        l->m_crText = kText;
        l->SetText(u8"当前版本 1.0.0.3 Wg", true);
    }
    PaintNow();
    for (HWND label : {hs, hn}) {
        SCOPED_TRACE(label == hs ? "the skin's font" : "no font of its own");
        const uitest::Snapshot shot(label);
        int text = 0, blended = 0;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x) {
                const COLORREF c = shot.At(x, y);
                text += c == kText;
                blended += c != kText && c != kBackground;
            }
        // Guards the next check, since a label that drew nothing would have no blended pixels
        // either.
        EXPECT_GT(text, 40);
        EXPECT_EQ(blended, 0);
    }
}

TEST_F(ControlTest, TextIsConvertedFromUtf8) {
    CZColorStatic label;
    MakeStatic(label, SS_LEFT, 10, 10, 100, 20, 1017);
    label.SetText(u8"版本 1.0", false);
    // The space also ends the second escape: a hex escape takes every hex digit that follows, so a
    // 1 placed directly after it would become part of the character.
    EXPECT_EQ(label.m_strText, L"\x7248\x672C 1.0");
}

TEST_F(ControlTest, FontsFromTheSkin) {
    CZColorStatic label;
    HWND h = MakeStatic(label, SS_LEFT, 10, 10, 100, 20, 1017);
    // Gives the window a known font, because SetBold is called before any SetTextFont and has to
    // start from the window's own.
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);

    label.SetBold(TRUE);
    LOGFONTA lf = {};
    ASSERT_TRUE(label.m_font);
    ASSERT_EQ(GetObjectA(label.m_font.Get(), sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(lf.lfWeight, 700);
    LOGFONTA window = {};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(window), &window);
    EXPECT_STREQ(lf.lfFaceName, window.lfFaceName);  // built from the window's font

    const std::string longFace(40, 'F');
    label.SetTextFont(longFace, 12);
    ASSERT_EQ(GetObjectA(label.m_font.Get(), sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    // lfFaceName has room for 32 characters including the terminating zero, so 31 of the 40
    // remain.
    EXPECT_EQ(std::string(lf.lfFaceName), longFace.substr(0, 31));
    // A negative height asks for character height rather than cell height. At 96 pixels per inch,
    // 12 points give -(12 * 96 / 72) = -16.
    EXPECT_EQ(lf.lfHeight, -MulDiv(12, win::DisplayLogPixelsY(), 72));
    // The weight set by SetBold carries over to a font that is built later.
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfCharSet, 0);

    label.SetBold(FALSE);
    // The handle is fetched anew, since a GDI font cannot be altered and another weight means
    // another font object.
    GetObjectA(label.m_font.Get(), sizeof(lf), &lf);
    EXPECT_EQ(lf.lfWeight, 400);

    CZListBox list;
    HWND hl = uitest::CreateChild(m_parent->Handle(), "LISTBOX", WS_VSCROLL, 10, 60, 100, 80, 1047);
    ASSERT_TRUE(list.Subclass(hl));
    // Taken before SetTextFont, for the comparison at the end: the list's font lives in m_font and
    // is not sent to the window.
    const HFONT before = reinterpret_cast<HFONT>(SendMessageA(hl, WM_GETFONT, 0, 0));
    list.m_bBold = true;
    list.SetTextFont("Tahoma", 9);
    ASSERT_TRUE(list.m_font);
    GetObjectA(list.m_font.Get(), sizeof(lf), &lf);
    EXPECT_STREQ(lf.lfFaceName, "Tahoma");
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfHeight, -MulDiv(9, win::DisplayLogPixelsY(), 72));
    // The window keeps the dialog's font.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(hl, WM_GETFONT, 0, 0)), before);
}

}  // namespace
