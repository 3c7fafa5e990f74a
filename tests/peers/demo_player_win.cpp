// The headless demo's player and camera: lays an opaque window of a desktop colour over the whole
// screen (Xvfb's root is black), then works through its steps in order, as a player would, and
// writes what the screen shows as 24-bit BMPs. Run in the launcher's folder.
//
//   demo_player.exe [--timeout MS] STEP...
//     main        wait until the launcher's skinned windows are shown with their controls placed
//     servers     wait until the server list has entries
//     log:TEXT    wait until pellmark-log.txt has a line that begins with TEXT
//     box         wait for a message box; it becomes the subject of the next shot
//     ok          press the box's button with real mouse input (xdotool)
//     click:ID    press the main window's control ID with real mouse input (xdotool)
//     updater     wait until the self-updater's window is shown and its bar has moved
//     gone        wait until the self-updater's window is gone
//     file:NAME   wait until NAME exists
//     sleep:MS    pause
//     shot:FILE   write what the screen shows around the launcher's windows and the subject
//
// Prints "ready" once the desktop is laid, then one line per step done. Exit 0: every step done;
// 1: a step did not come to pass within the time-out (all steps together), or a message box that
// no step waits for came up; 2: bad use or a shot not written.

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

DWORD g_deadline = 0;
HWND g_subject = nullptr;  // the box or the updater's window of the last step that found one
bool g_firstShot = true;

void Say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

HWND FindBox();
std::string Utf8Text(HWND w);

// Polls until the condition holds; false once the time-out of the whole run has passed, or
// when a message box that no step waits for comes up (its text is printed: it says why).
bool WaitFor(const std::function<bool()>& condition, bool boxExpected = false) {
    for (;;) {
        Pump();
        if (condition()) return true;
        if (!boxExpected) {
            if (HWND box = FindBox()) {
                Say("a message box came up instead: " + Utf8Text(GetDlgItem(box, 0xFFFF)));
                return false;
            }
        }
        if (static_cast<LONG>(GetTickCount() - g_deadline) >= 0) return false;
        Sleep(50);
    }
}

void Settle(int ms) {
    for (int i = 0; i < ms / 50; ++i) {
        Pump();
        Sleep(50);
    }
}

std::string ClassOf(HWND w) {
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof(cls));
    return cls;
}

std::string Utf8Text(HWND w) {
    wchar_t wide[1024] = {};
    GetWindowTextW(w, wide, 1023);
    char out[4096] = {};
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, sizeof(out) - 1, nullptr, nullptr);
    return out;
}

struct Search {
    const std::function<bool(HWND)>* match;
    HWND found;
};

BOOL CALLBACK SearchProc(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<Search*>(p);
    if (ClassOf(w) == "#32770" && IsWindowVisible(w) && (*s->match)(w)) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

// The first visible dialog-class top-level window that matches.
HWND FindTop(const std::function<bool(HWND)>& match) {
    Search search{&match, nullptr};
    EnumWindows(&SearchProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The launcher's main window holds the start button and the server list.
HWND FindMain() {
    return FindTop([](HWND w) { return GetDlgItem(w, 1022) && GetDlgItem(w, 1047); });
}

// A message box: its text is the static 0xFFFF, and it has an OK (or Yes) button.
HWND FindBox() {
    return FindTop([](HWND w) {
        return GetDlgItem(w, 0xFFFF) && (GetDlgItem(w, IDOK) || GetDlgItem(w, IDYES)) &&
               !GetDlgItem(w, 1022);
    });
}

// The self-updater's window: a dialog with one progress bar (1001).
HWND FindUpdater() {
    return FindTop([](HWND w) {
        HWND bar = GetDlgItem(w, 1001);
        return bar && ClassOf(bar) == PROGRESS_CLASSA;
    });
}

// Both launcher windows visible on one rectangle of the picture's size.
bool LauncherShown(RECT& area) {
    HWND main = FindMain();
    if (!main) return false;
    HWND background = GetWindow(main, GW_OWNER);
    if (!background || !IsWindowVisible(background)) return false;
    RECT b, m;
    GetWindowRect(background, &b);
    GetWindowRect(main, &m);
    if (!EqualRect(&b, &m) || b.right - b.left < 16) return false;
    area = b;
    return true;
}

LRESULT Ask(HWND w, UINT message) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(w, message, 0, 0, SMTO_ABORTIFHUNG, 3000, &result)) return -1;
    return static_cast<LRESULT>(result);
}

// Real input through X: Wine starts the Linux program as it is.
bool ClickAt(HWND control) {
    RECT r;
    if (!control || !GetWindowRect(control, &r)) return false;
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    std::string line = "Z:\\usr\\bin\\xdotool mousemove " + std::to_string(x) + " " +
                       std::to_string(y) + " sleep 0.2 click 1";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return true;
}

bool LogHasLine(const std::string& prefix) {
    HANDLE f = CreateFileA("pellmark-log.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    std::string data;
    char buf[8192];
    DWORD n = 0;
    while (ReadFile(f, buf, sizeof(buf), &n, nullptr) && n > 0) data.append(buf, n);
    CloseHandle(f);
    size_t at = 0;
    while (at < data.size()) {
        if (data.compare(at, prefix.size(), prefix) == 0) return true;
        at = data.find('\n', at);
        if (at == std::string::npos) break;
        ++at;
    }
    return false;
}

bool WriteBmp(const char* path, HDC screen, const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;  // bottom-up, as the file stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) return false;
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(info.bmiHeader);
    fh.bfSize = fh.bfOffBits + stride * h;
    bool ok = false;
    if (FILE* f = std::fopen(path, "wb")) {
        ok = std::fwrite(&fh, sizeof(fh), 1, f) == 1 &&
             std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, f) == 1 &&
             std::fwrite(bits, stride * h, 1, f) == 1;
        ok = std::fclose(f) == 0 && ok;
    }
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
    return ok;
}

// The launcher's windows where shown, and the subject where it still is.
bool Shot(const char* path) {
    // The first shot lets the first paint and the compositor's blend settle; later ones only
    // the last change.
    Settle(g_firstShot ? 1500 : 500);
    g_firstShot = false;
    RECT area = {}, r;
    if (LauncherShown(r)) area = r;
    if (g_subject && IsWindow(g_subject) && IsWindowVisible(g_subject) && GetWindowRect(g_subject, &r))
        UnionRect(&area, &area, &r);
    if (IsRectEmpty(&area)) return false;
    InflateRect(&area, 24, 24);
    RECT screenRect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    IntersectRect(&area, &area, &screenRect);
    HDC screen = GetDC(nullptr);
    const bool ok = WriteBmp(path, screen, area);
    ReleaseDC(nullptr, screen);
    return ok;
}

// One step; 0 done, 1 timed out, 2 failed.
int Step(const std::string& step) {
    const auto colon = step.find(':');
    const std::string verb = step.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : step.substr(colon + 1);
    RECT r;
    if (verb == "main") {
        if (!WaitFor([&] { return LauncherShown(r); })) return 1;
        Say("the launcher's windows are shown");
    } else if (verb == "servers") {
        if (!WaitFor([] {
                HWND main = FindMain();
                return main && Ask(GetDlgItem(main, 1047), LB_GETCOUNT) > 0;
            }))
            return 1;
        Say("the server list is filled");
    } else if (verb == "log") {
        if (!WaitFor([&] { return LogHasLine(arg); })) return 1;
        Say("the update component noted: " + arg);
    } else if (verb == "box") {
        if (!WaitFor([] { return (g_subject = FindBox()) != nullptr; }, true)) return 1;
        Say("a message box says: " + Utf8Text(GetDlgItem(g_subject, 0xFFFF)));
    } else if (verb == "ok") {
        HWND box = g_subject ? g_subject : FindBox();
        HWND button = box ? GetDlgItem(box, IDOK) : nullptr;
        if (!button && box) button = GetDlgItem(box, IDYES);
        if (!ClickAt(button)) return 2;
        if (!WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, true)) return 1;
        Say("pressed the box's button");
    } else if (verb == "click") {
        HWND main = FindMain();
        if (!ClickAt(main ? GetDlgItem(main, std::atoi(arg.c_str())) : nullptr)) return 2;
        Say("pressed control " + arg);
    } else if (verb == "updater") {
        if (!WaitFor([] {
                g_subject = FindUpdater();
                return g_subject && Ask(GetDlgItem(g_subject, 1001), PBM_GETPOS) > 0;
            }))
            return 1;
        Say("the self-updater's window is shown: " + Utf8Text(g_subject));
    } else if (verb == "gone") {
        if (!WaitFor([] { return FindUpdater() == nullptr; })) return 1;
        Say("the self-updater's window is gone");
    } else if (verb == "file") {
        if (!WaitFor([&] { return GetFileAttributesA(arg.c_str()) != INVALID_FILE_ATTRIBUTES; }))
            return 1;
        Say(arg + " is there");
    } else if (verb == "sleep") {
        Settle(std::atoi(arg.c_str()));
    } else if (verb == "shot") {
        if (!Shot(arg.c_str())) return 2;
        Say("shot " + arg);
    } else {
        Say("unknown step " + step);
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    DWORD timeout = 60000;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--timeout") {
        timeout = static_cast<DWORD>(std::atoi(argv[2]));
        first = 3;
    }
    if (first >= argc) return 2;

    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = CreateSolidBrush(RGB(58, 110, 165));
    wc.lpszClassName = "DemoDesktop";
    RegisterClassA(&wc);
    HWND desktop = CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "DemoDesktop", "", WS_POPUP,
                                   0, 0, sw, sh, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(desktop, SW_SHOWNOACTIVATE);
    SetWindowPos(desktop, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Say("ready");

    g_deadline = GetTickCount() + timeout;
    for (int i = first; i < argc; ++i) {
        const int rc = Step(argv[i]);
        if (rc == 1) Say(std::string("stopped at: ") + argv[i]);
        if (rc == 2) Say(std::string("failed at: ") + argv[i]);
        if (rc != 0) return rc;
    }
    return 0;
}
