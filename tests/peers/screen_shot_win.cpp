// The demo's camera: lays an opaque window of a desktop colour over the whole screen (Xvfb's root
// is black), waits until the launcher's skinned windows are shown with their controls placed,
// and writes what the screen shows around them as a 24-bit BMP.
//   screen_shot.exe <out.bmp> [timeout ms]   exit 0: written; 1: not shown in time; 2: not written

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

BOOL CALLBACK FindMainProc(HWND w, LPARAM p) {
    char cls[32] = {};
    GetClassNameA(w, cls, sizeof(cls));
    if (std::string(cls) == "#32770" && GetDlgItem(w, 1022) && GetDlgItem(w, 1047) && IsWindowVisible(w)) {
        *reinterpret_cast<HWND*>(p) = w;
        return FALSE;
    }
    return TRUE;
}

HWND FindMain() {
    HWND main = nullptr;
    EnumWindows(&FindMainProc, reinterpret_cast<LPARAM>(&main));
    return main;
}

// Shown: both windows visible on one rectangle of the picture's size.
bool Shown(HWND main, RECT& area) {
    HWND background = GetWindow(main, GW_OWNER);
    if (!background || !IsWindowVisible(background)) return false;
    RECT b, m;
    GetWindowRect(background, &b);
    GetWindowRect(main, &m);
    if (!EqualRect(&b, &m) || b.right - b.left < 16) return false;
    area = b;
    return true;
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const DWORD timeout = argc > 2 ? static_cast<DWORD>(std::atoi(argv[2])) : 60000;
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
    std::printf("ready\n");
    std::fflush(stdout);

    const DWORD start = GetTickCount();
    RECT area = {};
    bool shown = false;
    while (GetTickCount() - start < timeout) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        HWND main = FindMain();
        if (main && Shown(main, area)) {
            shown = true;
            break;
        }
        Sleep(50);
    }
    if (!shown) return 1;
    // Let the first paint and the compositor's blend settle.
    for (int i = 0; i < 30; ++i) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(50);
    }
    InflateRect(&area, 24, 24);
    RECT screenRect = {0, 0, sw, sh};
    IntersectRect(&area, &area, &screenRect);
    HDC screen = GetDC(nullptr);
    const bool ok = WriteBmp(argv[1], screen, area);
    ReleaseDC(nullptr, screen);
    return ok ? 0 : 2;
}
