#pragma once
// Text labels that draw coloured text straight onto the parent's background, and bitmap progress
// bars built on them.

#include <windows.h>

#include <cstdint>
#include <string>

#include "win/gdi_win.h"
#include "win/window_win.h"

// A font description with the face (at most 31 characters) and a height of `points` on the display.
LOGFONTA FaceFontDescription(const std::string& face, uint32_t points);
// The description with weight 700 when bold, else 400; empty when it cannot be created.
win::Font CreateWeightedFont(LOGFONTA description, bool bold);

class CZColorStatic : public win::Window {
public:
    CZColorStatic() : m_crText(GetSysColor(COLOR_BTNTEXT)) {}

    // UTF-8 text, converted to UTF-16 as the settings object converts.
    void SetText(const std::string& utf8, bool redraw);
    // Rebuilds m_font from the control's window font with the new weight; no redraw.
    void SetBold(BOOL bold);
    void SetTextFont(const std::string& face, uint32_t points);
    void CreateTextFont(const LOGFONTA& description, bool redraw);
    // The parent erases and repaints the area under the control (the label paints no background).
    void RedrawInParent();

    COLORREF m_crText;
    BOOL m_bBold = FALSE;
    win::Font m_font;
    std::wstring m_strText;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // DrawText flags from the window style: alignment, and single centred line or word wrap.
    UINT TextFlags() const;
    // Selects m_font, or else an unsmoothed copy of the context's current font, which is returned
    // to be kept until the context lets go of it.
    win::Font SelectTextFont(HDC dc) const;
};

class CZProgress : public CZColorStatic {
public:
    void SetPos(int32_t pos);
    // The percentage to draw, worked out again only after SetPos.
    uint32_t GetPercent();
    // The bar image; a file that fails adds its line to errors.
    bool LoadBarImage(const std::string& path, std::string& errors);

    int32_t m_nPos = 0;
    int32_t m_nUpper = 100;
    int32_t m_nLower = 0;
    uint32_t m_nPercent = 0;
    bool m_bDirty = false;
    bool m_bShowText = false;
    win::Bitmap m_bmpBar;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PaintBar();
};
