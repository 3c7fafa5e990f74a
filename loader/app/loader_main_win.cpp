// Loader.exe: the program's entry.

#include <windows.h>

#include "loader/app/quillmark_app_win.h"

// Runs the launcher to its end and returns its quit code.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmdLine, int) {
    CQuillmarkApp& app = TheApp();
    app.InitInstance(cmdLine);
    return app.ExitCode();
}
