/*
 * Gives control tests what they need to check real drawing and real clicks. A test typically
 * writes its images into a TempDir, opens a Parent, puts controls on it with CreateChild, drives
 * them with the mouse helpers and then reads pixels or the recorded clicks. Nothing here runs a
 * message loop in the background: windows paint and react only while the calling thread pumps, so
 * the input helpers and the Parent constructor pump before they return. Pixel reads do not pump,
 * so pending painting has to be finished first, for example with PaintNow.
 */
#pragma once
// Support for the control tests: solid-colour bitmaps written by the test, a parent window with a
// solid background that records button clicks, real mouse input and pixel reads.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "win/window_win.h"

namespace uitest {

// A 24-bit bottom-up BMP of one colour.
inline void WriteSolidBmp(const std::string& path, int width, int height, COLORREF colour) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t imageSize = static_cast<uint32_t>(stride * height);
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + imageSize;
    ih.biSize = sizeof(ih);
    ih.biWidth = width;
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biCompression = BI_RGB;
    ih.biSizeImage = imageSize;
    std::vector<unsigned char> row(static_cast<size_t>(stride), 0);
    for (int x = 0; x < width; ++x) {
        // BMP pixels are stored blue first, the reverse of the byte order in a COLORREF.
        row[x * 3 + 0] = GetBValue(colour);
        row[x * 3 + 1] = GetGValue(colour);
        row[x * 3 + 2] = GetRValue(colour);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fh), sizeof(fh));
    out.write(reinterpret_cast<const char*>(&ih), sizeof(ih));
    for (int y = 0; y < height; ++y) out.write(reinterpret_cast<const char*>(row.data()), stride);
}

// A folder of the test's own, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() /
                ("ui_gui_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
    }
    ~TempDir() {
        // The error code overload keeps a file that is still open from throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

private:
    std::filesystem::path m_dir;
};

// Runs the queue (and what Wine's input side delivers meanwhile) for a short while.
inline void Pump(DWORD ms = 60) {
    const DWORD start = GetTickCount();
    // The queue is emptied at least once, even with ms at 0. The unsigned difference stays right
    // when the tick count wraps round.
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

// Runs the queue until the condition holds or the time is up; whether it holds.
template <class Condition>
bool PumpUntil(Condition condition, DWORD ms = 3000) {
    const DWORD start = GetTickCount();
    // The condition is tested again after each pump and before the time check, so a result that
    // arrives in the last round still counts.
    while (!condition()) {
        if (GetTickCount() - start > ms) return false;
        Pump(10);
    }
    return true;
}

// Paints everything pending in the window and its children now.
inline void PaintNow(HWND window) {
    Pump(20);
    // Without RDW_INVALIDATE this paints only areas already marked as invalid, so a control that
    // forgot to invalidate itself keeps its old look and the test can notice.
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

inline COLORREF PixelAt(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

// The client area of a window as drawn, copied once into memory.
class Snapshot {
public:
    explicit Snapshot(HWND window) {
        RECT rc;
        GetClientRect(window, &rc);
        m_w = rc.right;
        m_h = rc.bottom;
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = m_w;
        // With the first row at the top and 32 bits per pixel there is no padding, so At can index
        // with y * m_w + x.
        bi.bmiHeader.biHeight = -m_h;  // top-down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        HDC dc = GetDC(window);
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, m_bitmap);
        BitBlt(mem, 0, 0, m_w, m_h, dc, 0, 0, SRCCOPY);
        // GDI may batch drawing calls; the flush completes the copy before the bits are read
        // directly.
        GdiFlush();
        SelectObject(mem, old);
        DeleteDC(mem);
        ReleaseDC(window, dc);
        // The bits belong to the bitmap and last until the destructor deletes it, which is why
        // copying is disabled.
        m_bits = static_cast<const uint32_t*>(bits);
    }
    ~Snapshot() { DeleteObject(m_bitmap); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    COLORREF At(int x, int y) const {
        // A pixel holds red in bits 16 to 23, while a COLORREF holds it in the low byte:
        // 0x00112233 becomes RGB(0x11, 0x22, 0x33). The coordinates are not checked and must lie
        // inside the client area.
        const uint32_t p = m_bits[y * m_w + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Width() const { return m_w; }
    int Height() const { return m_h; }

private:
    HBITMAP m_bitmap = nullptr;
    const uint32_t* m_bits = nullptr;
    int m_w = 0, m_h = 0;
};

// Real mouse input through the system's input queue.
inline void MoveMouseTo(HWND window, int x, int y) {
    POINT pt = {x, y};
    ClientToScreen(window, &pt);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // Absolute positions run over 65536 steps per screen axis. At a width of 1920, x = 100 gives
    // 3413, which maps back to 99.99 and could land on pixel 99; the added 1 gives 100.02.
    in.mi.dx = MulDiv(pt.x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
    in.mi.dy = MulDiv(pt.y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(in));
    PumpUntil([&] {
        POINT now;
        return GetCursorPos(&now) && now.x == pt.x && now.y == pt.y;
    });
    Pump();
}

inline void MouseButton(bool down) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    // The button acts wherever the cursor is, so MoveMouseTo comes first, and a click takes one
    // call with true and one with false.
    SendInput(1, &in, sizeof(in));
    Pump();
}

// A borderless top-level window painted in one colour; records the BN_CLICKED it receives.
class Parent : public win::Window {
public:
    explicit Parent(COLORREF background, int width = 480, int height = 320)
        : m_background(background) {
        const std::string cls = "uitest.parent." + std::to_string(GetCurrentProcessId());
        Create(cls.c_str(), "", WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, 60, 60, width, height,
               nullptr, nullptr);
        SetForegroundWindow(m_hWnd);
        // Input and pixel reads need the window visible and in front. The wait ends after two
        // seconds either way, and its result is not reported.
        PumpUntil([&] { return GetForegroundWindow() == m_hWnd && IsWindowVisible(m_hWnd); }, 2000);
        Pump(50);
    }

    std::vector<int> m_clicked;  // control ids

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_ERASEBKGND: {
                RECT rc;
                GetClientRect(m_hWnd, &rc);
                HBRUSH brush = CreateSolidBrush(m_background);
                FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
                DeleteObject(brush);
                return TRUE;
            }
            case WM_PAINT: {
                PAINTSTRUCT ps;
                // The empty paint validates the window; without it WM_PAINT would keep coming and
                // the loop in Pump would not run dry.
                BeginPaint(m_hWnd, &ps);
                EndPaint(m_hWnd, &ps);
                return 0;
            }
            case WM_COMMAND:
                if (HIWORD(wParam) == BN_CLICKED) m_clicked.push_back(LOWORD(wParam));
                return 0;
            default:
                return Default(message, wParam, lParam);
        }
    }

private:
    COLORREF m_background;
};

inline HWND CreateChild(HWND parent, const char* cls, DWORD style, int x, int y, int w, int h,
                        int id) {
    // For a child window the menu argument carries the control id, which Parent later finds in the
    // low word of WM_COMMAND.
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), nullptr);
}

}  // namespace uitest
