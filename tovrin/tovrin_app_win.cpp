// tovrin.exe: the application object and the program's entry.

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include "tovrin/tovrin_dlg_win.h"

class CTovrin1App {
public:
    // Runs the program; false when it ends, as it always does once the dialog is gone.
    bool InitInstance();
    // What the program ends with.
    int m_nExitCode = 0;
};

bool CTovrin1App::InitInstance() {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        MessageBoxA(nullptr, "Windows sockets initialization failed.", ApplicationName().c_str(),
                    MB_OK);
        return false;
    }

    // The dialog is never destroyed: the worker may still use it while the process ends.
    auto* dialog = new CTovrin1Dlg;
    dialog->DoModal();
    m_nExitCode = dialog->ExitCode();
    return false;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    CTovrin1App app;
    app.InitInstance();
    // Ends the worker too, should it still be downloading or unpacking.
    ExitProcess(static_cast<UINT>(app.m_nExitCode));
}
