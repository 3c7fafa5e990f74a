// The launcher's two windows in this process, from real skin files: the picture's size and the
// mask's region, the colour key, the main window kept on the background's rectangle, dragging,
// minimising, the dialog keys, the skin's layout and its image failures, the browser panes, the
// link buttons and the server list. Message boxes are read and answered from a second thread.
#include <windows.h>
#include <oaidl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loader/app/quillmark_app_win.h"
#include "loader/core/loader_notify.h"
#include "loader/core/loader_notify_win.h"
#include "loader/core/loader_settings.h"
#include "loader/res/resource.h"
#include "loader/ui/load_error.h"
#include "loader/ui/z_background_dlg_win.h"
#include "loader/ui/z_window_dlg_win.h"
#include "skin_files_win.h"

namespace fs = std::filesystem;
using skintest::Entry;

namespace {

const int kPicW = 240, kPicH = 160;
const COLORREF kKey = RGB(255, 0, 255);

// The mask: a frame (10,10)-(230,150) with a hole (100,60)-(140,100); the rest is key colour.
bool InShape(int x, int y) {
    const bool outer = x >= 10 && x < 230 && y >= 10 && y < 150;
    const bool hole = x >= 100 && x < 140 && y >= 60 && y < 100;
    return outer && !hole;
}

std::string ExeDir() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.rfind('\\'));
}

// Texts of the message boxes of one thread, answered with OK as they appear.
class BoxAnswerer {
public:
    explicit BoxAnswerer(DWORD thread) : m_thread(thread), m_worker([this] { Run(); }) {}
    ~BoxAnswerer() {
        m_stop = true;
        m_worker.join();
    }
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_texts;
    }
    bool Open() const { return m_open; }

private:
    static BOOL CALLBACK Find(HWND w, LPARAM self) {
        char cls[16] = {};
        GetClassNameA(w, cls, sizeof(cls));
        // A message box: a dialog with the text static 0xFFFF.
        if (std::string(cls) == "#32770" && IsWindowVisible(w) && GetDlgItem(w, 0xFFFF)) {
            *reinterpret_cast<HWND*>(self) = w;
            return FALSE;
        }
        return TRUE;
    }
    void Run() {
        while (!m_stop) {
            HWND box = nullptr;
            EnumThreadWindows(m_thread, &Find, reinterpret_cast<LPARAM>(&box));
            m_open = box != nullptr;
            if (box) {
                char text[4096] = {};
                GetWindowTextA(GetDlgItem(box, 0xFFFF), text, sizeof(text));
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    m_texts.push_back(text);
                }
                SendMessageA(box, WM_COMMAND, IDOK, 0);
                while (IsWindow(box) && !m_stop) Sleep(5);
            }
            Sleep(20);
        }
    }
    DWORD m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_open{false};
    std::mutex m_lock;
    std::vector<std::string> m_texts;
    std::thread m_worker;
};

// The skin of these tests: every entry shown with its own place; images as named.
std::vector<Entry> FullSkin() {
    std::vector<Entry> e(30);
    auto place = [&](int n, int l, int t, int w, int h) {
        e[n - 1].left = l;
        e[n - 1].top = t;
        e[n - 1].width = w;
        e[n - 1].height = h;
    };
    for (int n = 1; n <= 3; ++n) {
        place(n, 20, 14 + 12 * (n - 1), 90, 12);
        e[n - 1].kind = {"255", "255", "0", "0", "SimSun", "9"};
    }
    for (int n = 4; n <= 5; ++n) {
        place(n, 120, 14 + 12 * (n - 4), 90, 10);
        e[n - 1].kind = {"bar.bmp", "1", "0", "0", "0", "0", "SimSun", "9"};
    }
    place(6, 20, 60, 40, 20);
    e[5].kind = {"s1.bmp", "s2.bmp", "s3.bmp", "s4.bmp", "s5.bmp", "s6.bmp", "s7.bmp"};
    for (int n = 7; n <= 10; ++n) {
        place(n, 70 + 22 * (n - 7), 60, 20, 20);
        e[n - 1].kind = {"b.bmp", "b.bmp", "b.bmp"};
    }
    for (int n = 11; n <= 26; ++n) {
        place(n, 14 + 13 * (n - 11), 86, 12, 12);
        e[n - 1].kind = {"b.bmp", "b.bmp", "b.bmp", ""};
    }
    // File entries 27, 28, 29 are the panes 1029, 1028, 1030.
    place(27, 20, 104, 40, 30);
    e[26].kind = {"http://127.0.0.1:9/pane1029"};
    place(28, 70, 104, 40, 30);
    e[27].kind = {"http://127.0.0.1:9/pane1028"};
    place(29, 120, 104, 40, 30);
    e[28].kind = {"https://127.0.0.1:9/pane1030"};
    place(30, 170, 104, 50, 40);
    e[29].kind = {"255", "255", "255", "0", "SimSun", "9"};
    return e;
}

class SkinWindows : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("skin_win_" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(m_dir / "skin");
        TheApp().m_strModuleDir = m_dir.string() + "\\";
        // The controller reads its settings beside the executable; nothing answers the port.
        m_ini = ExeDir() + "\\UpdateConfig.ini";
        std::ofstream(m_ini) << "[BasicConfig]\r\nPacketServerIp=127.0.0.1\r\nServerPort=9\r\n"
                                "FileVersion=1.0\r\nGameProcessName=game.exe\r\nRun=nofirst\r\n";
        skintest::WritePng(Path("skin\\back.png"), kPicW, kPicH,
                           [](int x, int) { return x < 120 ? 0xFF2050A0u : 0x80A02020u; });
        skintest::WriteBmp(Path("skin\\mask.bmp"), kPicW, kPicH,
                           [](int x, int y) { return InShape(x, y) ? RGB(0, 0, 0) : kKey; });
        for (const char* name : {"bar.bmp", "s1.bmp", "s2.bmp", "s3.bmp", "s4.bmp", "s5.bmp",
                                 "s6.bmp", "s7.bmp", "b.bmp"})
            skintest::WriteBmp(Path(std::string("skin\\") + name), 20, 20,
                               [](int, int) { return RGB(10, 200, 10); });
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove(m_ini, ec);
        fs::remove_all(m_dir, ec);
    }
    std::string Path(const std::string& name) const { return m_dir.string() + "\\" + name; }
    void WriteSkin(const std::vector<Entry>& entries) {
        skintest::WriteInterfaceConfig(Path("InterfaceConfig.xml"), "skin\\", "back.png",
                                       "mask.bmp", entries);
    }

    // Runs the background window's main loop; check runs once both windows are up and no box is
    // open, on the window's own thread; then the loop is ended.
    std::vector<std::string> Run(std::function<void(CZBackgroundDlg&, CZWindowDlg&)> check) {
        CZBackgroundDlg background;
        BoxAnswerer boxes(GetCurrentThreadId());
        s_background = &background;
        s_boxes = &boxes;
        s_check = std::move(check);
        s_done = false;
        s_started = GetTickCount();
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, &Tick);
        background.DoModal();
        KillTimer(nullptr, timer);
        MSG quit;
        PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        s_background = nullptr;
        EXPECT_TRUE(s_done) << "the windows never came up";
        return boxes.Texts();
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (s_done || !s_background) return;
        if (GetTickCount() - s_started > 20000) {
            PostQuitMessage(0);
            return;
        }
        CZWindowDlg* main = s_background->m_pMainDlg;
        HWND bg = s_background->Handle();
        if (s_boxes->Open() || !bg || !main || !main->GetSafeHwnd() || !IsWindowVisible(bg)) return;
        s_done = true;
        s_check(*s_background, *main);
        PostQuitMessage(0);
    }

    static CZBackgroundDlg* s_background;
    static BoxAnswerer* s_boxes;
    static std::function<void(CZBackgroundDlg&, CZWindowDlg&)> s_check;
    static bool s_done;
    static DWORD s_started;

    fs::path m_dir;
    std::string m_ini;
};

CZBackgroundDlg* SkinWindows::s_background = nullptr;
BoxAnswerer* SkinWindows::s_boxes = nullptr;
std::function<void(CZBackgroundDlg&, CZWindowDlg&)> SkinWindows::s_check;
bool SkinWindows::s_done = false;
DWORD SkinWindows::s_started = 0;

RECT WindowRect(HWND w) {
    RECT r = {};
    GetWindowRect(w, &r);
    return r;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The control's rectangle in its parent's client coordinates.
RECT ChildRect(HWND parent, int id) {
    RECT r = WindowRect(GetDlgItem(parent, id));
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string LocationUrl(CExplorer1& pane) {
    IDispatch* d = pane.Automation();
    if (!d) return "<no control>";
    DISPPARAMS none = {};
    VARIANT result;
    VariantInit(&result);
    const DISPID kLocationURL = 211;
    if (FAILED(d->Invoke(kLocationURL, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                         &result, nullptr, nullptr)) ||
        result.vt != VT_BSTR)
        return "<no address>";
    std::wstring w(result.bstrVal ? result.bstrVal : L"");
    VariantClear(&result);
    return std::string(w.begin(), w.end());
}

void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

TEST_F(SkinWindows, PictureMaskColourKeyAndPlaces) {
    WriteSkin(FullSkin());
    const auto boxes = Run([&](CZBackgroundDlg& bg, CZWindowDlg& main) {
        HWND b = bg.Handle();
        HWND m = main.GetSafeHwnd();
        const RECT br = WindowRect(b);
        EXPECT_EQ(br.right - br.left, kPicW);
        EXPECT_EQ(br.bottom - br.top, kPicH);
        EXPECT_TRUE(SameRect(WindowRect(m), br));
        // Owned by the background window, which has the taskbar button.
        EXPECT_EQ(GetWindow(m, GW_OWNER), b);
        EXPECT_TRUE(GetWindowLongA(b, GWL_EXSTYLE) & WS_EX_LAYERED);
        EXPECT_TRUE(GetWindowLongA(b, GWL_EXSTYLE) & WS_EX_APPWINDOW);

        // The region is exactly the mask's shape.
        HRGN got = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(b, got), ERROR);
        HRGN want = CreateRectRgn(10, 10, 230, 150);
        HRGN hole = CreateRectRgn(100, 60, 140, 100);
        CombineRgn(want, want, hole, RGN_DIFF);
        EXPECT_TRUE(EqualRgn(got, want));
        const DWORD size = GetRegionData(got, 0, nullptr);
        std::vector<BYTE> data(size);
        auto* rd = reinterpret_cast<RGNDATA*>(data.data());
        ASSERT_EQ(GetRegionData(got, size, rd), size);
        EXPECT_EQ(rd->rdh.rcBound.left, 10);
        EXPECT_EQ(rd->rdh.rcBound.top, 10);
        EXPECT_EQ(rd->rdh.rcBound.right, 230);
        EXPECT_EQ(rd->rdh.rcBound.bottom, 150);
        DeleteObject(got);
        DeleteObject(want);
        DeleteObject(hole);

        // The main window: magenta is its transparent key.
        COLORREF key = 0;
        BYTE alpha = 1;
        DWORD flags = 0;
        EXPECT_TRUE(GetWindowLongA(m, GWL_EXSTYLE) & WS_EX_LAYERED);
        ASSERT_TRUE(GetLayeredWindowAttributes(m, &key, &alpha, &flags));
        EXPECT_EQ(key, kKey);
        EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
        // Its background is the key colour; the server list is white on black.
        HDC dc = GetDC(m);
        EXPECT_EQ(reinterpret_cast<HBRUSH>(SendMessageA(m, WM_CTLCOLORDLG,
                                                        reinterpret_cast<WPARAM>(dc),
                                                        reinterpret_cast<LPARAM>(m))),
                  main.m_brushDlg.Get());
        HWND list = GetDlgItem(m, IDC_SERVER_LIST);
        EXPECT_EQ(reinterpret_cast<HBRUSH>(SendMessageA(m, WM_CTLCOLORLISTBOX,
                                                        reinterpret_cast<WPARAM>(dc),
                                                        reinterpret_cast<LPARAM>(list))),
                  main.m_brushList.Get());
        EXPECT_EQ(GetTextColor(dc), RGB(255, 255, 255));
        EXPECT_EQ(GetBkColor(dc), RGB(0, 0, 0));
        ReleaseDC(m, dc);
        LOGBRUSH lb = {};
        GetObjectA(main.m_brushDlg.Get(), sizeof(lb), &lb);
        EXPECT_EQ(lb.lbColor, kKey);

        // Shown entries are placed in pixels of the main window.
        const RECT label = ChildRect(m, IDC_NEW_VERSION);
        EXPECT_EQ(label.left, 20);
        EXPECT_EQ(label.top, 38);
        EXPECT_EQ(label.right - label.left, 90);
        EXPECT_EQ(label.bottom - label.top, 12);
        EXPECT_EQ(main.m_NewVersion.m_crText, RGB(255, 255, 0));
        // The start button is not ready after the layout, whatever the refresh decided.
        EXPECT_FALSE(main.m_StartGame.m_bReady);
        EXPECT_EQ(main.m_StartGame.m_nImageCount, 7);

        // On screen, through the main window's key colour: the picture's own opaque pixels.
        RedrawWindow(m, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Pump(300);
        HDC screen = GetDC(nullptr);
        const COLORREF seen = GetPixel(screen, br.left + 15, br.top + 147);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(seen, RGB(0x20, 0x50, 0xA0));
        // The main window lies above the picture: its controls are seen.
        const RECT start = WindowRect(GetDlgItem(m, IDC_START_GAME));
        screen = GetDC(nullptr);
        EXPECT_EQ(GetPixel(screen, start.left + 5, start.top + 5), RGB(10, 200, 10));
        ReleaseDC(nullptr, screen);

        // The panes: shown, enabled, placed, and each given its own entry's address.
        for (int id : {IDC_EXPLORER1028, IDC_EXPLORER1029, IDC_EXPLORER1030}) {
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(m, id))) << id;
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(m, id))) << id;
        }
        const RECT pane = ChildRect(m, IDC_EXPLORER1028);
        EXPECT_EQ(pane.left, 70);
        EXPECT_EQ(pane.right - pane.left, 40);
        EXPECT_EQ(LocationUrl(main.m_Browser1029), "http://127.0.0.1:9/pane1029");
        EXPECT_EQ(LocationUrl(main.m_Browser1028), "http://127.0.0.1:9/pane1028");
        EXPECT_EQ(LocationUrl(main.m_Browser1030), "https://127.0.0.1:9/pane1030");

        // Either window hands a launcher message to the one controller; the record is its.
        SendMessageA(b, WM_LOADER_CONNECTED,
                     reinterpret_cast<WPARAM>(AllocLoaderNotify(1, 0, "up")), 0);
        EXPECT_EQ(main.m_Logic.m_nState, 2);
        SendMessageA(m, WM_LOADER_CONNECTING,
                     reinterpret_cast<WPARAM>(AllocLoaderNotify(1, 0, "again")), 0);
        EXPECT_EQ(main.m_Logic.m_nState, 1);
        // Above the eight, the dialog's default: nothing happens.
        EXPECT_EQ(SendMessageA(b, WM_USER + 9, 1, 0), 0);
        EXPECT_EQ(main.m_Logic.m_nState, 1);
    });
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Labels draw onto the main window's colour key. On screen every pixel of a label is either the
// picture seen through the key or the label's own colour: a smoothed glyph edge would be a blend
// of the key (a pink fringe), which the screen shows as it is.
TEST_F(SkinWindows, LabelTextOnTheColourKeyHasNoBlendedPixels) {
    WriteSkin(FullSkin());
    const COLORREF picture = RGB(0x20, 0x50, 0xA0);  // opaque left half of back.png
    const COLORREF text = RGB(255, 255, 0);          // the skin's label colour
    Run([&](CZBackgroundDlg&, CZWindowDlg& main) {
        HWND m = main.GetSafeHwnd();
        for (CZColorStatic* label : {&main.m_NowVersion, &main.m_NewVersion}) {
            label->SetText(u8"当前版本 1.0.0.3 Version", true);
        }
        RedrawWindow(m, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Pump(300);
        for (int id : {IDC_NOW_VERSION, IDC_NEW_VERSION}) {
            SCOPED_TRACE(id);
            const RECT r = WindowRect(GetDlgItem(m, id));
            HDC screen = GetDC(nullptr);
            int textPixels = 0, blended = 0;
            COLORREF firstBlend = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    const COLORREF c = GetPixel(screen, x, y);
                    if (c == text) {
                        ++textPixels;
                    } else if (c != picture) {
                        if (!blended++) firstBlend = c;
                    }
                }
            ReleaseDC(nullptr, screen);
            EXPECT_GT(textPixels, 40);
            EXPECT_EQ(blended, 0) << "first: " << std::hex << firstBlend;
        }
    });
}

// Runs xdotool (a Unix program, which Wine starts as it is) with the arguments; it works on.
bool XdoTool(const std::string& args) {
    std::string cmd = "Z:\\usr\\bin\\xdotool " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    return true;
}

TEST_F(SkinWindows, DragMinimiseAndDialogKeys) {
    WriteSkin(FullSkin());
    Run([&](CZBackgroundDlg& bg, CZWindowDlg& main) {
        HWND b = bg.Handle();
        HWND m = main.GetSafeHwnd();
        // A press on the visible background is a press on a caption; outside the shape, nothing.
        const RECT br = WindowRect(b);
        EXPECT_EQ(SendMessageA(b, WM_NCHITTEST, 0, MAKELPARAM(br.left + 200, br.top + 140)),
                  HTCAPTION);

        // Real mouse input from the X server: a press where the main window is see-through
        // reaches the background window, and the drag moves it.
        const POINT from = {br.left + 226, br.top + 146};
        char args[200];
        std::snprintf(args, sizeof(args),
                      "mousemove %ld %ld sleep 0.2 mousedown 1 sleep 0.2 mousemove %ld %ld sleep 0.2 "
                      "mousemove %ld %ld sleep 0.3 mouseup 1",
                      from.x, from.y, from.x - 20, from.y + 15, from.x - 40, from.y + 30);
        ASSERT_TRUE(XdoTool(args));
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 5000 && WindowRect(b).left != br.left - 40) Pump(20);
        Pump(200);
        const RECT moved = WindowRect(b);
        EXPECT_EQ(moved.left, br.left - 40) << "the drag did not move the background window";
        EXPECT_EQ(moved.top, br.top + 30);
        EXPECT_TRUE(SameRect(WindowRect(m), moved));

        // Any move of the background window carries the main window onto its rectangle.
        SetWindowPos(b, nullptr, 33, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump(50);
        const RECT there = WindowRect(b);
        EXPECT_EQ(there.left, 33);
        EXPECT_EQ(there.top, 44);
        EXPECT_TRUE(SameRect(WindowRect(m), there));

        // Enter, Esc and the close command end neither window.
        for (HWND w : {b, m}) {
            SendMessageA(w, WM_COMMAND, IDOK, 0);
            SendMessageA(w, WM_COMMAND, IDCANCEL, 0);
        }
        SendMessageA(b, WM_SYSCOMMAND, SC_CLOSE, 0);
        Pump(50);
        EXPECT_TRUE(IsWindow(b) && IsWindowVisible(b));
        EXPECT_TRUE(IsWindow(m) && IsWindowVisible(m));

        // The minimise button hides both; restoring brings both back.
        SendMessageA(GetDlgItem(m, IDC_MINIMIZE), BM_CLICK, 0, 0);
        Pump(100);
        EXPECT_TRUE(IsIconic(b));
        EXPECT_FALSE(IsWindowVisible(m));
        ShowWindow(b, SW_RESTORE);
        Pump(100);
        EXPECT_FALSE(IsIconic(b));
        EXPECT_TRUE(IsWindowVisible(m));
        // And the controls are on screen again, above the picture.
        const RECT button = WindowRect(GetDlgItem(m, IDC_START_GAME));
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetPixel(screen, button.left + 5, button.top + 5), RGB(10, 200, 10));
        ReleaseDC(nullptr, screen);
    });
}

TEST_F(SkinWindows, MissingImagesInOneBoxAndHiddenEntries) {
    std::vector<Entry> e = FullSkin();
    // Start button: ready hover missing; minimise (entry 8): pressed missing.
    e[5].kind[1] = "gone_ready_hover.bmp";
    e[7].kind[2] = "gone_min_pressed.bmp";
    // Not shown, with missing images: neither loaded nor reported.
    e[10].shown = false;  // homepage link
    e[10].kind = {"x1.bmp", "x2.bmp", "x3.bmp", "http://127.0.0.1:9/home"};
    // Not shown, with images that exist: not loaded.
    e[6].shown = false;  // game settings button
    e[1].shown = false;  // current-version label
    e[3].shown = false;  // current-file bar
    e[27].shown = false;  // pane 1028
    WriteSkin(e);
    const auto boxes = Run([&](CZBackgroundDlg&, CZWindowDlg& main) {
        HWND m = main.GetSafeHwnd();
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m, IDC_HOMEPAGE)));
        EXPECT_TRUE(main.m_Homepage.m_strURL.empty());
        EXPECT_EQ(main.m_Homepage.m_nImageCount, 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m, IDC_GAME_CONFIG)));
        EXPECT_EQ(main.m_GameConfig.m_nImageCount, 0);
        EXPECT_FALSE(main.m_NowProgress.m_bmpBar);
        EXPECT_TRUE(main.m_TotalProgress.m_bmpBar);
        // A label not shown stays visible where the template puts it, disabled.
        HWND label = GetDlgItem(m, IDC_NOW_VERSION);
        EXPECT_FALSE(IsWindowEnabled(label));
        EXPECT_TRUE(IsWindowVisible(label));
        RECT units = {74, 14, 74 + 48, 14 + 8};
        MapDialogRect(m, &units);
        const RECT at = ChildRect(m, IDC_NOW_VERSION);
        EXPECT_EQ(at.left, units.left);
        EXPECT_EQ(at.top, units.top);
        // A pane not shown stays hidden and goes nowhere.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(m, IDC_EXPLORER1028)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m, IDC_EXPLORER1028)));
        EXPECT_EQ(LocationUrl(main.m_Browser1028).find("pane1028"), std::string::npos);
        EXPECT_EQ(LocationUrl(main.m_Browser1029), "http://127.0.0.1:9/pane1029");
        // The start button whose set is incomplete keeps no images.
        EXPECT_EQ(main.m_StartGame.m_nImageCount, 0);
    });
    std::string want;
    AppendLoadError(want, Path("skin\\gone_ready_hover.bmp"));
    AppendLoadError(want, Path("skin\\gone_min_pressed.bmp"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], want);
    EXPECT_EQ(want.substr(0, 9), "读取文件:");
}

// The skin's picture or mask cannot be read: each is named in a box of its own, and the launcher
// comes up all the same.
TEST_F(SkinWindows, AMissingPictureOrMaskIsNamedInABox) {
    const char* const files[] = {"skin\\back.png", "skin\\mask.bmp"};
    for (const char* gone : files) {
        SCOPED_TRACE(gone);
        SetUp();  // every file afresh
        WriteSkin(FullSkin());
        ASSERT_TRUE(DeleteFileA(Path(gone).c_str()));
        const auto boxes = Run([](CZBackgroundDlg&, CZWindowDlg&) {});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "读取文件" + Path(gone) + "失败!");
    }
}

TEST_F(SkinWindows, LinkButtonsOpenWebAddressesOnly) {
    WriteSkin(FullSkin());
    std::vector<std::string> opened;
    Run([&](CZBackgroundDlg&, CZWindowDlg& main) {
        main.m_openInShell = [&](const std::string& a) { opened.push_back(a); };
        struct Case {
            CZWebLinkButton* button;
            int id;
            const char* url;
        };
        const Case cases[] = {
            {&main.m_Homepage, IDC_HOMEPAGE, "http://127.0.0.1/home"},
            {&main.m_GameBBS, IDC_GAME_BBS, "file:///C:/windows/win.ini"},
            {&main.m_FAQ, IDC_FAQ, ""},
            {&main.m_Movie, IDC_MOVIE, "javascript:alert(1)"},
            {&main.m_RegisterAccount, IDC_REGISTER_ACCOUNT, "HTTPS://127.0.0.1/reg?utm_medium=1"},
            {&main.m_PointPay, IDC_POINT_PAY, "C:\\windows\\notepad.exe"},
        };
        for (const Case& c : cases) {
            c.button->SetURL(c.url);
            SendMessageA(GetDlgItem(main.GetSafeHwnd(), c.id), BM_CLICK, 0, 0);
        }
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"http://127.0.0.1/home",
                                                "HTTPS://127.0.0.1/reg?utm_medium=1"}));
}

TEST_F(SkinWindows, ServerListPreselection) {
    WriteSkin(FullSkin());
    Run([&](CZBackgroundDlg&, CZWindowDlg& main) {
        const std::vector<ServerEntry> aba = {
            {u8"一区", "10.0.0.1:80", ""}, {u8"二区", "10.0.0.2:80", ""}, {u8"三区", "10.0.0.1:80", ""}};
        auto config = [&](const char* xml) {
            if (xml)
                std::ofstream(Path("game_client_config.xml")) << xml;
            else
                fs::remove(Path("game_client_config.xml"));
        };
        HWND list = GetDlgItem(main.GetSafeHwnd(), IDC_SERVER_LIST);
        struct Case {
            const char* name;
            const char* xml;
            LRESULT selected;
        };
        const Case cases[] = {
            {"the last matching server", "<Config><LoginServer Address=\"10.0.0.1:80\"/></Config>", 2},
            {"no match", "<Config><LoginServer Address=\"10.0.0.3:80\"/></Config>", 0},
            {"a trailing blank counts", "<Config><LoginServer Address=\"10.0.0.2:80 \"/></Config>", 0},
            {"no LoginServer", "<Config><Other Address=\"10.0.0.2:80\"/></Config>", 0},
            {"not XML", "<<<", 0},
            {"no file", nullptr, 0},
            {"the second", "<Any><LoginServer Address=\"10.0.0.2:80\"/></Any>", 1},
        };
        for (const Case& c : cases) {
            config(c.xml);
            main.FillServerList(aba);
            EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3) << c.name;
            EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), c.selected) << c.name;
        }
        // Byte for byte: a case-only difference is no match, so the last match is the one of
        // the same case.
        const std::vector<ServerEntry> named = {{"a", "Login.Test:80", ""}, {"b", "login.test:80", ""}};
        config("<Config><LoginServer Address=\"Login.Test:80\"/></Config>");
        main.FillServerList(named);
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
        config("<Config><LoginServer Address=\"LOGIN.TEST:80\"/></Config>");
        main.FillServerList(named);
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);  // none: the first
        config("<Config><LoginServer Address=\"login.test:80\"/></Config>");
        main.FillServerList(named);
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);

        // Names are shown in the ANSI code page, in server order; the selection's name comes back.
        config("<Config><LoginServer Address=\"10.0.0.1:80\"/></Config>");
        main.FillServerList(aba);
        EXPECT_EQ(main.GetSelectedServer(), "三区");
        const std::string longName(300, 'n');
        main.FillServerList({{longName, "x", ""}});
        EXPECT_EQ(main.GetSelectedServer(), longName);
        main.FillServerList({});
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
        EXPECT_EQ(main.GetSelectedServer(), "");
    });
}

}  // namespace

// The browser panes are OLE controls of this thread.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    OleInitialize(nullptr);
    return RUN_ALL_TESTS();
}
