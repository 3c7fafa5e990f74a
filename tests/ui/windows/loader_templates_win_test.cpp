// The launcher's dialog templates as the program carries them: ids, order, kinds, styles, dialog
// units and fonts; and the group icon and the sockets string.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader/res/resource.h"
#include "win/dialog_template_win.h"

namespace {

// Styles are compared as whole values, so one extra or missing bit fails the item. SS_LEFT is zero
// and stands here for the reader.
const DWORD kStatic = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOTIFY | SS_LEFT;
const DWORD kButton = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_BITMAP | BS_NOTIFY;
// There is no WS_VISIBLE here, so a pane starts hidden and appears only once code shows it.
const DWORD kBrowser = WS_CHILD | WS_TABSTOP;
// LBS_NOINTEGRALHEIGHT keeps the height the template gives; without it the list box would shrink
// to a whole number of lines.
const DWORD kList = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY |
                    LBS_NOINTEGRALHEIGHT;
// An OLE control is named in the template by its class id as text, in place of a window class.
const wchar_t kWebBrowser[] = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";

// One expected control. The position and size are dialog units, which Windows scales by the
// dialog's font, so they are not the pixels seen on screen.
struct Item {
    DWORD id;
    WORD classOrdinal;  // 0x80 button, 0x82 static, 0x83 list box; 0: the browser's class id
    const wchar_t* caption;
    DWORD style;
    short x, y, cx, cy;
};

// The order counts: the test pairs this list with the template by index, and Windows creates the
// controls in template order, which also sets their tab order. Ids are not continuous (1042 is
// absent), so an id can't be worked out from an index. Captions are compared exactly, so they must
// be spelled as in the resource.
const std::vector<Item> kMainItems = {
    {1017, 0x82, L"m_ProgressInfo", kStatic, 15, 14, 54, 9},
    {1018, 0x82, L"m_NowVersion", kStatic, 74, 14, 48, 8},
    {1019, 0x82, L"m_NewVersion", kStatic, 128, 14, 48, 8},
    {1020, 0x82, L"m_NowProgress", kStatic, 182, 14, 52, 8},
    {1021, 0x82, L"m_TotalProgress", kStatic, 243, 15, 54, 8},
    {1022, 0x80, L"m_StartGame", kButton, 14, 26, 54, 14},
    {1023, 0x80, L"m_RegisterAccount", kButton, 146, 82, 70, 14},
    {1024, 0x80, L"m_GameConfig", kButton, 72, 26, 58, 14},
    {1025, 0x80, L"m_Homepage", kButton, 15, 46, 54, 14},
    {1026, 0x80, L"m_GameBBS", kButton, 180, 66, 50, 14},
    {1027, 0x80, L"m_QuitGame", kButton, 223, 25, 50, 14},
    {1028, 0, L"", kBrowser, 17, 175, 60, 41},
    {1029, 0, L"", kBrowser, 82, 174, 64, 42},
    {1030, 0, L"", kBrowser, 151, 174, 64, 42},
    {1031, 0x80, L"m_Minimize", kButton, 135, 26, 44, 14},
    {1032, 0x80, L"m_Colse", kButton, 182, 26, 40, 14},
    {1033, 0x80, L"m_GameFeature", kButton, 73, 47, 61, 14},
    {1034, 0x80, L"m_GameScreenshot", kButton, 138, 47, 74, 14},
    {1035, 0x80, L"m_OriginalPainting", kButton, 216, 47, 69, 14},
    {1036, 0x80, L"m_DownloadCenter", kButton, 16, 65, 71, 14},
    {1037, 0x80, L"m_Movie", kButton, 94, 66, 39, 14},
    {1038, 0x80, L"m_FAQ", kButton, 139, 66, 37, 14},
    {1039, 0x80, L"m_RankingList", kButton, 16, 82, 53, 14},
    {1040, 0x80, L"m_PathDownload", kButton, 73, 82, 67, 14},
    {1041, 0x80, L"m_Reserved_1", kButton, 16, 118, 55, 14},
    {1043, 0x80, L"m_Reserved_2", kButton, 76, 118, 58, 14},
    {1044, 0x80, L"m_Reserved_3", kButton, 139, 118, 56, 14},
    {1045, 0x80, L"m_PlayerManual", kButton, 17, 100, 61, 14},
    {1046, 0x80, L"m_PointPay", kButton, 83, 100, 50, 14},
    {1047, 0x83, L"", kList, 256, 105, 88, 70},
};

// The class of an item as a kind: windres may store a predefined class by name or by ordinal.
WORD ClassOrdinal(const win::TemplateName& name) {
    // A nonzero ordinal settles it, and the text is looked at only without one. An unknown name
    // gives 0, which can't equal the nonzero ordinal the caller expects, so the item fails.
    if (name.ordinal) return name.ordinal;
    const std::wstring& t = name.text;
    if (_wcsicmp(t.c_str(), L"button") == 0) return 0x80;
    if (_wcsicmp(t.c_str(), L"static") == 0) return 0x82;
    if (_wcsicmp(t.c_str(), L"listbox") == 0) return 0x83;
    return 0;
}

// The empty window behind the launcher's controls: it has no items, and an empty text with a zero
// ordinal means no menu and the standard dialog class.
TEST(LoaderTemplates, BackgroundWindow) {
    win::DialogTemplate t;
    // The null module name means the running test program, so the launcher's resources have to be
    // linked into it. The assert stops here on failure, since the checks below would read an
    // unfilled template.
    ASSERT_TRUE(win::LoadDialogTemplate(GetModuleHandleA(nullptr), IDD_ZBACKGROUND_DIALOG, t));
    // DS_SETFONT and DS_FIXEDSYS together make DS_SHELLFONT, which goes with the "MS Shell Dlg"
    // typeface checked below.
    EXPECT_EQ(t.style, static_cast<DWORD>(WS_POPUP | WS_VISIBLE | DS_SETFONT | DS_FIXEDSYS));
    EXPECT_EQ(t.exStyle, static_cast<DWORD>(WS_EX_APPWINDOW));
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.cx, 186);
    EXPECT_EQ(t.cy, 94);
    EXPECT_TRUE(t.items.empty());
    EXPECT_TRUE(t.menu.text.empty());
    EXPECT_EQ(t.menu.ordinal, 0);
    EXPECT_TRUE(t.windowClass.text.empty());
    EXPECT_EQ(t.windowClass.ordinal, 0);
    EXPECT_EQ(t.title, L"");
    EXPECT_EQ(t.typeface, L"MS Shell Dlg");
    EXPECT_EQ(t.pointSize, 8);
    // Weight, italic and charset are fields of the extended template format; the older format has
    // only a point size and a typeface.
    EXPECT_EQ(t.weight, 400);
    EXPECT_EQ(t.italic, 0);
    EXPECT_EQ(t.charset, DEFAULT_CHARSET);
}

TEST(LoaderTemplates, MainWindowItemsInOrder) {
    win::DialogTemplate t;
    ASSERT_TRUE(win::LoadDialogTemplate(GetModuleHandleA(nullptr), IDD_ZWINDOW_DIALOG, t));
    EXPECT_EQ(t.style, static_cast<DWORD>(WS_POPUP | WS_VISIBLE | DS_SETFONT | DS_FIXEDSYS));
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ(t.cx, 386);
    EXPECT_EQ(t.cy, 230);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.title, L"");
    EXPECT_EQ(t.typeface, L"MS Shell Dlg");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.weight, 400);
    EXPECT_EQ(t.charset, 1);
    // The counts must agree before the loop, which indexes both lists with one counter.
    ASSERT_EQ(t.items.size(), kMainItems.size());
    for (size_t i = 0; i < kMainItems.size(); ++i) {
        const Item& want = kMainItems[i];
        const win::DialogItemTemplate& got = t.items[i];
        // Adds the item's id to each failure below, as the checks themselves don't say which
        // control they concern.
        SCOPED_TRACE(want.id);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.style, want.style);
        EXPECT_EQ(got.exStyle, 0u);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        EXPECT_EQ(got.title.text, want.caption);
        // Zero marks a browser pane, which has no predefined class and is checked by its class id
        // instead.
        if (want.classOrdinal) {
            EXPECT_EQ(ClassOrdinal(got.windowClass), want.classOrdinal);
        } else {
            EXPECT_TRUE(got.IsOleControl());
            // Case is ignored because the hex digits of a class id may be written in either case.
            EXPECT_EQ(_wcsicmp(got.windowClass.text.c_str(), kWebBrowser), 0);
        }
    }
}

// Reads the resource, writes it out and reads that again, so the writer and the parser have to
// agree on layout and alignment. The 40 bytes tried at the end can't hold the main window's thirty
// items, so the parser must notice the end of its input.
TEST(LoaderTemplates, WrittenBackTemplateReadsTheSame) {
    win::DialogTemplate t;
    ASSERT_TRUE(win::LoadDialogTemplate(GetModuleHandleA(nullptr), IDD_ZWINDOW_DIALOG, t));
    // DWORD elements give the alignment a dialog template needs in memory. The parser takes a size
    // in bytes, hence the factor 4 below.
    const std::vector<DWORD> bytes = win::BuildDialogTemplate(t);
    win::DialogTemplate again;
    ASSERT_TRUE(win::ParseDialogTemplate(bytes.data(), bytes.size() * 4, again));
    ASSERT_EQ(again.items.size(), t.items.size());
    for (size_t i = 0; i < t.items.size(); ++i) {
        EXPECT_EQ(again.items[i].id, t.items[i].id);
        // A class can be held as text or as an ordinal, so both halves are compared.
        EXPECT_EQ(again.items[i].windowClass.text, t.items[i].windowClass.text);
        EXPECT_EQ(again.items[i].windowClass.ordinal, t.items[i].windowClass.ordinal);
        EXPECT_EQ(again.items[i].title.text, t.items[i].title.text);
        EXPECT_EQ(again.items[i].extra, t.items[i].extra);
    }
    // A cut template is refused, not read past its end.
    EXPECT_FALSE(win::ParseDialogTemplate(bytes.data(), 40, again));
}

TEST(LoaderTemplates, IconAndSocketsText) {
    HINSTANCE self = GetModuleHandleA(nullptr);
    // Resource type 14 is RT_GROUP_ICON. This finds the group's entry, and LoadIconA then shows
    // that an image can be loaded through it.
    EXPECT_NE(FindResourceA(self, MAKEINTRESOURCEA(IDR_MAINFRAME), MAKEINTRESOURCEA(14)), nullptr);
    EXPECT_NE(LoadIconA(self, MAKEINTRESOURCEA(IDR_MAINFRAME)), nullptr);
    // Zeroed first, so that a string that can't be loaded compares as empty text.
    char text[100] = {};
    LoadStringA(self, IDP_SOCKETS_INIT_FAILED, text, sizeof(text));
    EXPECT_STREQ(text, "Windows sockets initialization failed.");
}

}  // namespace
