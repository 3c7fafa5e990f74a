#include "loader/ui/z_button_win.h"

#include <windowsx.h>

#include <vector>

#include "loader/ui/button_look.h"
#include "loader/ui/load_error.h"

namespace {

// Loads every file of a set; keeps them only when all loaded.
bool LoadImageSet(const std::vector<std::pair<const std::string*, win::Bitmap*>>& set,
                  std::string& errors) {
    std::vector<win::Bitmap> loaded;
    bool all = true;
    for (const auto& item : set) {
        win::Bitmap bmp = win::LoadDibSection(*item.first);
        if (!bmp) {
            AppendLoadError(errors, *item.first);
            all = false;
        }
        loaded.push_back(std::move(bmp));
    }
    if (!all) return false;  // the loaded ones are released with `loaded`
    for (size_t i = 0; i < set.size(); ++i) *set[i].second = std::move(loaded[i]);
    return true;
}

}  // namespace

bool CZButton::LoadImages(const std::string& normal, const std::string& hover,
                          const std::string& pressed, std::string& errors) {
    if (!LoadImageSet({{&normal, &m_bmpNormal}, {&hover, &m_bmpHover}, {&pressed, &m_bmpPressed}},
                      errors))
        return false;
    m_nImageCount = 3;
    return true;
}

void CZButton::PaintImage(HBITMAP image) {
    win::PaintDC paint(m_hWnd);
    if (!paint.Get() || !image) return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    win::MemoryDC mem(paint.Get());
    if (!mem) return;
    mem.Select(image);
    BitBlt(paint.Get(), 0, 0, rc.right - rc.left, rc.bottom - rc.top, mem.Get(), 0, 0, SRCCOPY);
}

void CZButton::OnPaint() {
    HBITMAP image = nullptr;
    switch (ChooseButtonImage(m_bHover, m_bPressed, m_nImageCount)) {
        case ButtonImage::Normal: image = m_bmpNormal.Get(); break;
        case ButtonImage::Hover: image = m_bmpHover.Get(); break;
        case ButtonImage::Pressed: image = m_bmpPressed.Get(); break;
        case ButtonImage::None: break;
    }
    PaintImage(image);
}

LRESULT CZButton::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_LBUTTONDOWN:
            m_bPressed = true;
            InvalidateRect(m_hWnd, nullptr, TRUE);
            return Default(message, wParam, lParam);  // captures the mouse
        case WM_LBUTTONUP:
            m_bPressed = false;
            InvalidateRect(m_hWnd, nullptr, TRUE);
            return Default(message, wParam, lParam);  // sends BN_CLICKED on a completed click
        case WM_MOUSEMOVE: {
            // With the capture held after a button-down, moves over other windows arrive too:
            // only the window under the cursor counts as hovered.
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(m_hWnd, &pt);
            if (WindowFromPoint(pt) == m_hWnd) {
                TRACKMOUSEEVENT tme = {};
                tme.cbSize = sizeof(tme);
                tme.dwFlags = TME_LEAVE;
                tme.hwndTrack = m_hWnd;
                tme.dwHoverTime = HOVER_DEFAULT;
                TrackMouseEvent(&tme);
                m_bHover = true;
            }
            InvalidateRect(m_hWnd, nullptr, TRUE);
            return Default(message, wParam, lParam);
        }
        case WM_MOUSELEAVE:
            m_bHover = false;
            InvalidateRect(m_hWnd, nullptr, TRUE);
            return 0;
        case WM_ERASEBKGND:
            return TRUE;  // the paint covers the button
        case WM_SETFOCUS:
            return 0;  // never a focus look
        case WM_ENABLE:
        case WM_SETTEXT:
        case BM_SETSTATE: {
            // The standard button draws its own face here, outside WM_PAINT (the space key and a
            // lost capture come through BM_SETSTATE). With redrawing off it draws nothing, so that
            // only the skin's look is ever seen (a look without an image leaves what was there);
            // the skin is then drawn afresh.
            const bool shown = (GetWindowLongPtrA(m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
            if (shown) Default(WM_SETREDRAW, FALSE, 0);
            const LRESULT result = Default(message, wParam, lParam);
            if (shown) Default(WM_SETREDRAW, TRUE, 0);
            InvalidateRect(m_hWnd, nullptr, FALSE);
            return result;
        }
        default:
            return Default(message, wParam, lParam);
    }
}

bool CZStartButton::LoadImages(const std::string& readyNormal, const std::string& readyHover,
                               const std::string& readyPressed, const std::string& notReadyNormal,
                               const std::string& notReadyHover,
                               const std::string& notReadyPressed, const std::string& busy,
                               std::string& errors) {
    if (!LoadImageSet({{&readyNormal, &m_bmpNormal},
                       {&readyHover, &m_bmpHover},
                       {&readyPressed, &m_bmpPressed},
                       {&notReadyNormal, &m_bmpNotReadyNormal},
                       {&notReadyHover, &m_bmpNotReadyHover},
                       {&notReadyPressed, &m_bmpNotReadyPressed},
                       {&busy, &m_bmpBusy}},
                      errors))
        return false;
    m_nImageCount = 7;
    return true;
}

void CZStartButton::OnPaint() {
    HBITMAP image = nullptr;
    switch (ChooseStartButtonImage(m_bHover, m_bPressed, m_bReady, m_bBusy, m_nImageCount)) {
        case StartButtonImage::ReadyNormal: image = m_bmpNormal.Get(); break;
        case StartButtonImage::ReadyHover: image = m_bmpHover.Get(); break;
        case StartButtonImage::ReadyPressed: image = m_bmpPressed.Get(); break;
        case StartButtonImage::NotReadyNormal: image = m_bmpNotReadyNormal.Get(); break;
        case StartButtonImage::NotReadyHover: image = m_bmpNotReadyHover.Get(); break;
        case StartButtonImage::NotReadyPressed: image = m_bmpNotReadyPressed.Get(); break;
        case StartButtonImage::Busy: image = m_bmpBusy.Get(); break;
        case StartButtonImage::None: break;
    }
    PaintImage(image);
}

LRESULT CZStartButton::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        OnPaint();
        return 0;
    }
    return CZButton::OnMessage(message, wParam, lParam);
}
