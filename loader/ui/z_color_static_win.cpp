/*
 * Draws text labels and bitmap progress bars that paint no background of their own, so a visible
 * change is asked for through RedrawInParent, which invalidates the parent's area beneath the
 * control. On a paint message the stored text, colour and font are set in a saved device context,
 * which is restored after the drawing. A label's font is made from a description by way of
 * CreateTextFont, which turns smoothing off and applies the stored weight. The progress bar takes
 * over painting only and reuses the label's font choice, text flags and handling of other
 * messages.
 */
#include "loader/ui/z_color_static_win.h"

#include <cstring>

#include "loader/core/loader_settings.h"
#include "loader/ui/load_error.h"
#include "loader/ui/progress_percent.h"

LOGFONTA FaceFontDescription(const std::string& face, uint32_t points) {
    LOGFONTA lf = {};
    // At most 31 bytes are copied, and lf starts zeroed, so a face that is cut short still ends in
    // a zero.
    const size_t n = face.size() < LF_FACESIZE - 1 ? face.size() : LF_FACESIZE - 1;
    std::memcpy(lf.lfFaceName, face.data(), n);
    // A negative height asks for the character height rather than the cell height: 9 points at 96
    // pixels per inch give -12.
    lf.lfHeight = -MulDiv(static_cast<int>(points), win::DisplayLogPixelsY(), 72);
    return lf;
}

win::Font CreateWeightedFont(LOGFONTA description, bool bold) {
    description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    return win::Font(CreateFontIndirectA(&description));
}

void CZColorStatic::SetText(const std::string& utf8, bool redraw) {
    m_strText = CLoaderSettings::Instance()->Utf8ToWide(utf8);
    if (redraw) RedrawInParent();
}

void CZColorStatic::SetBold(BOOL bold) {
    // Stored before the font is built, because CreateTextFont takes the weight from this field.
    m_bBold = bold;
    LOGFONTA lf = {};
    HFONT current = reinterpret_cast<HFONT>(SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    // Without a window font, or when the query fails, the description is all zeros and GDI picks
    // its default face and height.
    if (!current || GetObjectA(current, sizeof(lf), &lf) != sizeof(lf)) lf = LOGFONTA{};
    CreateTextFont(lf, false);
}

void CZColorStatic::SetTextFont(const std::string& face, uint32_t points) {
    CreateTextFont(FaceFontDescription(face, points), true);
}

namespace {
// The text lands on whatever the parent painted, on the main window its transparent colour key:
// smoothed glyph edges would be blends of the key, shown as a pink fringe. Whole pixels only.
LOGFONTA Unsmoothed(LOGFONTA description) {
    description.lfQuality = NONANTIALIASED_QUALITY;
    return description;
}
}  // namespace

void CZColorStatic::CreateTextFont(const LOGFONTA& description, bool redraw) {
    m_font.Reset();
    // When creation fails, m_font stays empty and SelectTextFont falls back to the context's font.
    m_font = CreateWeightedFont(Unsmoothed(description), m_bBold != FALSE);
    if (redraw) RedrawInParent();
}

win::Font CZColorStatic::SelectTextFont(HDC dc) const {
    if (m_font) {
        SelectObject(dc, m_font.Get());
        return win::Font();
    }
    // No font of its own: the context's current one, without smoothing all the same.
    LOGFONTA lf = {};
    HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
    if (!current || GetObjectA(current, sizeof(lf), &lf) != sizeof(lf)) return win::Font();
    lf = Unsmoothed(lf);
    win::Font font(CreateFontIndirectA(&lf));
    // The caller owns the copy and must keep it while it is selected, since a font still in use by
    // a context cannot be deleted properly.
    if (font) SelectObject(dc, font.Get());
    return font;
}

void CZColorStatic::RedrawInParent() {
    HWND parent = GetParent(m_hWnd);
    if (!parent) return;
    RECT self, outer, client;
    GetWindowRect(m_hWnd, &self);
    GetWindowRect(parent, &outer);
    GetClientRect(m_hWnd, &client);
    RECT area;
    // The offsets are taken from the parent's window corner while InvalidateRect expects client
    // coordinates; the two agree for a parent without border or caption. A label at screen (130,
    // 90) in a parent at (100, 50) gives left 30 and top 40.
    area.left = self.left - outer.left;
    area.top = self.top - outer.top;
    area.right = area.left + (client.right - client.left);
    area.bottom = area.top + (client.bottom - client.top);
    InvalidateRect(parent, &area, TRUE);
}

UINT CZColorStatic::TextFlags() const {
    const LONG style = GetWindowLongA(m_hWnd, GWL_STYLE);
    UINT flags = DT_LEFT;
    if (style & SS_CENTER)
        flags = DT_CENTER;
    else if (style & SS_RIGHT)
        flags = DT_RIGHT;
    // DT_VCENTER has an effect only together with DT_SINGLELINE, so centring vertically excludes
    // word wrap.
    if (style & SS_CENTERIMAGE)
        flags |= DT_SINGLELINE | DT_VCENTER;
    else
        flags |= DT_WORDBREAK;
    return flags;
}

LRESULT CZColorStatic::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return Default(message, wParam, lParam);
    win::PaintDC paint(m_hWnd);
    HDC dc = paint.Get();
    if (!dc) return 0;
    const int saved = SaveDC(dc);
    SetTextColor(dc, m_crText);
    SetBkMode(dc, TRANSPARENT);
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    const win::Font fallback = SelectTextFont(dc);
    DrawTextW(dc, m_strText.c_str(), static_cast<int>(m_strText.size()), &rc, TextFlags());
    RestoreDC(dc, saved);  // before the fallback font goes
    return 0;
}

void CZProgress::SetPos(int32_t pos) {
    m_nPos = pos;
    m_bDirty = true;
    RedrawInParent();
}

uint32_t CZProgress::GetPercent() {
    // Before the first SetPos this is the initial 0. New values in m_nUpper or m_nLower do not
    // mark the percentage stale; they count from the next SetPos.
    if (!m_bDirty) return m_nPercent;
    m_nPercent = ComputePercent(m_nPos, m_nUpper, m_nLower);
    m_bDirty = false;
    return m_nPercent;
}

bool CZProgress::LoadBarImage(const std::string& path, std::string& errors) {
    // Loaded into a local first, so a failed load leaves the former bar image in place.
    win::Bitmap bmp = win::LoadDibSection(path);
    if (!bmp) {
        AppendLoadError(errors, path);
        return false;
    }
    m_bmpBar = std::move(bmp);
    return true;
}

void CZProgress::PaintBar() {
    win::PaintDC paint(m_hWnd);
    HDC dc = paint.Get();
    if (!dc) return;
    SetBkMode(dc, TRANSPARENT);
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    const uint32_t block = BarBlockWidth(width, GetPercent());
    if (m_bmpBar && block > 0) {
        win::MemoryDC mem(dc);
        if (mem) {
            mem.Select(m_bmpBar.Get());
            // The left part of the image is copied unscaled, so progress uncovers the picture
            // instead of stretching it.
            BitBlt(dc, 1, 1, static_cast<int>(block), height, mem.Get(), 0, 0, SRCCOPY);
        }
    }
    win::Brush black(CreateSolidBrush(RGB(0, 0, 0)));
    // Drawn after the image, whose copy starts at row 1 and is as tall as the client area, so it
    // can reach the bottom edge that the frame has to cover.
    FrameRect(dc, &rc, black.Get());
    if (m_bShowText) {
        const int saved = SaveDC(dc);
        SetTextColor(dc, m_crText);
        const win::Font fallback = SelectTextFont(dc);
        RECT text = rc;
        // Keeps the text off the frame: a client area of 200 by 20 leaves 196 by 16.
        InflateRect(&text, -2, -2);
        DrawTextW(dc, m_strText.c_str(), static_cast<int>(m_strText.size()), &text, TextFlags());
        RestoreDC(dc, saved);
    }
}

LRESULT CZProgress::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return CZColorStatic::OnMessage(message, wParam, lParam);
    PaintBar();
    return 0;
}
