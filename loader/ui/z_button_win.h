#pragma once
// Push buttons drawn entirely from skin bitmaps. They keep the standard button's click processing
// (BN_CLICKED reaches the parent) and replace only its drawing.

#include <windows.h>

#include <cstdint>
#include <string>

#include "win/gdi_win.h"
#include "win/window_win.h"

class CZButton : public win::Window {
public:
    // Loads the three images as a set: all are kept (m_nImageCount 3) or none. Every file that
    // fails adds its line to errors.
    bool LoadImages(const std::string& normal, const std::string& hover,
                    const std::string& pressed, std::string& errors);
    // Draws the current look unscaled from the top-left corner.
    void OnPaint();

    bool m_bHover = false;
    bool m_bPressed = false;
    win::Bitmap m_bmpNormal;
    win::Bitmap m_bmpHover;
    win::Bitmap m_bmpPressed;
    int32_t m_nImageCount = 0;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Copies the client-sized block of image to the button; nothing when there is no image.
    void PaintImage(HBITMAP image);
};

class CZStartButton : public CZButton {
public:
    // Ready normal, ready hover, ready pressed, not-ready normal, not-ready hover, not-ready
    // pressed, busy: all seven kept (m_nImageCount 7) or none.
    bool LoadImages(const std::string& readyNormal, const std::string& readyHover,
                    const std::string& readyPressed, const std::string& notReadyNormal,
                    const std::string& notReadyHover, const std::string& notReadyPressed,
                    const std::string& busy, std::string& errors);
    void OnPaint();

    bool m_bReady = false;
    bool m_bBusy = false;
    win::Bitmap m_bmpNotReadyNormal;
    win::Bitmap m_bmpNotReadyHover;
    win::Bitmap m_bmpNotReadyPressed;
    win::Bitmap m_bmpBusy;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CZWebLinkButton : public CZButton {
public:
    void SetURL(const std::string& url) { m_strURL = url; }

    std::string m_strURL;
};
