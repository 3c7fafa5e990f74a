// Stand-in for the program the self-updater starts when it is done: it notes in its own folder
// that it ran, with the command line it got.

#include <windows.h>

#include <string>

#include "tests/peers/record_file_win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH - 1);
    std::string folder = path;
    folder.erase(folder.find_last_of('\\'));
    const std::string note = "ran\r\n" + std::string(GetCommandLineA()) + "\r\n";
    return record::Write(folder + "\\next-ran.txt", note) ? 0 : 1;
}
