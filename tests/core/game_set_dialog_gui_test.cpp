// The game settings dialog in this process, from the launcher's resource script, on real
// CorvaneQuorlin.ini files in a folder of the test's own; display modes from a list.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "loader/core/game_set_dialog_win.h"
#include "loader/core/loader_settings.h"
#include "loader/res/resource.h"
#include "tests/ui/gui_support_win.h"

namespace {

// Runs the settings dialog modally on the test's thread while a second thread works its controls
// through window messages and a third answers message boxes; RunDialog ties the three together and
// Driven tells the second when the window exists. The tests then compare the ini file's bytes or
// values, the backup, the dialog's result and its fields with what the chosen way of closing
// should leave. Display modes come from a fixed list, except in the test that asks the real
// display. The same executable, started with a hold switch, plays the other process that keeps the
// ini file open. Two further tests need no dialog: they check the selection rule against a real
// combo box and parse the dialog template from the resources.
class ListedModes : public DisplayModeSource {
public:
    explicit ListedModes(std::vector<std::pair<std::uint32_t, std::uint32_t>> modes)
        : m_modes(std::move(modes)) {}
    // Numbers count from 0, and false past the last pair tells the caller that the list has ended,
    // as EnumDisplaySettingsA does.
    bool Mode(std::uint32_t number, std::uint32_t& width, std::uint32_t& height) const override {
        if (number >= m_modes.size()) return false;
        width = m_modes[number].first;
        height = m_modes[number].second;
        return true;
    }

private:
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_modes;
};

// Repeated pairs stand for other depths and rates.
const ListedModes kModes({{640, 480}, {800, 600}, {1024, 768}, {1024, 768}, {1280, 1024},
                          {1680, 1050}, {800, 600}});
// 799 lies just below the smallest width offered, so this list leaves the resolution box empty.
const ListedModes kNarrowModes({{640, 480}, {799, 600}});

// A missing file gives "<missing>", which keeps it apart from an empty one. Binary mode keeps each
// \r\n as it is, so that comparisons are byte for byte.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The RenderDevice values of the file's bytes, parsed here rather than through the profile reader.
std::map<std::string, std::string> Values(const std::string& bytes) {
    // Keys and values are taken untrimmed, and a repeated key keeps its last value. A value that
    // lost a character at the end of the file therefore shows up: "HDREnabled=tru" gives "tru",
    // not "true".
    std::map<std::string, std::string> values;
    std::istringstream in(bytes);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // getline also returns a last line without a line break, the form in which the dialog
        // leaves the file, so the \r is removed where there is one.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inSection = line == "[RenderDevice]";
            continue;
        }
        const size_t eq = line.find('=');
        if (inSection && eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

std::string Ini(const std::string& body) { return "[RenderDevice]\r\n" + body; }

// What the dialog shows.
struct Shown {
    // Stays -1 when neither radio button or both are checked, so a broken group matches no
    // expected mode.
    int mode = -1;  // 0 window radio checked, 1 full-screen radio checked
    std::string resolution;
    std::string texture;
    bool hdrChecked = false;
    // Starts as true, the opposite of what the test expects, so a Shown that was not filled in
    // fails.
    bool hdrVisible = true;
    std::vector<std::string> resolutions;
    std::vector<std::string> textures;
};

std::string ComboSelection(HWND combo) {
    const LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (sel == CB_ERR) return "<none>";
    char text[256] = {};
    SendMessageA(combo, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text));
    return text;
}

std::vector<std::string> ComboEntries(HWND combo) {
    std::vector<std::string> entries;
    const LRESULT n = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        char text[256] = {};
        SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

Shown Show(HWND dialog) {
    Shown s;
    const bool window = SendDlgItemMessageA(dialog, IDC_WINDOW_MODE, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const bool full = SendDlgItemMessageA(dialog, IDC_FULLSCREEN_MODE, BM_GETCHECK, 0, 0) == BST_CHECKED;
    s.mode = window && !full ? 0 : full && !window ? 1 : -1;
    s.resolution = ComboSelection(GetDlgItem(dialog, IDC_RESOLUTION));
    s.texture = ComboSelection(GetDlgItem(dialog, IDC_TEXTURE));
    s.hdrChecked = SendDlgItemMessageA(dialog, IDC_HDR, BM_GETCHECK, 0, 0) == BST_CHECKED;
    s.hdrVisible = IsWindowVisible(GetDlgItem(dialog, IDC_HDR)) != FALSE;
    s.resolutions = ComboEntries(GetDlgItem(dialog, IDC_RESOLUTION));
    s.textures = ComboEntries(GetDlgItem(dialog, IDC_TEXTURE));
    return s;
}

// The dialog under test with two hooks for the driving thread: an event that tells when the window
// is initialised, and a counter of WM_APP messages that tells how far its queue has been worked
// off.
class Driven : public CGameSetDialog {
public:
    Driven(const DisplayModeSource& modes, const std::string& folder, HWND owner = nullptr)
        : CGameSetDialog(owner, modes, folder) {}
    Driven() = default;  // the real display and the program's own folder
    HWND m_shown = nullptr;
    // Manual reset: once set it stays set, so the driving thread gets through even when it starts
    // waiting after the dialog has opened.
    HANDLE m_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Raised on the dialog's thread and read on the driving thread, hence atomic.
    std::atomic<int> m_marks{0};
    ~Driven() override { CloseHandle(m_ready); }

protected:
    BOOL OnInitDialog() override {
        const BOOL r = CGameSetDialog::OnInitDialog();
        // Stored after the base class has filled the controls and before the event is set: a
        // thread that waited for m_ready finds a valid handle and a filled dialog.
        m_shown = m_hWnd;
        SetEvent(m_ready);
        return r;
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        // The marker is counted and ends here; the base class does not see it.
        if (message == WM_APP) {
            ++m_marks;
            return true;
        }
        return CGameSetDialog::OnMessage(message, wParam, lParam, result);
    }
};

// Carries the dialog's handle into the enumeration and the message box's handle out of it.
struct Find {
    HWND dialog;
    HWND box;
};

BOOL CALLBACK FindBox(HWND w, LPARAM p) {
    auto* f = reinterpret_cast<Find*>(p);
    char cls[32] = {};
    GetClassNameA(w, cls, sizeof(cls));
    // "#32770" is the system's class for dialogs and message boxes alike, so the dialog itself has
    // to be excluded by its handle. FALSE stops the enumeration at the first match.
    if (w != f->dialog && std::strcmp(cls, "#32770") == 0 && IsWindowVisible(w)) {
        f->box = w;
        return FALSE;
    }
    return TRUE;
}

struct Outcome {
    // A value that is neither IDOK (1), IDCANCEL (2) nor the -1 of a dialog that could not be
    // made.
    INT_PTR result = -2;
    std::vector<std::string> boxes;  // texts of the message boxes that had to be answered
};

// Runs the dialog modally on this thread while `drive` works it from another; any message box
// that comes up meanwhile is read and answered.
Outcome RunDialog(Driven& dialog, const std::function<void(HWND)>& drive) {
    Outcome out;
    // Taken before the threads start: inside the watcher the same call would name the watcher's
    // own thread, which has no windows to find.
    const DWORD uiThread = GetCurrentThreadId();
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            Find find = {dialog.m_shown, nullptr};
            EnumThreadWindows(uiThread, &FindBox, reinterpret_cast<LPARAM>(&find));
            if (find.box && find.box != dialog.m_shown) {
                char text[512] = {};
                // 0xFFFF is the control id of the text in a system message box.
                GetDlgItemTextA(find.box, 0xFFFF, text, sizeof(text));
                out.boxes.push_back(text);
                // Posted rather than sent, so the watcher does not wait inside the box's handling
                // and goes on polling.
                PostMessageA(find.box, WM_COMMAND, IDOK, 0);
            }
            Sleep(20);
        }
    });
    std::thread driver([&] {
        // If the dialog does not initialise within ten seconds nothing is driven, and the test's
        // own checks see the unfilled results.
        if (WaitForSingleObject(dialog.m_ready, 10000) != WAIT_OBJECT_0) return;
        drive(dialog.m_shown);
        // Whatever the drive did to end it, the dialog must go; if not, the test fails and ends it.
        for (int i = 0; i < 250 && IsWindow(dialog.m_shown); ++i) Sleep(20);
        // After 250 waits of 20 ms, five seconds, an open dialog counts as a failure. It is then
        // closed by its exit button, since DoModal would otherwise not return and the whole run
        // would hang.
        if (IsWindow(dialog.m_shown)) {
            ADD_FAILURE() << "the dialog stayed open";
            PostMessageA(dialog.m_shown, WM_COMMAND, MAKEWPARAM(IDC_GAMESET_EXIT, BN_CLICKED), 0);
        }
    });
    // The modal loop has to run on this thread: it answers the messages that the driver sends from
    // its own.
    out.result = dialog.DoModal();
    driver.join();
    // Set after the driver has ended, so boxes are still answered while the last steps are worked.
    // The join that follows also makes out.boxes complete before it is returned.
    done = true;
    watcher.join();
    return out;
}

// BM_CLICK is sent, not posted: it returns after the dialog has handled the click, so the next
// step of a drive meets the new state.
void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Selects an entry by its full text. The assertion leaves this helper alone, so after a missing
// entry the drive goes on and still closes the dialog.
void Choose(HWND dialog, int id, const std::string& text) {
    HWND combo = GetDlgItem(dialog, id);
    const LRESULT i = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(text.c_str()));
    ASSERT_NE(i, CB_ERR) << text;
    // CB_SETCURSEL sends the dialog no selection notice, so a choice made here reaches the file
    // through the dialog reading the box when it saves.
    SendMessageA(combo, CB_SETCURSEL, i, 0);
}

// Waits until the dialog has handled everything posted to it before.
void Settle(Driven& d, HWND dialog) {
    // Read before the marker is posted. Posted messages are handled in order, so a higher count
    // means that whatever was posted earlier is done; a window that has gone ends the wait too,
    // and five seconds bound it.
    const int before = d.m_marks;
    PostMessageA(dialog, WM_APP, 0, 0);
    uitest::PumpUntil([&] { return d.m_marks > before || !IsWindow(dialog); }, 5000);
}

// A real click on the title bar's close box: the first point of the caption row, from the right,
// that the window reports as its close box.
void ClickCloseBox(HWND dialog) {
    RECT rc;
    GetWindowRect(dialog, &rc);
    for (int y = rc.top + 1; y < rc.top + 40; y += 2) {
        for (int x = rc.right - 2; x > rc.right - 80; x -= 2) {
            // WM_NCHITTEST takes screen coordinates and answers with the part of the window at
            // that point, so the search depends on neither theme nor caption size. It covers 40
            // pixels down and 80 in from the top-right corner, in steps of 2.
            if (SendMessageA(dialog, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTCLOSE) continue;
            SetForegroundWindow(dialog);
            INPUT in[3] = {};
            in[0].type = in[1].type = in[2].type = INPUT_MOUSE;
            // Absolute mouse input runs from 0 to 65535 across the screen whatever its size. On a
            // screen 1280 wide, x = 640 gives 640 * 65536 / 1280 + 1 = 32769; the added 1 keeps
            // the point inside its pixel instead of on the edge.
            in[0].mi.dx = MulDiv(x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
            in[0].mi.dy = MulDiv(y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
            in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
            in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
            in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
            // The move goes first and gets 50 ms to arrive, because the two button events carry no
            // position and act where the pointer is.
            SendInput(1, &in[0], sizeof(INPUT));
            Sleep(50);
            SendInput(2, &in[1], sizeof(INPUT));
            return;
        }
    }
    // The failure is recorded, then the dialog is closed by command so that the modal loop ends.
    ADD_FAILURE() << "no close box found";
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

enum class Close { Ok, Enter, Exit, CloseBox };

// Enter is posted because a dialog's keys are translated when the message loop takes them from the
// queue; a sent key would go straight to the window procedure. The two buttons go through Click,
// and the close box gets real mouse input.
void CloseBy(HWND dialog, Close how) {
    switch (how) {
        case Close::Ok: Click(dialog, IDOK); break;
        case Close::Enter: PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 0); break;
        case Close::Exit: Click(dialog, IDC_GAMESET_EXIT); break;
        case Close::CloseBox: ClickCloseBox(dialog); break;
    }
}

// Gives each test a folder of its own. The tests with case tables make a further folder per case,
// so that no ini file or backup of one case is there for the next.
class GameSetDialog : public ::testing::Test {
protected:
    std::string Path() const { return m_dir.Path("CorvaneQuorlin.ini"); }
    std::string Backup() const { return m_dir.Path("CorvaneQuorlin_bak.ini"); }
    // The folder without its trailing backslash, the form the dialog is given in these tests.
    std::string Folder() const {
        std::string p = Path();
        return p.substr(0, p.rfind('\\'));
    }
    uitest::TempDir m_dir;
};

const std::string kFull = Ini(
    "FullScreen=true\r\nFullScreenWidth=1280\r\nFullScreenHeight=1024\r\nWindowedWidth=800\r\n"
    "WindowedHeight=600\r\nTextureSizePercent=2\r\nHDREnabled=true\r\n");

// The full-screen pair is fixed at 1680 by 1050, unlike the window pairs the tests pass in, so a
// value written to the wrong pair changes the result visibly.
std::string WindowFile(const std::string& width, const std::string& height,
                       const std::string& texture = "1", const std::string& fullScreen = "false") {
    return Ini("FullScreen=" + fullScreen + "\r\nFullScreenWidth=1680\r\nFullScreenHeight=1050\r\n" +
               "WindowedWidth=" + width + "\r\nWindowedHeight=" + height +
               "\r\nTextureSizePercent=" + texture + "\r\nHDREnabled=false\r\n");
}

TEST_F(GameSetDialog, ShowsWhatTheFileHolds) {
    // The rules behind the rows: FullScreen and HDREnabled count as on for the exact text "true",
    // so "True" means window mode. The resolution is looked up as the beginning of an entry: width
    // 1024 and height 7 give "1024*7", which finds "1024*768", while "1600*1200" finds nothing.
    // Texture 0 to 3 is an index, 2 being NORMAL; other text is cut to nine characters and looked
    // up by its beginning without regard to case, so "h" finds HIGH and not MOST HIGH.
    const struct Case {
        const char* name;
        std::string file;  // empty: no file
        int mode;
        const char* resolution;
        const char* texture;
        bool hdr;
    } cases[] = {
        {"full-screen pair, texture 2, HDR", kFull, 1, "1280*1024", "NORMAL", true},
        {"FullScreen True is window mode", WindowFile("1024", "768", "0", "True"), 0, "1024*768",
         "MOST HIGH", false},
        {"FullScreen TRUE and HDREnabled TRUE", Ini("FullScreen=TRUE\r\nHDREnabled=TRUE\r\n"), 0,
         "<none>", "<none>", false},
        {"window pair", WindowFile("800", "600", "3"), 0, "800*600", "LOW", false},
        {"resolution no mode begins with", WindowFile("1600", "1200"), 0, "<none>", "HIGH", false},
        {"a mode that begins with the file's text", WindowFile("1024", "7"), 0, "1024*768",
         "HIGH", false},
        {"texture outside 0-3 looked up as text", WindowFile("800", "600", "h"), 0, "800*600",
         "HIGH", false},
        {"texture text ignoring case", WindowFile("800", "600", "low"), 0, "800*600", "LOW", false},
        {"texture that no entry begins with", WindowFile("800", "600", "7"), 0, "800*600",
         "<none>", false},
        {"texture cut to nine characters", WindowFile("800", "600", "MOST HIGHX"), 0, "800*600",
         "MOST HIGH", false},
        {"no file", "", 0, "<none>", "<none>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::TempDir dir;
        const std::string path = dir.Path("CorvaneQuorlin.ini");
        if (!c.file.empty()) WriteFile(path, c.file);
        Driven dialog(kModes, path.substr(0, path.rfind('\\')));
        Shown shown;
        // The state is read before the dialog is closed, as its controls are gone afterwards.
        const Outcome out = RunDialog(dialog, [&](HWND d) {
            shown = Show(d);
            CloseBy(d, Close::Exit);
        });
        EXPECT_EQ(out.result, IDOK);
        EXPECT_EQ(out.boxes, std::vector<std::string>{});
        EXPECT_EQ(shown.mode, c.mode);
        EXPECT_EQ(shown.resolution, c.resolution);
        EXPECT_EQ(shown.texture, c.texture);
        EXPECT_EQ(shown.hdrChecked, c.hdr);
        EXPECT_FALSE(shown.hdrVisible);
        // Sorted as text; each pair once; nothing narrower than 800.
        EXPECT_EQ(shown.resolutions,
                  (std::vector<std::string>{"1024*768", "1280*1024", "1680*1050", "800*600"}));
        // This box is not sorted: an entry's position is the number stored as TextureSizePercent,
        // so the order is part of the file format.
        EXPECT_EQ(shown.textures, (std::vector<std::string>{"MOST HIGH", "HIGH", "NORMAL", "LOW"}));
        // Opening and leaving by the exit button changes no byte, and creates no file where there
        // was none.
        EXPECT_EQ(ReadFile(path), c.file.empty() ? "<missing>" : c.file);
    }
}

TEST_F(GameSetDialog, WritesTheChoice) {
    using Values_ = std::map<std::string, std::string>;
    // The values are compared as a whole map, so a key that was added or dropped fails as well as
    // a wrong value. The mode decides which pair a resolution goes to, the other pair stays, and a
    // box with no selection leaves its value in the file untouched.
    const struct Case {
        const char* name;
        std::string file;
        const DisplayModeSource* modes;
        std::function<void(HWND)> choose;
        Close close;
        Values_ values;
    } cases[] = {
        {"unchanged full-screen settings", kFull, &kModes, [](HWND) {}, Close::Ok,
         {{"FullScreen", "true"}, {"FullScreenWidth", "1280"}, {"FullScreenHeight", "1024"},
          {"WindowedWidth", "800"}, {"WindowedHeight", "600"}, {"TextureSizePercent", "2"},
          {"HDREnabled", "true"}}},
        {"switch to full screen: only that pair changes", WindowFile("800", "600"), &kModes,
         [](HWND d) {
             // From window mode at 800 by 600, "1024*768" is split into FullScreenWidth 1024 and
             // FullScreenHeight 768, and LOW, the fourth entry, is stored as 3.
             Click(d, IDC_FULLSCREEN_MODE);
             Choose(d, IDC_RESOLUTION, "1024*768");
             Choose(d, IDC_TEXTURE, "LOW");
         },
         Close::Ok,
         {{"FullScreen", "true"}, {"FullScreenWidth", "1024"}, {"FullScreenHeight", "768"},
          {"WindowedWidth", "800"}, {"WindowedHeight", "600"}, {"TextureSizePercent", "3"},
          {"HDREnabled", "false"}}},
        {"switch to window mode by Enter", kFull, &kModes,
         [](HWND d) {
             // The reverse way: the choice goes to the windowed pair, and the full-screen pair
             // keeps 1280 by 1024.
             Click(d, IDC_WINDOW_MODE);
             Choose(d, IDC_RESOLUTION, "1680*1050");
         },
         Close::Enter,
         {{"FullScreen", "false"}, {"FullScreenWidth", "1280"}, {"FullScreenHeight", "1024"},
          {"WindowedWidth", "1680"}, {"WindowedHeight", "1050"}, {"TextureSizePercent", "2"},
          {"HDREnabled", "true"}}},
        {"FullScreen True is written as window mode", WindowFile("800", "600", "0", "True"),
         &kModes, [](HWND) {}, Close::Ok,
         {{"FullScreen", "false"}, {"FullScreenWidth", "1680"}, {"FullScreenHeight", "1050"},
          {"WindowedWidth", "800"}, {"WindowedHeight", "600"}, {"TextureSizePercent", "0"},
          {"HDREnabled", "false"}}},
        // Nothing selected in a combo box: the file keeps that value.
        {"resolution no mode begins with: the file keeps it",
         WindowFile("1600", "1200"), &kModes, [](HWND) {}, Close::Ok,
         {{"FullScreen", "false"}, {"FullScreenWidth", "1680"}, {"FullScreenHeight", "1050"},
          {"WindowedWidth", "1600"}, {"WindowedHeight", "1200"}, {"TextureSizePercent", "1"},
          {"HDREnabled", "false"}}},
        {"resolution kept while the mode switches: the other pair stays as it was",
         WindowFile("1600", "1200"), &kModes, [](HWND d) { Click(d, IDC_FULLSCREEN_MODE); },
         Close::Ok,
         {{"FullScreen", "true"}, {"FullScreenWidth", "1680"}, {"FullScreenHeight", "1050"},
          {"WindowedWidth", "1600"}, {"WindowedHeight", "1200"}, {"TextureSizePercent", "1"},
          {"HDREnabled", "false"}}},
        {"texture text found by its beginning", WindowFile("800", "600", "n"), &kModes,
         [](HWND) {}, Close::Ok,
         {{"FullScreen", "false"}, {"FullScreenWidth", "1680"}, {"FullScreenHeight", "1050"},
          {"WindowedWidth", "800"}, {"WindowedHeight", "600"}, {"TextureSizePercent", "2"},
          {"HDREnabled", "false"}}},
        {"texture text that no entry begins with: the file keeps it",
         WindowFile("800", "600", "7"), &kModes, [](HWND) {}, Close::Ok,
         {{"FullScreen", "false"}, {"FullScreenWidth", "1680"}, {"FullScreenHeight", "1050"},
          {"WindowedWidth", "800"}, {"WindowedHeight", "600"}, {"TextureSizePercent", "7"},
          {"HDREnabled", "false"}}},
        {"a choice made in both boxes is written as before", WindowFile("1600", "1200", "7"),
         &kModes,
         [](HWND d) {
             // Both boxes open without a selection here, as "1600*1200" and "7" match no entry. A
             // real choice has to end the keeping of the old values.
             Choose(d, IDC_RESOLUTION, "800*600");
             Choose(d, IDC_TEXTURE, "NORMAL");
         },
         Close::Ok,
         {{"FullScreen", "false"}, {"FullScreenWidth", "1680"}, {"FullScreenHeight", "1050"},
          {"WindowedWidth", "800"}, {"WindowedHeight", "600"}, {"TextureSizePercent", "2"},
          {"HDREnabled", "false"}}},
        {"no mode of width 800 or more", kFull, &kNarrowModes, [](HWND) {}, Close::Ok,
         {{"FullScreen", "true"}, {"FullScreenWidth", "1280"}, {"FullScreenHeight", "1024"},
          {"WindowedWidth", "800"}, {"WindowedHeight", "600"}, {"TextureSizePercent", "2"},
          {"HDREnabled", "true"}}},
        {"no file: created by the mode's write alone", "", &kModes, [](HWND) {}, Close::Ok,
         {{"FullScreen", "false"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::TempDir dir;
        const std::string path = dir.Path("CorvaneQuorlin.ini");
        if (!c.file.empty()) WriteFile(path, c.file);
        Driven dialog(*c.modes, path.substr(0, path.rfind('\\')));
        const Outcome out = RunDialog(dialog, [&](HWND d) {
            c.choose(d);
            CloseBy(d, c.close);
        });
        EXPECT_EQ(out.result, IDOK);
        EXPECT_EQ(out.boxes, std::vector<std::string>{});
        const std::string written = ReadFile(path);
        // The bytes go into the message because the map does not show line breaks or where the
        // file was cut.
        EXPECT_EQ(Values(written), c.values) << written;
        // Only the profile writer's trailing line break is gone: the last value is whole.
        ASSERT_GE(written.size(), 2u);
        // The size check above protects this substr: with fewer than two bytes, size() - 2 would
        // wrap around and substr would throw.
        EXPECT_NE(written.substr(written.size() - 2), "\r\n") << written;
        // After a save that went through, the backup is gone.
        EXPECT_FALSE(Exists(dir.Path("CorvaneQuorlin_bak.ini")));
    }
}

// Saving what is already there leaves the file as the first save left it: no further bytes of
// the last value are lost.
TEST_F(GameSetDialog, SecondOkChangesNothingMore) {
    // The second text is the first without its last \r\n, so the dialog also meets a file that
    // already lacks the break it would cut off.
    for (const std::string& original :
         {kFull, std::string(kFull.substr(0, kFull.size() - 2)), WindowFile("800", "600", "3")}) {
        uitest::TempDir dir;
        const std::string path = dir.Path("CorvaneQuorlin.ini");
        WriteFile(path, original);
        std::vector<std::string> after;
        for (int run = 0; run < 3; ++run) {
            // A new dialog per run, so that each one reads what the run before it left on the
            // disk.
            Driven dialog(kModes, path.substr(0, path.rfind('\\')));
            const Outcome out = RunDialog(dialog, [&](HWND d) { CloseBy(d, Close::Ok); });
            EXPECT_EQ(out.result, IDOK);
            after.push_back(ReadFile(path));
        }
        // Compared with the first save and not with the original, whose closing line break a save
        // may take away. The values are then held against the original, which catches a loss that
        // happened in the first save.
        EXPECT_EQ(after[1], after[0]);
        EXPECT_EQ(after[2], after[0]);
        EXPECT_EQ(Values(after[2]), Values(original)) << after[2];
    }
}

TEST_F(GameSetDialog, ExitAndCloseBoxWriteNothingAndEscKeepsItOpen) {
    const std::string original = WindowFile("800", "600", "3");
    for (const Close how : {Close::Exit, Close::CloseBox}) {
        // Written anew for each way of closing, so the second round does not depend on the first
        // having left the file alone.
        WriteFile(Path(), original);
        Driven dialog(kModes, Folder());
        bool openAfterEsc = false;
        const Outcome out = RunDialog(dialog, [&](HWND d) {
            Click(d, IDC_FULLSCREEN_MODE);
            Choose(d, IDC_RESOLUTION, "1280*1024");
            PostMessageA(d, WM_KEYDOWN, VK_ESCAPE, 0);
            // Esc was posted, so without this wait the window could be looked at before the key
            // has been handled, and the check would pass whatever Esc does.
            Settle(dialog, d);
            openAfterEsc = IsWindow(d) && IsWindowVisible(d);
            CloseBy(d, how);
        });
        EXPECT_TRUE(openAfterEsc);
        // The exit button returns IDOK like a save does, so a caller cannot tell from the result
        // whether anything was written; the close box returns IDCANCEL.
        EXPECT_EQ(out.result, how == Close::Exit ? IDOK : IDCANCEL);
        EXPECT_EQ(out.boxes, std::vector<std::string>{});
        EXPECT_EQ(ReadFile(Path()), original);
        EXPECT_FALSE(Exists(Backup()));
        // The controls were read into the fields on 1001, not on the close box.
        EXPECT_EQ(dialog.m_nMode, how == Close::Exit ? 1 : 0);
        // After the close box the field still holds the text read from the file, although the box
        // had shown another choice.
        EXPECT_EQ(dialog.m_strResolution, how == Close::Exit ? "1280*1024" : "800*600");
    }
}

RECT WorkArea() {
    RECT work = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// As a standard modal dialog of the framework: centred on its owner, kept on the screen's work
// area; without an owner, centred on the work area.
TEST_F(GameSetDialog, OpensCentredOnItsOwner) {
    const RECT work = WorkArea();
    // In the row without an owner the work area stands in as the rectangle, so one calculation
    // serves all four rows.
    const struct Case {
        const char* name;
        bool owned;
        RECT owner;  // screen rectangle
    } cases[] = {
        {"owner larger than the dialog", true, {340, 322, 940, 702}},
        {"owner smaller than the dialog", true, {500, 400, 620, 460}},
        {"owner in the top-left corner: kept on the screen", true, {0, 0, 60, 40}},
        {"no owner", false, work},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND owner = nullptr;
        if (c.owned) {
            owner = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, c.owner.left,
                                    c.owner.top, c.owner.right - c.owner.left,
                                    c.owner.bottom - c.owner.top, nullptr, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
            ASSERT_NE(nullptr, owner);
            uitest::Pump(50);
        }
        Driven dialog(kModes, Folder(), owner);
        RECT at = {};
        bool shown = false;
        const Outcome out = RunDialog(dialog, [&](HWND d) {
            // The ready event comes from OnInitDialog, before the dialog is shown, so its place is
            // measured once it is visible.
            uitest::PumpUntil([&] { return IsWindowVisible(d) != FALSE; }, 2000);
            shown = IsWindowVisible(d) != FALSE;
            GetWindowRect(d, &at);
            CloseBy(d, Close::Exit);
        });
        // Destroyed after the dialog has closed, since destroying an owner takes its owned windows
        // with it.
        if (owner) DestroyWindow(owner);
        EXPECT_EQ(out.result, IDOK);
        EXPECT_TRUE(shown);
        const int w = at.right - at.left, h = at.bottom - at.top;
        // For the first owner the centre is (340 + 940) / 2 = 640; a dialog 300 wide would start
        // at 640 - 150 = 490.
        long left = (c.owner.left + c.owner.right) / 2 - w / 2;
        long top = (c.owner.top + c.owner.bottom) / 2 - h / 2;
        // The limits apply after centring. For the owner in the corner the centre is 30, so a
        // dialog 300 wide would start at -120 and is moved to the left edge of the work area.
        left = std::max(work.left, std::min(left, work.right - w));
        top = std::max(work.top, std::min(top, work.bottom - h));
        // One pixel of tolerance covers the rounding when odd sizes are halved.
        EXPECT_NEAR(at.left, left, 1) << at.left << "," << at.top << " " << w << "x" << h;
        EXPECT_NEAR(at.top, top, 1) << at.left << "," << at.top << " " << w << "x" << h;
    }
}

// Another process holds the file open: for reading with writing denied (as a running game may),
// or for writing with writing shared, so that the settings can be written but the file not opened
// to be shortened.
int HoldFile(const char* path, bool forWriting, const char* ready, const char* release) {
    // Runs in the child process. The return value becomes its exit code: 2 when the file could not
    // be opened, 3 when an event was not found, 0 after holding the file until the release.
    HANDLE file = forWriting
                      ? CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr)
                      : CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    HANDLE readyEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready);
    HANDLE releaseEvent = OpenEventA(SYNCHRONIZE, FALSE, release);
    if (!readyEvent || !releaseEvent) return 3;
    // Signalled once the file is open, so the parent's save is sure to meet the lock.
    SetEvent(readyEvent);
    // Bounded, so the child ends by itself if the parent dies without releasing it.
    WaitForSingleObject(releaseEvent, 60000);
    CloseHandle(file);
    return 0;
}

// Whether the settings could be written or not, a file that cannot be shortened is put back as it
// was before the writes, from the backup made before them; the backup stays.
TEST_F(GameSetDialog, FileLockedByAnotherProcessLosesNothing) {
    for (const bool forWriting : {false, true}) {
        SCOPED_TRACE(forWriting ? "held for writing" : "held with writing denied");
        const std::string original = WindowFile("800", "600", "3");
        WriteFile(Path(), original);
        // A backup left by an earlier save that could not finish is replaced by this one.
        WriteFile(Backup(), WindowFile("1024", "768", "0"));
        // Process id and round make the event names unique, so parallel runs and the two rounds do
        // not share an event.
        const std::string tag =
            std::to_string(GetCurrentProcessId()) + "." + std::to_string(int(forWriting));
        const std::string readyName = "gameset.ready." + tag, releaseName = "gameset.release." + tag;
        // Both events exist before the child starts, because HoldFile opens them by name and gives
        // up if one is missing.
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
        HANDLE release = CreateEventA(nullptr, TRUE, FALSE, releaseName.c_str());
        char self[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string command = "\"" + std::string(self) + "\" " +
                              (forWriting ? "--hold-file-writing" : "--hold-file") + " \"" +
                              Path() + "\" " + readyName + " " + releaseName;
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        // The command line is passed as a writable buffer, which CreateProcessA requires. It gives
        // the child five arguments, the number main tests for.
        ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &si, &pi));
        ASSERT_EQ(WaitForSingleObject(ready, 20000), WAIT_OBJECT_0);

        Driven dialog(kModes, Folder());
        const Outcome out = RunDialog(dialog, [&](HWND d) {
            Click(d, IDC_FULLSCREEN_MODE);
            Choose(d, IDC_RESOLUTION, "1024*768");
            Choose(d, IDC_TEXTURE, "HIGH");
            CloseBy(d, Close::Ok);
        });
        // Read before the release: the file has to be whole again while the other process still
        // holds it, not just afterwards. Both ways of holding share reading, so this works.
        const std::string whileHeld = ReadFile(Path());
        SetEvent(release);
        WaitForSingleObject(pi.hProcess, 20000);
        DWORD code = 99;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        CloseHandle(ready);
        CloseHandle(release);

        // A code of 2 or 3 would mean that the file was not held as intended and that the checks
        // below prove nothing about a lock.
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(out.result, IDOK);
        EXPECT_EQ(out.boxes, std::vector<std::string>{});
        EXPECT_EQ(whileHeld, original);
        EXPECT_EQ(ReadFile(Path()), original);
        // The backup stays for whoever holds the file.
        EXPECT_EQ(ReadFile(Backup()), original);
    }
}

// Starts with the byte order mark FF FE, then puts the low byte of each unit first: U+597D becomes
// 7D 59.
std::string Utf16Le(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

std::string Text(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

TEST_F(GameSetDialog, CaptionsComeFromFontConfigThroughTheSettings) {
    WriteFile(m_dir.Path("UpdateConfig.ini"), "[BasicConfig]\r\nPacketServerIp=127.0.0.1\r\n");
    WriteFile(m_dir.Path("FontConfig.ini"),
              Utf16Le(L"[FontConfig]\r\nGameOptionInfo=游戏选项\r\nScreenSetInfo=屏幕\r\n"
                      L"WindowModeInfo=窗口\r\nFullScreenModeInfo=全屏\r\nScreenPixelInfo=分辨率甲\r\n"
                      L"ScreenQuailityInfo=质量\r\nOKButtonInfo=好\r\nCancleButtonInfo=退出乙\r\n"));
    CLoaderSettings* settings = CLoaderSettings::Instance();
    // The captions travel through the settings singleton: this call fills it from the folder, and
    // the dialog made below is given no texts.
    ASSERT_TRUE(settings->LoadFromFolder(Folder()));
    std::map<int, std::string> captions;
    std::string caption;
    Driven dialog(kModes, Folder());
    const Outcome out = RunDialog(dialog, [&](HWND d) {
        caption = Text(d);
        for (int id : {IDOK, IDC_WINDOW_MODE, IDC_FULLSCREEN_MODE, IDC_HDR, IDC_SCREEN_PIXEL,
                       IDC_SCREEN_QUALITY, IDC_SCREEN_SET, IDC_GAMESET_EXIT})
            captions[id] = Text(GetDlgItem(d, id));
        CloseBy(d, Close::CloseBox);
    });
    // The singleton outlives this test, so the captions are emptied for the dialogs of later
    // tests.
    for (std::string* s : {&settings->m_strGameOptionInfo, &settings->m_strScreenSetInfo,
                           &settings->m_strWindowModeInfo, &settings->m_strFullScreenModeInfo,
                           &settings->m_strScreenPixelInfo, &settings->m_strScreenQuailityInfo,
                           &settings->m_strOKButtonInfo, &settings->m_strCancleButtonInfo})
        s->clear();
    EXPECT_EQ(out.result, IDCANCEL);
    // Narrow literals of this file are code page 936, as the dialog's texts are.
    EXPECT_EQ(caption, "游戏选项");
    EXPECT_EQ(captions[IDOK], "好");
    EXPECT_EQ(captions[IDC_WINDOW_MODE], "窗口");
    EXPECT_EQ(captions[IDC_FULLSCREEN_MODE], "全屏");
    EXPECT_EQ(captions[IDC_HDR], "打开HDR");  // keeps its template text
    EXPECT_EQ(captions[IDC_SCREEN_PIXEL], "分辨率甲");
    EXPECT_EQ(captions[IDC_SCREEN_QUALITY], "质量");
    EXPECT_EQ(captions[IDC_SCREEN_SET], "屏幕");
    EXPECT_EQ(captions[IDC_GAMESET_EXIT], "退出乙");
}

// The modes the real display offers, as EnumDisplaySettingsA lists them.
TEST_F(GameSetDialog, OffersTheDisplaysModes) {
    std::vector<std::string> expected;
    {
        // A set drops the modes that differ in depth or rate alone and sorts by text, so
        // "1024*768" comes before "800*600".
        std::set<std::string> seen;
        DEVMODEA mode;
        for (DWORD i = 0;; ++i) {
            ZeroMemory(&mode, sizeof(mode));
            // dmSize tells the call which version of the structure it may fill in, so it is set
            // again after each clearing.
            mode.dmSize = sizeof(mode);
            if (!EnumDisplaySettingsA(nullptr, i, &mode)) break;
            // The same limit as with the listed modes: 800 is offered, 799 is not.
            if (mode.dmPelsWidth >= 800 && mode.dmPelsHeight > 0)
                seen.insert(std::to_string(mode.dmPelsWidth) + "*" + std::to_string(mode.dmPelsHeight));
        }
        expected.assign(seen.begin(), seen.end());  // ordered as text, as the sorted box is
    }
    ASSERT_FALSE(expected.empty());
    Driven dialog;
    Shown shown;
    const Outcome out = RunDialog(dialog, [&](HWND d) {
        shown = Show(d);
        // This dialog works on the program's own folder, so it is left by the close box, which
        // writes nothing.
        CloseBy(d, Close::CloseBox);
    });
    EXPECT_EQ(out.result, IDCANCEL);
    EXPECT_EQ(shown.resolutions, expected);
}

// The rule the dialog selects by is the combo box's own search (an empty text finds nothing).
TEST(GameSetSelection, AgreesWithTheComboBoxsSearch) {
    // A popup, because a child window would need a parent. CBS_SORT gives it the order of the
    // dialog's resolution box.
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_POPUP | CBS_DROPDOWNLIST | CBS_SORT, 0, 0,
                                 100, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, combo);
    for (const char* e : {"1024*768", "800*600", "1680*1050", "1280*1024", "MOST HIGH", "HIGH", "LOW"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
    // Read back after sorting, so that an index into this list means the same entry as an index in
    // the box.
    const std::vector<std::string> entries = ComboEntries(combo);
    // "1" fits three entries and must give the first in sorted order, "1024*768"; "1280*10245" is
    // longer than the entry it starts like and finds nothing; "mOsT hIgH" shows that case does not
    // count.
    for (const char* text : {"", "*", "1", "1280", "1280*1024", "1280*10245", "8", "800*600 ",
                             "h", "HIGH", "most", "mOsT hIgH", "L", "x", "打开"}) {
        SCOPED_TRACE(text);
        // Without a match the box answers CB_ERR, which is -1, so FindEntryBeginningWith has to
        // return -1 as well.
        EXPECT_EQ(static_cast<int>(SendMessageA(combo, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(text))),
                  FindEntryBeginningWith(entries, text));
    }
    DestroyWindow(combo);
}

// Template 104 as stored in the program's resources.
TEST(GameSetTemplate, IdsOrderKindsStylesUnitsFontAndTexts) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(IDD_GAMESET_DIALOG),
                                reinterpret_cast<LPCSTR>(RT_DIALOG));
    ASSERT_NE(nullptr, found);
    const auto* p = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
    // The byte offset that the three readers below share and move on. The template has no field
    // names, so the checks must read the fields strictly in their stored order, including those
    // whose value is not compared.
    size_t at = 0;
    auto word = [&]() {
        WORD w;
        // Copied rather than read through a cast, as a field need not lie on a boundary of its own
        // size.
        std::memcpy(&w, p + at, 2);
        at += 2;
        return w;
    };
    auto dword = [&]() {
        DWORD d;
        std::memcpy(&d, p + at, 4);
        at += 4;
        return d;
    };
    auto text = [&]() {
        std::wstring t;
        for (WORD w = word(); w != 0; w = word()) t += static_cast<wchar_t>(w);
        return t;
    };
    // As the system's ANSI code page (936) gives the text back.
    auto ansi = [](const std::wstring& w) {
        char buf[256] = {};
        WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, buf, sizeof(buf), nullptr, nullptr);
        return std::string(buf);
    };
    // A first word of 1 followed by 0xFFFF marks an extended template (DIALOGEX), whose layout the
    // reads below follow.
    ASSERT_EQ(1, word());
    ASSERT_EQ(0xFFFF, word());
    dword();
    EXPECT_EQ(0u, dword());  // extended style
    EXPECT_EQ(static_cast<DWORD>(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU),
              dword());
    const WORD count = word();
    // A braced list is evaluated from left to right, so the four reads give x, y, width and
    // height, in dialog units.
    const short box[4] = {short(word()), short(word()), short(word()), short(word())};
    EXPECT_EQ(0, box[0]);
    EXPECT_EQ(0, box[1]);
    EXPECT_EQ(155, box[2]);
    EXPECT_EQ(179, box[3]);
    // A single zero word means that there is none; a name or an ordinal here would take more words
    // and shift what follows.
    EXPECT_EQ(0, word());  // no menu
    EXPECT_EQ(0, word());  // the dialog class
    EXPECT_EQ("游戏设置", ansi(text()));
    // The point size. This and the next fields are stored because the style has DS_SETFONT.
    EXPECT_EQ(9, word());
    word();  // weight
    word();  // italic, character set
    EXPECT_EQ(L"MS Sans Serif", text());

    const DWORD button = 0x0080, staticText = 0x0082, combo = 0x0085;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // The order is that of the template, which is also the tab order. IDC_HDR has WS_CHILD without
    // WS_VISIBLE, which is why the dialog shows no HDR box although its state is kept.
    const struct Item {
        DWORD id, cls, style;
        short x, y, cx, cy;
        const char* text;
    } items[] = {
        {IDOK, button, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 15, 137, 46, 17, "确定"},
        {IDC_WINDOW_MODE, button, child | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 17, 27, 123, 8,
         "窗口模式"},
        {IDC_FULLSCREEN_MODE, button, child | BS_AUTORADIOBUTTON, 17, 44, 124, 10, "全屏模式"},
        {IDC_HDR, button, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 3, 166, 55, 10, "打开HDR"},
        {IDC_RESOLUTION, combo, child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 59,
         75, 83, 86, ""},
        {IDC_SCREEN_PIXEL, staticText, child | WS_GROUP | SS_CENTER, 14, 77, 37, 8, "分辨率"},
        {IDC_SCREEN_QUALITY, staticText, child | WS_GROUP | SS_LEFT, 17, 103, 36, 8, "贴图质量"},
        {IDC_TEXTURE, combo, child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 59, 101, 83, 93, ""},
        {IDC_SCREEN_SET, button, child | BS_GROUPBOX, 10, 12, 136, 49, "屏幕设置"},
        {IDC_GAMESET_EXIT, button, child | WS_TABSTOP | BS_PUSHBUTTON, 83, 137, 46, 17, "退出"},
    };
    ASSERT_EQ(sizeof(items) / sizeof(items[0]), count);
    for (const Item& item : items) {
        SCOPED_TRACE(item.id);
        // Items begin on a multiple of four bytes from the template's start: an offset of 70 moves
        // to 72, and 72 stays.
        at = (at + 3) & ~size_t(3);
        dword();  // help id
        EXPECT_EQ(0u, dword());
        EXPECT_EQ(item.style, dword());
        const short r[4] = {short(word()), short(word()), short(word()), short(word())};
        EXPECT_EQ(item.x, r[0]);
        EXPECT_EQ(item.y, r[1]);
        EXPECT_EQ(item.cx, r[2]);
        EXPECT_EQ(item.cy, r[3]);
        EXPECT_EQ(item.id, dword());
        // The class by its atom, or by name as the resource compiler stores a CONTROL statement's.
        const size_t clsAt = at;
        if (word() == 0xFFFF) {
            EXPECT_EQ(item.cls, word());
        } else {
            // The word was the first letter of a name, so the offset goes back before the text is
            // read. The "?" matches no class, so a name is accepted for buttons and the other
            // kinds must use their atom.
            at = clsAt;
            EXPECT_EQ(0, lstrcmpiW(text().c_str(), item.cls == button ? L"Button" : L"?"));
        }
        EXPECT_EQ(item.text, ansi(text()));
        const WORD extra = word();
        // The creation data of a control, counted in bytes, is skipped to reach the next item.
        at += extra;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before the test framework starts, so the child process holds its file and exits
    // without running tests of its own.
    if (argc == 5 && std::strcmp(argv[1], "--hold-file") == 0)
        return HoldFile(argv[2], false, argv[3], argv[4]);
    if (argc == 5 && std::strcmp(argv[1], "--hold-file-writing") == 0)
        return HoldFile(argv[2], true, argv[3], argv[4]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
