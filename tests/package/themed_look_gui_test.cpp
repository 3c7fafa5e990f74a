// What Common Controls 6 (asked for by Loader.exe's manifest) changes on the screen, in this
// process: the launcher's windows and the game settings dialog are shown once as before and once
// inside the activation context of the built Loader.exe's own manifest, and the screen is read
// back. The skinned controls draw themselves and look exactly as before; the settings dialog's
// standard controls are themed. The four pictures are left beside this program (look\*.bmp) for
// a person to see.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "loader/app/quillmark_app_win.h"
#include "loader/core/game_set_dialog_win.h"
#include "loader/res/resource.h"
#include "loader/ui/z_background_dlg_win.h"
#include "loader/ui/z_window_dlg_win.h"
#include "tests/ui/windows/skin_files_win.h"

namespace fs = std::filesystem;
using skintest::Entry;

namespace {

std::string ExeDir() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.rfind('\\'));
}

std::string WindowsPath(const std::string& path) {
    std::string out = path[0] == '/' ? "Z:" + path : path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

// What the screen shows in a rectangle, as 0x00RRGGBB.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool operator==(const Shot& o) const {
        return width == o.width && height == o.height && pixels == o.pixels;
    }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

Shot Capture(const RECT& r) {
    Shot shot;
    shot.width = r.right - r.left;
    shot.height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, shot.width, shot.height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    shot.pixels.assign(p, p + static_cast<size_t>(shot.width) * shot.height);
    for (auto& px : shot.pixels)
        px &= 0xFFFFFFu;
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

void Save(const Shot& shot, const std::string& name) {
    const std::string folder = ExeDir() + "\\look";
    CreateDirectoryA(folder.c_str(), nullptr);
    skintest::WriteBmp(folder + "\\" + name, shot.width, shot.height, [&](int x, int y) {
        const uint32_t p = shot.At(x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    });
}

// Runs `show` inside the activation context of Loader.exe's manifest, or without one.
void InLoaderContext(bool themed, const std::function<void()>& show) {
    if (!themed) {
        show();
        return;
    }
    const std::string loader = WindowsPath(LOADER_EXE);
    ACTCTXA context = {};
    context.cbSize = sizeof(context);
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = loader.c_str();
    context.lpResourceName = MAKEINTRESOURCEA(1);
    HANDLE handle = CreateActCtxA(&context);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle) << "Loader.exe's manifest: " << GetLastError();
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(handle, &cookie));
    show();
    DeactivateActCtx(0, cookie);
    ReleaseActCtx(handle);
}

void Repaint(HWND window) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 400) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
}

// ---- The skinned windows --------------------------------------------------------------------

const int kPicW = 320, kPicH = 200;

class SkinnedLook : public ::testing::Test {
protected:
    void SetUp() override {
        // Nothing may hover over a control while the pictures are taken.
        SetCursorPos(0, 0);
        // The browser panes are OLE controls of this thread, as in the launcher.
        OleInitialize(nullptr);
        m_dir =
            fs::temp_directory_path() / ("themed_look_" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(m_dir / "skin");
        TheApp().m_strModuleDir = m_dir.string() + "\\";
        m_ini = ExeDir() + "\\UpdateConfig.ini";
        std::ofstream(m_ini)
            << "[BasicConfig]\r\nPacketServerIp=127.0.0.1\r\nServerPort=9\r\n"
               "FileVersion=1.0.0.1\r\nGameProcessName=game.exe\r\nRun=nofirst\r\n";
        const std::string skin = m_dir.string() + "\\skin\\";
        skintest::WritePng(skin + "back.png", kPicW, kPicH, [](int x, int y) {
            return 0xFF000000u | ((x * 255 / kPicW) << 16) | ((y * 255 / kPicH) << 8) | 0x60u;
        });
        skintest::WriteBmp(skin + "mask.bmp", kPicW, kPicH, [](int, int) { return RGB(0, 0, 0); });
        skintest::WriteBmp(skin + "bar.bmp", 120, 10,
                           [](int x, int) { return RGB(240, 180, 40 + x); });
        for (int i = 1; i <= 7; ++i)
            skintest::WriteBmp(skin + "s" + std::to_string(i) + ".bmp", 60, 24,
                               [i](int x, int y) { return RGB(20 * i, 100 + x, 100 + y); });
        skintest::WriteBmp(skin + "b.bmp", 16, 16, [](int x, int y) {
            return (x + y) % 4 ? RGB(40, 60, 160) : RGB(250, 250, 250);
        });

        std::vector<Entry> e(30);
        auto place = [&](int n, int l, int t, int w, int h, std::vector<std::string> kind) {
            e[n - 1].left = l;
            e[n - 1].top = t;
            e[n - 1].width = w;
            e[n - 1].height = h;
            e[n - 1].kind = std::move(kind);
        };
        // The status label follows the link's retries: the comparison leaves it out.
        place(1, 170, 164, 140, 14, {"255", "255", "0", "0", "SimSun", "9"});
        place(2, 20, 20, 140, 14, {"255", "255", "0", "1", "SimSun", "10"});
        place(3, 170, 20, 140, 14, {"0", "255", "255", "0", "SimSun", "10"});
        place(4, 20, 44, 120, 10, {"bar.bmp", "1", "0", "0", "0", "0", "SimSun", "9"});
        place(5, 20, 60, 120, 10, {"bar.bmp", "0", "255", "255", "255", "0", "SimSun", "9"});
        place(6, 20, 80, 60, 24,
              {"s1.bmp", "s2.bmp", "s3.bmp", "s4.bmp", "s5.bmp", "s6.bmp", "s7.bmp"});
        for (int n = 7; n <= 10; ++n)
            place(n, 90 + 20 * (n - 7), 84, 16, 16, {"b.bmp", "b.bmp", "b.bmp"});
        for (int n = 11; n <= 26; ++n)
            place(n, 20 + 18 * (n - 11), 112, 16, 16, {"b.bmp", "b.bmp", "b.bmp", ""});
        for (int n = 27; n <= 29; ++n) {
            place(n, 0, 0, 10, 10, {"http://127.0.0.1:9/pane"});
            e[n - 1].shown = false;  // Wine shows no page in them
        }
        place(30, 200, 44, 100, 60, {"255", "255", "255", "0", "SimSun", "9"});
        skintest::WriteInterfaceConfig(m_dir.string() + "\\InterfaceConfig.xml", "skin\\",
                                       "back.png", "mask.bmp", e);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove(m_ini, ec);
        fs::remove_all(m_dir, ec);
    }

    // The launcher's two windows as the screen shows them, with a server list long enough for a
    // scroll bar; `status` is the status label's place in the picture, `list` the server list's.
    Shot Show(bool themed, RECT& status, RECT& list) {
        Shot shot;
        s_status = &status;
        s_list = &list;
        InLoaderContext(themed, [&] {
            CZBackgroundDlg background;
            s_background = &background;
            s_shot = &shot;
            s_started = GetTickCount();
            s_timer = SetTimer(nullptr, 0, 50, &Tick);
            background.DoModal();
            KillTimer(nullptr, s_timer);
            MSG quit;
            PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
            s_background = nullptr;
        });
        return shot;
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (!s_background || !s_shot->pixels.empty()) return;
        if (GetTickCount() - s_started > 20000) {
            PostQuitMessage(0);
            return;
        }
        CZWindowDlg* main = s_background->m_pMainDlg;
        HWND bg = s_background->Handle();
        if (!bg || !main || !main->GetSafeHwnd() || !IsWindowVisible(bg)) return;
        // The repaint below runs the queue, and with it this timer again.
        KillTimer(nullptr, s_timer);
        HWND list = GetDlgItem(main->GetSafeHwnd(), IDC_SERVER_LIST);
        for (int i = 0; i < 12; ++i)
            SendMessageA(list, LB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(("server " + std::to_string(i)).c_str()));
        SendMessageA(list, LB_SETCURSEL, 2, 0);
        Repaint(bg);
        Repaint(main->GetSafeHwnd());
        RECT r = {};
        GetWindowRect(bg, &r);
        *s_shot = Capture(r);
        GetWindowRect(GetDlgItem(main->GetSafeHwnd(), IDC_PROGRESS_INFO), s_status);
        OffsetRect(s_status, -r.left, -r.top);
        GetWindowRect(list, s_list);
        OffsetRect(s_list, -r.left, -r.top);
        PostQuitMessage(0);
    }

    static CZBackgroundDlg* s_background;
    static Shot* s_shot;
    static RECT* s_status;
    static RECT* s_list;
    static DWORD s_started;
    static UINT_PTR s_timer;
    fs::path m_dir;
    std::string m_ini;
};

CZBackgroundDlg* SkinnedLook::s_background = nullptr;
Shot* SkinnedLook::s_shot = nullptr;
RECT* SkinnedLook::s_status = nullptr;
RECT* SkinnedLook::s_list = nullptr;
DWORD SkinnedLook::s_started = 0;
UINT_PTR SkinnedLook::s_timer = 0;

TEST_F(SkinnedLook, SkinnedControlsLookAsBeforeWithCommonControls6) {
    RECT status = {}, themedStatus = {}, list = {}, themedList = {};
    const Shot before = Show(false, status, list);
    const Shot themed = Show(true, themedStatus, themedList);
    ASSERT_FALSE(before.pixels.empty()) << "the windows never came up";
    ASSERT_FALSE(themed.pixels.empty()) << "the windows never came up in the manifest's context";
    Save(before, "skin-before.bmp");
    Save(themed, "skin-common-controls-6.bmp");
    ASSERT_EQ(kPicW, before.width);
    ASSERT_EQ(kPicH, before.height);
    EXPECT_TRUE(EqualRect(&status, &themedStatus));
    EXPECT_TRUE(EqualRect(&list, &themedList));
    // The server list is a standard list box in the skin's colours; its frame is the one thing
    // the theme draws (two pixels wide under Wine), its items and scroll bar stay as they were.
    RECT listInside = list;
    InflateRect(&listInside, -2, -2);
    // The picture holds the skin: the start button's image (its waiting look) and a button's
    // pattern are where the skin puts them.
    EXPECT_EQ(0x8C6969u, before.At(20 + 5, 80 + 5));
    EXPECT_EQ(0xFAFAFAu, before.At(90, 84));
    EXPECT_EQ(0x283CA0u, before.At(91, 84));
    int differing = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x) {
            const POINT p = {x, y};
            const bool listFrame = PtInRect(&list, p) && !PtInRect(&listInside, p);
            if (!PtInRect(&status, p) && !listFrame)
                differing += before.At(x, y) != themed.At(x, y);
        }
    EXPECT_EQ(0, differing) << "pixels that differ (look\\skin-*.bmp)";
}

// ---- The game settings dialog ---------------------------------------------------------------

class ListedModes : public DisplayModeSource {
public:
    bool Mode(std::uint32_t number, std::uint32_t& width, std::uint32_t& height) const override {
        static const std::uint32_t modes[][2] = {{800, 600}, {1024, 768}, {1280, 1024}};
        if (number >= 3) return false;
        width = modes[number][0];
        height = modes[number][1];
        return true;
    }
};

// The dialog, photographed once it has painted, then closed.
class Photographed : public CGameSetDialog {
public:
    Photographed(const DisplayModeSource& modes, const std::string& folder)
        : CGameSetDialog(nullptr, modes, folder) {}
    Shot m_shot;
    RECT m_ok = {};  // the OK button, in the picture's coordinates

protected:
    BOOL OnInitDialog() override {
        const BOOL r = CGameSetDialog::OnInitDialog();
        SetWindowPos(m_hWnd, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
        SetTimer(m_hWnd, 1, 300, nullptr);
        return r;
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message != WM_TIMER || wParam != 1)
            return CGameSetDialog::OnMessage(message, wParam, lParam, result);
        KillTimer(m_hWnd, 1);
        Repaint(m_hWnd);
        RECT r = {};
        GetWindowRect(m_hWnd, &r);
        m_shot = Capture(r);
        GetWindowRect(GetDlgItem(m_hWnd, IDOK), &m_ok);
        OffsetRect(&m_ok, -r.left, -r.top);
        End(IDCANCEL);
        result = 0;
        return true;
    }
};

TEST(SettingsLook, SettingsDialogIsThemedWithCommonControls6) {
    SetCursorPos(0, 0);
    const fs::path dir =
        fs::temp_directory_path() / ("themed_set_" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(dir);
    std::ofstream(dir / "CorvaneQuorlin.ini")
        << "[RenderDevice]\r\nFullScreen=0\r\nWidth=1024\r\nHeight=768\r\nTexture=1\r\n";
    const ListedModes modes;
    Photographed before(modes, dir.string());
    InLoaderContext(false, [&] { before.DoModal(); });
    Photographed themed(modes, dir.string());
    InLoaderContext(true, [&] { themed.DoModal(); });
    std::error_code ec;
    fs::remove_all(dir, ec);

    ASSERT_FALSE(before.m_shot.pixels.empty());
    ASSERT_FALSE(themed.m_shot.pixels.empty());
    Save(before.m_shot, "settings-before.bmp");
    Save(themed.m_shot, "settings-common-controls-6.bmp");
    ASSERT_EQ(before.m_shot.width, themed.m_shot.width);
    ASSERT_EQ(before.m_shot.height, themed.m_shot.height);
    // The OK button is drawn by the theme now.
    int differing = 0;
    for (int y = before.m_ok.top; y < before.m_ok.bottom; ++y)
        for (int x = before.m_ok.left; x < before.m_ok.right; ++x)
            differing += before.m_shot.At(x, y) != themed.m_shot.At(x, y);
    const int area =
        (before.m_ok.right - before.m_ok.left) * (before.m_ok.bottom - before.m_ok.top);
    EXPECT_GT(differing, area / 10)
        << differing << " of " << area << " pixels (look\\settings-*.bmp)";
}

}  // namespace
