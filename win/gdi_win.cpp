/*
 * Undoes selections and saved state before a device context is deleted or handed back, and loads
 * bitmaps and the display's resolution.
 */
#include "win/gdi_win.h"

namespace win {

MemoryDC::~MemoryDC() {
    if (!m_dc) return;
    // A bitmap still selected into a DC cannot be deleted by its owner.
    if (m_old) SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
}

void MemoryDC::Select(HGDIOBJ object) {
    if (!m_dc || !object) return;
    HGDIOBJ old = SelectObject(m_dc, object);
    // Only the first replaced object is kept: it is the DC's original.
    if (!m_old) m_old = old;
}

PaintDC::PaintDC(HWND window) : m_window(window), m_dc(BeginPaint(window, &m_ps)) {
    if (m_dc) m_saved = SaveDC(m_dc);
}

PaintDC::~PaintDC() {
    if (m_dc && m_saved) RestoreDC(m_dc, m_saved);
    EndPaint(m_window, &m_ps);
}

Bitmap LoadDibSection(const std::string& path) {
    return Bitmap(static_cast<HBITMAP>(
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
}

int DisplayLogPixelsY() {
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!dc) return 0;
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
    return dpi;
}

}  // namespace win
