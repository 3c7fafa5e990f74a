// The records our stand-ins leave for the tests, and the tests' reads of them.
//
// A stand-in writes its record under a temporary name beside it and renames it into place, so
// that a test polling for it finds nothing or all of it. The rename keeps its own handle on the
// file, opened for delete, a moment after the name appears; a reader that does not share delete
// is refused in that moment and would take the record for empty. So every reader here shares
// read, write and delete, and a wait lasts until the record can be read, not until it exists.
// A log that grows step by step is no record: its reader waits for the line it needs.
//
// RECORD_HOLD_MS (environment, inherited by the stand-ins a test starts) widens that moment: the
// stand-in holds the renamed record open for delete that long, to show a reader's fault at will.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

namespace record {

inline bool Write(const std::string& path, const std::string& data) {
    const std::string partial = path + ".part";
    HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(file);
    if (!wrote || written != data.size()) {
        DeleteFileA(partial.c_str());
        return false;
    }
    const char* hold = std::getenv("RECORD_HOLD_MS");
    HANDLE held = INVALID_HANDLE_VALUE;
    if (hold && *hold)  // as the rename's own handle is opened
        held = CreateFileA(partial.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool moved = MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (held != INVALID_HANDLE_VALUE) {
        Sleep(static_cast<DWORD>(std::atoi(hold)));
        CloseHandle(held);
    }
    return moved;
}

// False when the file cannot be opened (absent, or held without the sharing a reader needs).
inline bool Read(const std::string& path, std::string* data) {
    data->clear();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &n, nullptr) && n > 0) data->append(buffer, n);
    CloseHandle(file);
    return true;
}

inline std::string Read(const std::string& path) {
    std::string data;
    Read(path, &data);
    return data;
}

// The whole record once it has been renamed into place and can be read, within `ms`.
inline bool Wait(const std::string& path, DWORD ms, std::string* data = nullptr) {
    std::string text;
    for (const DWORD start = GetTickCount();; Sleep(20)) {
        if (Read(path, &text)) break;
        if (GetTickCount() - start > ms) return false;
    }
    if (data) *data = text;
    return true;
}

}  // namespace record
