#include "loader/app/quillmark_app_win.h"

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>

#include "loader/core/loader_settings.h"
#include "loader/res/resource.h"
#include "loader/ui/z_background_dlg_win.h"
#include "win/folder_check_win.h"
#include "win/gdiplus_win.h"
#include "win/ole_control_win.h"

// The GDI+ token of the whole process.
ULONG_PTR g_gdiplusToken = 0;

namespace {

CQuillmarkApp theApp;



void ShutdownGdiplus() { GdiplusShutdown(g_gdiplusToken); }

// Right after the application object: GDI+ for the whole process; its shutdown is registered
// now, so it runs after the main routine and before the application object is destroyed.
bool StartGdiplus() {
    win::GdiplusStartupInput input = {1, nullptr, FALSE, FALSE};
    GdiplusStartup(&g_gdiplusToken, &input, nullptr);
    std::atexit(&ShutdownGdiplus);
    return true;
}
const bool g_gdiplusStarted = StartGdiplus();

}  // namespace

CQuillmarkApp& TheApp() { return theApp; }

std::string CQuillmarkApp::AppName() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path);
    const size_t slash = name.find_last_of('\\');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

void CQuillmarkApp::InitModuleDir() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string full(path);
    const size_t slash = full.rfind('\\');
    m_strModuleDir = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
}

void CQuillmarkApp::CheckModuleDirWritable() {
    std::string folder = m_strModuleDir;
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    if (folder.empty() || win::CanWriteFolder(folder)) return;
    // Said once; the launcher goes on, it can still start a current game.
    MessageBoxA(nullptr, win::FolderNotWritableText(folder).c_str(), AppName().c_str(),
                MB_OK | MB_ICONWARNING);
}

bool CQuillmarkApp::InitInstance(const char* cmdLine) {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        char text[256] = {};
        LoadStringA(GetModuleHandleA(nullptr), IDP_SOCKETS_INIT_FAILED, text, sizeof(text));
        MessageBoxA(nullptr, text, AppName().c_str(), MB_OK);
        return false;
    }
    // The browser panes are OLE controls hosted on this thread.
    win::EnableControlContainer();

    InitModuleDir();
    CheckModuleDirWritable();
    CZBackgroundDlg background;
    CLoaderSettings::Instance()->m_strGameArgs = cmdLine ? cmdLine : "";
    background.DoModal();
    // The main loop ends on the quit message; the dialog's loop posts it again for us.
    MSG quit;
    if (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        m_nExitCode = static_cast<int>(quit.wParam);
    return false;
}
