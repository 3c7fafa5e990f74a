#pragma once
// GDI owners: objects (bitmaps, fonts, brushes) deleted with their owner, a memory DC whose
// selections are undone before it is deleted, and a paint context that saves and restores the
// DC's state around a WM_PAINT.

#include <windows.h>

#include <string>

namespace win {

template <class H>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(H h) : m_h(h) {}
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    GdiObject(GdiObject&& other) noexcept : m_h(other.m_h) { other.m_h = nullptr; }
    GdiObject& operator=(GdiObject&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ~GdiObject() { Reset(); }

    H Get() const { return m_h; }
    explicit operator bool() const { return m_h != nullptr; }
    // Deletes the object held, then holds h.
    void Reset(H h = nullptr) {
        if (m_h && m_h != h) DeleteObject(m_h);
        m_h = h;
    }
    H Release() {
        H h = m_h;
        m_h = nullptr;
        return h;
    }

private:
    H m_h = nullptr;
};

using Bitmap = GdiObject<HBITMAP>;
using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;

// A memory DC compatible with another DC. Select puts the previous object back on destruction.
class MemoryDC {
public:
    explicit MemoryDC(HDC compatibleWith) : m_dc(CreateCompatibleDC(compatibleWith)) {}
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    ~MemoryDC();

    HDC Get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }
    void Select(HGDIOBJ object);

private:
    HDC m_dc;
    HGDIOBJ m_old = nullptr;
};

// BeginPaint/EndPaint with the DC's state saved after BeginPaint and restored before EndPaint.
class PaintDC {
public:
    explicit PaintDC(HWND window);
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    ~PaintDC();

    HDC Get() const { return m_dc; }

private:
    HWND m_window;
    PAINTSTRUCT m_ps = {};
    HDC m_dc;
    int m_saved = 0;
};

// A bitmap file loaded in its own size as a device-independent section; empty on failure.
Bitmap LoadDibSection(const std::string& path);

// Pixels per logical inch vertically of the display; 0 when no display DC can be made.
int DisplayLogPixelsY();

}  // namespace win
