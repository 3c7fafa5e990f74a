// The skinned buttons as real windows driven by real mouse input; which image they drew is read
// back from their pixels (each test image is one distinct solid colour).
#include "loader/ui/z_button_win.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/ui/gui_support_win.h"

namespace {

using uitest::MouseButton;
using uitest::MoveMouseTo;

const COLORREF kBackground = RGB(128, 128, 128);
const COLORREF kNormal = RGB(255, 0, 0);
const COLORREF kHover = RGB(0, 255, 0);
const COLORREF kPressed = RGB(0, 0, 255);
const COLORREF kNotReadyNormal = RGB(255, 255, 0);
const COLORREF kNotReadyHover = RGB(0, 255, 255);
const COLORREF kNotReadyPressed = RGB(255, 0, 255);
const COLORREF kBusy = RGB(255, 128, 0);

const int kButtonId = 1022;
const int kX = 40, kY = 40, kW = 80, kH = 40;

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Images larger than the button: drawn unscaled from their top-left corner.
        const std::pair<const char*, COLORREF> images[] = {
            {"normal.bmp", kNormal},       {"hover.bmp", kHover},
            {"pressed.bmp", kPressed},     {"nr_normal.bmp", kNotReadyNormal},
            {"nr_hover.bmp", kNotReadyHover}, {"nr_pressed.bmp", kNotReadyPressed},
            {"busy.bmp", kBusy},
        };
        for (const auto& i : images) uitest::WriteSolidBmp(m_dir.Path(i.first), kW + 20, kH + 10, i.second);
        m_parent = std::make_unique<uitest::Parent>(kBackground);
        ASSERT_TRUE(m_parent->Handle());
        MoveMouseTo(m_parent->Handle(), 300, 250);  // away from the button
    }
    void TearDown() override {
        MoveMouseTo(m_parent->Handle(), 300, 250);
        m_parent.reset();
    }

    HWND MakeButton(win::Window& button) {
        HWND h = uitest::CreateChild(m_parent->Handle(), "BUTTON", BS_PUSHBUTTON, kX, kY, kW, kH,
                                     kButtonId);
        EXPECT_TRUE(button.Subclass(h));
        return h;
    }
    // The colour the button shows now, once everything pending is painted.
    COLORREF Look(HWND button) {
        uitest::PaintNow(m_parent->Handle());
        return uitest::PixelAt(button, kW / 2, kH / 2);
    }
    void Repaint(HWND button) { InvalidateRect(button, nullptr, TRUE); }
    // Each input step waits (bounded) until the button has taken it in.
    void OntoButton(const CZButton& button, int dx = 0) {
        MoveMouseTo(m_parent->Handle(), kX + kW / 2 + dx, kY + kH / 2 + dx);
        uitest::PumpUntil([&] { return button.m_bHover; });
    }
    void Press(const CZButton& button) {
        MouseButton(true);
        uitest::PumpUntil([&] { return button.m_bPressed; });
    }
    void Release(const CZButton& button) {
        MouseButton(false);
        uitest::PumpUntil([&] { return !button.m_bPressed; });
    }
    void OffButton(int step = 0) { MoveMouseTo(m_parent->Handle(), 300 + step, 200 + step); }
    // Off the button and until its leave notification has come (Wine sends it from a timer).
    void LeaveButton(const CZButton& button, int step = 0) {
        OffButton(step);
        uitest::PumpUntil([&] { return !button.m_bHover; });
    }

    uitest::TempDir m_dir;
    std::unique_ptr<uitest::Parent> m_parent;
};

TEST_F(ButtonTest, HoverLeavePressReleaseAndClick) {
    CZButton button;
    HWND h = MakeButton(button);
    std::string errors;
    ASSERT_TRUE(button.LoadImages(m_dir.Path("normal.bmp"), m_dir.Path("hover.bmp"),
                                  m_dir.Path("pressed.bmp"), errors));
    EXPECT_EQ(errors, "");
    EXPECT_EQ(button.m_nImageCount, 3);
    Repaint(h);
    EXPECT_EQ(Look(h), kNormal);
    // The image is copied unscaled over the whole client area, corners included.
    EXPECT_EQ(uitest::PixelAt(h, 0, 0), kNormal);
    EXPECT_EQ(uitest::PixelAt(h, kW - 1, kH - 1), kNormal);

    OntoButton(button);
    EXPECT_TRUE(button.m_bHover);
    EXPECT_EQ(Look(h), kHover);

    LeaveButton(button);
    EXPECT_FALSE(button.m_bHover);
    EXPECT_EQ(Look(h), kNormal);

    OntoButton(button);
    Press(button);
    EXPECT_TRUE(button.m_bPressed);
    EXPECT_EQ(Look(h), kPressed);
    EXPECT_TRUE(m_parent->m_clicked.empty());

    Release(button);
    EXPECT_FALSE(button.m_bPressed);
    EXPECT_EQ(Look(h), kHover);
    ASSERT_EQ(m_parent->m_clicked.size(), 1u);
    EXPECT_EQ(m_parent->m_clicked[0], kButtonId);

    LeaveButton(button);
    EXPECT_EQ(Look(h), kNormal);
    // Focus came with the click but shows no focus look.
    EXPECT_EQ(uitest::PixelAt(h, 3, 3), kNormal);
}

TEST_F(ButtonTest, CapturedMovesOverAnotherWindowDoNotHover) {
    CZButton button;
    HWND h = MakeButton(button);
    std::string errors;
    ASSERT_TRUE(button.LoadImages(m_dir.Path("normal.bmp"), m_dir.Path("hover.bmp"),
                                  m_dir.Path("pressed.bmp"), errors));
    OntoButton(button);
    Press(button);
    EXPECT_EQ(GetCapture(), h);
    EXPECT_EQ(Look(h), kPressed);

    // Still pressed wherever the mouse goes; over the parent the button is not hovered.
    LeaveButton(button, 0);
    OffButton(7);
    OffButton(13);
    EXPECT_TRUE(button.m_bPressed);
    EXPECT_FALSE(button.m_bHover);
    EXPECT_EQ(Look(h), kNormal);

    OntoButton(button, 3);
    EXPECT_TRUE(button.m_bHover);
    EXPECT_EQ(Look(h), kPressed);

    // Released away from the button: no click.
    LeaveButton(button, 21);
    Release(button);
    EXPECT_FALSE(button.m_bPressed);
    EXPECT_TRUE(m_parent->m_clicked.empty());
    EXPECT_EQ(Look(h), kNormal);
}

TEST_F(ButtonTest, ImagesLoadAsASet) {
    CZButton button;
    HWND h = MakeButton(button);
    std::string errors = "earlier ";
    const std::string missing = m_dir.Path("no_hover.bmp");
    EXPECT_FALSE(button.LoadImages(m_dir.Path("normal.bmp"), missing, m_dir.Path("pressed.bmp"),
                                   errors));
    EXPECT_EQ(errors, "earlier \xB6\xC1\xC8\xA1\xCE\xC4\xBC\xFE:" + missing + " \xCA\xA7\xB0\xDC! ");
    EXPECT_EQ(button.m_nImageCount, 0);
    EXPECT_FALSE(button.m_bmpNormal);
    EXPECT_FALSE(button.m_bmpPressed);

    // A button without images draws nothing in any look: what lies beneath it stays, pressed too.
    Repaint(h);
    EXPECT_EQ(Look(h), kBackground);
    OntoButton(button);
    EXPECT_EQ(Look(h), kBackground);
    Press(button);
    EXPECT_TRUE(button.m_bPressed && button.m_bHover);
    EXPECT_EQ(Look(h), kBackground);
    Release(button);
    EXPECT_EQ(m_parent->m_clicked.size(), 1u);  // the click itself still works

    // A later failing set keeps the set loaded before it.
    ASSERT_TRUE(button.LoadImages(m_dir.Path("normal.bmp"), m_dir.Path("hover.bmp"),
                                  m_dir.Path("pressed.bmp"), errors));
    EXPECT_FALSE(button.LoadImages(missing, missing, missing, errors));
    EXPECT_EQ(button.m_nImageCount, 3);
    LeaveButton(button);
    Repaint(h);
    EXPECT_EQ(Look(h), kNormal);
}

// The count of the loaded set, not the images present, decides: with images put in by hand and no
// whole set, the pressed look is never drawn (the normal and hover looks still are).
TEST_F(ButtonTest, PressedLookNeedsTheWholeSet) {
    CZButton button;
    HWND h = MakeButton(button);
    button.m_bmpNormal = win::LoadDibSection(m_dir.Path("normal.bmp"));
    button.m_bmpHover = win::LoadDibSection(m_dir.Path("hover.bmp"));
    button.m_bmpPressed = win::LoadDibSection(m_dir.Path("pressed.bmp"));
    ASSERT_TRUE(button.m_bmpPressed);
    ASSERT_EQ(button.m_nImageCount, 0);
    Repaint(h);
    EXPECT_EQ(Look(h), kNormal);
    OntoButton(button);
    EXPECT_EQ(Look(h), kHover);
    Press(button);
    EXPECT_EQ(Look(h), kHover);  // nothing drawn over the hover look
    Release(button);
}

class StartButtonTest : public ButtonTest {
protected:
    bool LoadSeven(CZStartButton& b, std::string& errors, const std::string& busy = "busy.bmp") {
        return b.LoadImages(m_dir.Path("normal.bmp"), m_dir.Path("hover.bmp"),
                            m_dir.Path("pressed.bmp"), m_dir.Path("nr_normal.bmp"),
                            m_dir.Path("nr_hover.bmp"), m_dir.Path("nr_pressed.bmp"),
                            m_dir.Path(busy), errors);
    }
};

TEST_F(StartButtonTest, BusyThenReadyPickTheImage) {
    CZStartButton button;
    HWND h = MakeButton(button);
    std::string errors;
    ASSERT_TRUE(LoadSeven(button, errors));
    EXPECT_EQ(button.m_nImageCount, 7);
    Repaint(h);
    EXPECT_EQ(Look(h), kNotReadyNormal);  // not ready at start

    OntoButton(button);
    EXPECT_EQ(Look(h), kNotReadyHover);
    Press(button);
    EXPECT_EQ(Look(h), kNotReadyPressed);

    // The controller switches the flags and invalidates.
    button.m_bReady = true;
    Repaint(h);
    EXPECT_EQ(Look(h), kPressed);
    button.m_bBusy = true;
    Repaint(h);
    EXPECT_EQ(Look(h), kBusy);
    Release(button);
    EXPECT_EQ(Look(h), kBusy);
    EXPECT_EQ(m_parent->m_clicked.size(), 1u);
    LeaveButton(button);
    EXPECT_EQ(Look(h), kBusy);

    button.m_bBusy = false;
    Repaint(h);
    EXPECT_EQ(Look(h), kNormal);
    OntoButton(button);
    EXPECT_EQ(Look(h), kHover);
    button.m_bReady = false;
    Repaint(h);
    EXPECT_EQ(Look(h), kNotReadyHover);
}

TEST_F(StartButtonTest, MissingBusyImageKeepsNoneOfTheSeven) {
    CZStartButton button;
    HWND h = MakeButton(button);
    std::string errors;
    const std::string busy = m_dir.Path("missing_busy.bmp");
    EXPECT_FALSE(LoadSeven(button, errors, "missing_busy.bmp"));
    EXPECT_EQ(errors, "\xB6\xC1\xC8\xA1\xCE\xC4\xBC\xFE:" + busy + " \xCA\xA7\xB0\xDC! ");
    EXPECT_EQ(button.m_nImageCount, 0);
    for (const win::Bitmap* b : {&button.m_bmpNormal, &button.m_bmpHover, &button.m_bmpPressed,
                                 &button.m_bmpNotReadyNormal, &button.m_bmpNotReadyHover,
                                 &button.m_bmpNotReadyPressed, &button.m_bmpBusy})
        EXPECT_FALSE(*b);

    button.m_bBusy = true;
    button.m_bReady = true;
    Repaint(h);
    EXPECT_EQ(Look(h), kBackground);  // no image: what lies beneath stays
}

// The standard button paints itself outside WM_PAINT on some messages (Wine does so on enabling,
// on a state change such as the space key's, and on a text change): the skin image must come back.
// Busy and pressed looks need the whole set of seven; the ready flag still picks among the others.
TEST_F(StartButtonTest, BusyAndPressedLooksNeedTheWholeSet) {
    CZStartButton button;
    HWND h = MakeButton(button);
    button.m_bmpNormal = win::LoadDibSection(m_dir.Path("normal.bmp"));
    button.m_bmpHover = win::LoadDibSection(m_dir.Path("hover.bmp"));
    button.m_bmpPressed = win::LoadDibSection(m_dir.Path("pressed.bmp"));
    button.m_bmpBusy = win::LoadDibSection(m_dir.Path("busy.bmp"));
    ASSERT_TRUE(button.m_bmpBusy);
    button.m_nImageCount = 3;
    button.m_bReady = true;
    button.m_bBusy = true;
    Repaint(h);
    EXPECT_EQ(Look(h), kNormal);
    OntoButton(button);
    EXPECT_EQ(Look(h), kHover);
    Press(button);
    EXPECT_EQ(Look(h), kHover);  // nothing drawn over the hover look
    Release(button);
}

TEST_F(StartButtonTest, StandardButtonDrawingNeverStays) {
    CZStartButton button;
    HWND h = MakeButton(button);
    std::string errors;
    ASSERT_TRUE(LoadSeven(button, errors));
    const std::pair<const char*, void (*)(HWND)> actions[] = {
        {"disable", [](HWND w) { EnableWindow(w, FALSE); }},
        {"enable", [](HWND w) { EnableWindow(w, TRUE); }},
        {"pushed state", [](HWND w) { SendMessageA(w, BM_SETSTATE, TRUE, 0); }},
        {"released state", [](HWND w) { SendMessageA(w, BM_SETSTATE, FALSE, 0); }},
        {"text", [](HWND w) { SetWindowTextA(w, "Start"); }},
        {"space down", [](HWND w) { SendMessageA(w, WM_KEYDOWN, VK_SPACE, 0); }},
        {"space up", [](HWND w) { SendMessageA(w, WM_KEYUP, VK_SPACE, 0); }},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.first);
        Repaint(h);
        ASSERT_EQ(Look(h), kNotReadyNormal);
        a.second(h);
        EXPECT_EQ(Look(h), kNotReadyNormal);
    }
}

TEST_F(ButtonTest, WebLinkButtonKeepsItsAddress) {
    CZWebLinkButton link;
    HWND h = MakeButton(link);
    std::string url = "https://example.org/?a=1";
    link.SetURL(url);
    url += "changed";
    EXPECT_EQ(link.m_strURL, "https://example.org/?a=1");
    std::string errors;
    ASSERT_TRUE(link.LoadImages(m_dir.Path("normal.bmp"), m_dir.Path("hover.bmp"),
                                m_dir.Path("pressed.bmp"), errors));
    OntoButton(link);
    Press(link);
    Release(link);
    EXPECT_EQ(Look(h), kHover);
    EXPECT_EQ(m_parent->m_clicked.size(), 1u);
}

}  // namespace
