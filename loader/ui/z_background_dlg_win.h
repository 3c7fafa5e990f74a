#pragma once
// The background window: the application's main window. A bare layered popup showing the skin's
// picture with per-pixel alpha, cut to the skin's mask; it owns the main window, keeps it on its
// own rectangle and hands the launcher's messages to the main window's controller.

#include <windows.h>

#include <string>

#include "loader/ui/interface_config.h"
#include "win/gdi_win.h"
#include "win/window_win.h"

class CZWindowDlg;

extern ULONG_PTR g_gdiplusToken;

class CZBackgroundDlg : public win::Dialog {
public:
    CZBackgroundDlg();
    ~CZBackgroundDlg() override;

    // The main loop: runs until the quit message arrives.
    INT_PTR DoModal();

    HICON m_hIcon;
    BLENDFUNCTION m_blend = {};
    HDC m_hMemDC = nullptr;
    CZWindowDlg* m_pMainDlg = nullptr;
    win::Bitmap m_bmpMask;
    CInterfaceConfig m_Config;

protected:
    // Loads the skin and creates the main window; -1 when the window cannot be made.
    int OnCreate();
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    LRESULT OnNcHitTest(LPARAM point);
    void OnMove();
    void OnDestroy();
    void OnPaint();
    // Full paths of the picture and the mask: the skin's names, or the fixed ones.
    std::string PicturePath() const;
    std::string MaskPath() const;
    void ShowMessage(const std::string& ansiText);

    HBITMAP m_memBitmap = nullptr;
    HGDIOBJ m_memOld = nullptr;
};

// ANSI (the system code page) to UTF-16, at most 1023 characters.
std::wstring AnsiToWide(const std::string& ansi);

// Cuts the window of dc to the mask's runs of colours other than its top-left pixel's and brings
// it to the foreground. Without a mask the window keeps no region.
void ApplyMaskRegion(HBITMAP mask, HDC dc);
