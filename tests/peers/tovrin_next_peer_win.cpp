// Stand-in for the program the self-updater starts when it is done: it notes in its own folder
// that it ran, with the command line it got.

#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH - 1);
    std::string folder = path;
    folder.erase(folder.find_last_of('\\'));
    const std::string note = "ran\r\n" + std::string(GetCommandLineA()) + "\r\n";
    const std::string target = folder + "\\next-ran.txt";
    const std::string partial = target + ".part";
    HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, note.data(), static_cast<DWORD>(note.size()), &written, nullptr);
    CloseHandle(file);
    // Appears whole or not at all for a test that polls for it.
    return MoveFileExA(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
