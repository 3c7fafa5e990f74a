// Stand-in for the Windows Installer redistributable. In its own folder it writes started.txt
// (its arguments and how it was asked to show itself), waits until a file named release appears
// there (at most a minute), then writes ended.txt and exits. A test that holds release back can
// tell whether the launcher waited for the installer to end.

#include <windows.h>

#include <string>

#include "tests/peers/record_file_win.h"

namespace {

std::string g_folder;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Note(const char* name, const std::string& text) { record::Write(g_folder + "\\" + name, text); }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH - 1);
    g_folder = path;
    g_folder.erase(g_folder.find_last_of('\\'));

    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    GetStartupInfoA(&startup);
    const bool showGiven = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0;
    Note("started.txt", "args=" + std::string(arguments) + "\r\nshow=" +
                            (showGiven ? std::to_string(startup.wShowWindow) : std::string("none")) +
                            "\r\n");

    const std::string release = g_folder + "\\release";
    for (int i = 0; i < 6000 && !Exists(release); ++i) Sleep(10);
    Note("ended.txt", "ended\r\n");
    return 0;
}
