#include "win/folder_check_win.h"

#include <windows.h>

namespace win {

bool CanWriteFolder(const std::string& folder) {
    std::string base = folder;
    if (!base.empty() && base.back() != '\\') base += '\\';
    // A name no other file has: this process's id, and a counter against a left-over file.
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        const std::string path = base + "~write-check-" + std::to_string(GetCurrentProcessId()) +
                                 "-" + std::to_string(attempt) + ".tmp";
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return false;
        }
        CloseHandle(file);
        // Patches replace files: a folder where files can be made but not removed is no better.
        return DeleteFileA(path.c_str()) != FALSE;
    }
    return false;
}

std::string FolderNotWritableText(const std::string& folder) {
    return "游戏目录无法写入，更新将无法保存。\n" + folder;
}

}  // namespace win
