#include "loader/ui/z_background_dlg_win.h"

#include <cstdio>
#include <vector>

#include "loader/app/quillmark_app_win.h"
#include "loader/core/loader_logic_win.h"
#include "loader/res/resource.h"
#include "loader/ui/mask_region.h"
#include "loader/ui/mask_region_win.h"
#include "loader/ui/z_window_dlg_win.h"
#include "win/gdiplus_win.h"

namespace {
const char kFixedPicture[] = "Loader\\beijing.png";
const char kFixedMask[] = "Loader\\beijing.bmp";

// Where the framework puts a dialog without an owner: centred on its monitor's work area.
void CenterOnScreen(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &mi);
    const RECT& wa = mi.rcWork;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    SetWindowPos(window, nullptr, wa.left + (wa.right - wa.left - w) / 2,
                 wa.top + (wa.bottom - wa.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

std::wstring AnsiToWide(const std::string& ansi) {
    std::vector<wchar_t> buffer(1024, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), static_cast<int>(ansi.size() + 1), buffer.data(),
                        1024);
    buffer[1023] = L'\0';
    return std::wstring(buffer.data());
}

void ApplyMaskRegion(HBITMAP mask, HDC dc) {
    HWND window = WindowFromDC(dc);
    BITMAP info = {};
    if (mask && GetObjectA(mask, sizeof(info), &info) == sizeof(info) && info.bmWidth > 0 &&
        info.bmHeight > 0) {
        const int w = info.bmWidth;
        const int h = info.bmHeight;
        // The mask's colours as COLORREFs, top row first.
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        {
            win::MemoryDC memory(dc);
            BITMAPINFO bi = {};
            bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
            bi.bmiHeader.biWidth = w;
            bi.bmiHeader.biHeight = -h;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            bi.bmiHeader.biCompression = BI_RGB;
            if (!GetDIBits(memory.Get(), mask, 0, static_cast<UINT>(h), pixels.data(), &bi,
                           DIB_RGB_COLORS))
                pixels.assign(pixels.size(), 0);
            for (uint32_t& p : pixels) p = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
        // Equal rows as one band: far fewer rectangles for the region to join.
        const std::vector<MaskRect> runs = MergeRowBands(ScanMaskRuns(w, h, pixels));
        HRGN region = CreateMaskRegion(runs);
        if (window && region) {
            // The system owns the region from here on.
            if (!SetWindowRgn(window, region, TRUE)) DeleteObject(region);
        } else if (region) {
            DeleteObject(region);
        }
    }
    if (window) SetForegroundWindow(window);
}

CZBackgroundDlg::CZBackgroundDlg()
    : m_hIcon(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME))) {}

CZBackgroundDlg::~CZBackgroundDlg() {
    CZWindowDlg* main = m_pMainDlg;
    m_pMainDlg = nullptr;
    delete main;
    if (m_hMemDC) {
        SelectObject(m_hMemDC, m_memOld);
        DeleteDC(m_hMemDC);
    }
    if (m_memBitmap) DeleteObject(m_memBitmap);
}

INT_PTR CZBackgroundDlg::DoModal() {
    return win::Dialog::DoModal(GetModuleHandleA(nullptr), IDD_ZBACKGROUND_DIALOG, nullptr);
}

void CZBackgroundDlg::ShowMessage(const std::string& ansiText) {
    MessageBoxA(m_hWnd, ansiText.c_str(), CQuillmarkApp::AppName().c_str(), MB_OK);
}

std::string CZBackgroundDlg::PicturePath() const {
    const std::string dir = TheApp().GetModuleDir();
    if (!m_Config.m_bLoaded) return dir + kFixedPicture;
    return dir + m_Config.GetSkinFolder() + m_Config.GetBackgroundImage();
}

std::string CZBackgroundDlg::MaskPath() const {
    const std::string dir = TheApp().GetModuleDir();
    if (!m_Config.m_bLoaded) return dir + kFixedMask;
    return dir + m_Config.GetSkinFolder() + m_Config.GetMaskImage();
}

int CZBackgroundDlg::OnCreate() {
    if (!m_Config.Load("InterfaceConfig.xml", TheApp().GetModuleDir()))
        ShowMessage("读取InterfaceConfig.xml文件失败!");
    m_pMainDlg = new CZWindowDlg(m_hWnd);
    m_pMainDlg->SetConfig(m_Config);
    m_pMainDlg->Create();
    if (m_pMainDlg->GetSafeHwnd()) ShowWindow(m_pMainDlg->GetSafeHwnd(), SW_SHOW);
    return 0;
}

BOOL CZBackgroundDlg::OnInitDialog() {
    // The dialog layer sees no WM_CREATE: the creation step runs first here.
    if (OnCreate() == -1) {
        End(-1);
        return FALSE;
    }
    SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    const std::string picture = PicturePath();
    win::GpImage* image = nullptr;
    if (GdipLoadImageFromFile(AnsiToWide(picture).c_str(), &image) != 0) {
        char text[1200];
        std::snprintf(text, sizeof(text), "读取文件%s失败!", picture.c_str());
        ShowMessage(text);
    }
    UINT width = 0, height = 0;
    if (image) {
        GdipGetImageWidth(image, &width);
        GdipGetImageHeight(image, &height);
    }

    m_blend.BlendOp = AC_SRC_OVER;
    m_blend.BlendFlags = 0;
    m_blend.SourceConstantAlpha = 255;
    m_blend.AlphaFormat = AC_SRC_ALPHA;

    const LONG exStyle = GetWindowLongA(m_hWnd, GWL_EXSTYLE);
    SetWindowLongA(m_hWnd, GWL_EXSTYLE, exStyle ^ WS_EX_LAYERED);

    HDC windowDC = GetDC(m_hWnd);
    m_hMemDC = CreateCompatibleDC(windowDC);
    m_memBitmap = CreateCompatibleBitmap(windowDC, static_cast<int>(width), static_cast<int>(height));
    m_memOld = SelectObject(m_hMemDC, m_memBitmap);

    RECT rect = {};
    GetWindowRect(m_hWnd, &rect);
    POINT dest = {rect.left, rect.top};

    win::GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(m_hMemDC, &graphics) == 0 && image)
        GdipDrawImageRectI(graphics, image, 0, 0, static_cast<INT>(width), static_cast<INT>(height));

    using UpdateLayeredFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                          BLENDFUNCTION*, DWORD);
    HMODULE user32 = LoadLibraryA("User32.DLL");
    auto update = user32 ? reinterpret_cast<UpdateLayeredFn>(
                               reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindow")))
                         : nullptr;
    if (update) {
        SIZE size = {static_cast<LONG>(width), static_cast<LONG>(height)};
        POINT source = {0, 0};
        update(m_hWnd, windowDC, &dest, &size, m_hMemDC, &source, 0, &m_blend, ULW_ALPHA);
    }
    if (user32) FreeLibrary(user32);
    ReleaseDC(m_hWnd, windowDC);

    const std::string maskPath = MaskPath();
    win::Bitmap mask = win::LoadDibSection(maskPath);
    if (!mask) {
        char text[1200];
        std::snprintf(text, sizeof(text), "读取文件%s失败!", maskPath.c_str());
        ShowMessage(text);
    }
    m_bmpMask.Reset(mask.Release());

    MoveWindow(m_hWnd, rect.left, rect.top, static_cast<int>(width), static_cast<int>(height), TRUE);

    HDC clientDC = GetDC(m_hWnd);
    ApplyMaskRegion(m_bmpMask.Get(), clientDC);
    ReleaseDC(m_hWnd, clientDC);

    if (graphics) GdipDeleteGraphics(graphics);
    if (image) GdipDisposeImage(image);
    // As the framework does for a dialog without owner; the move brings the main window along.
    CenterOnScreen(m_hWnd);
    return TRUE;
}

LRESULT CZBackgroundDlg::OnNcHitTest(LPARAM point) {
    const LRESULT hit = DefWindowProcA(m_hWnd, WM_NCHITTEST, 0, point);
    return hit == HTCLIENT ? HTCAPTION : hit;
}

void CZBackgroundDlg::OnMove() {
    if (!m_pMainDlg || !m_pMainDlg->GetSafeHwnd()) return;
    RECT r = {};
    GetWindowRect(m_hWnd, &r);
    MoveWindow(m_pMainDlg->GetSafeHwnd(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void CZBackgroundDlg::OnDestroy() {
    // Cleared first: the link thread's messages, dispatched while the controller waits for it
    // to end, must not reach a controller that is being destroyed.
    CZWindowDlg* main = m_pMainDlg;
    m_pMainDlg = nullptr;
    delete main;
}

void CZBackgroundDlg::OnPaint() {
    win::PaintDC paint(m_hWnd);
    if (!IsIconic(m_hWnd)) return;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &ps);
}

bool CZBackgroundDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<LRESULT>(m_hIcon);
        return true;
    case WM_NCHITTEST:
        result = OnNcHitTest(lParam);
        return true;
    case WM_MOVE:
        OnMove();
        return false;
    case WM_WINDOWPOSCHANGED:
        // Wine stacks a picture window that becomes visible above the windows it owns; show the
        // main window again so that it lies above, as Windows keeps it.
        if ((reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW) && m_pMainDlg) {
            HWND main = m_pMainDlg->GetSafeHwnd();
            if (main && IsWindowVisible(main)) {
                ShowWindow(main, SW_HIDE);
                ShowWindow(main, SW_SHOWNA);
            }
        }
        return false;
    case WM_SIZE:
        // Windows hides and shows the owned main window with a minimised and restored owner;
        // Wine leaves it on screen, so the window says so itself.
        if (wParam == SIZE_MINIMIZED) ShowOwnedPopups(m_hWnd, FALSE);
        else if (wParam == SIZE_RESTORED) ShowOwnedPopups(m_hWnd, TRUE);
        return false;
    case WM_DESTROY:
        OnDestroy();
        return false;
    }
    if (m_pMainDlg) {
        bool handled = false;
        result = ForwardLoaderMessage(m_pMainDlg->m_Logic, message, wParam, handled);
        if (handled) return true;
    }
    return false;
}
