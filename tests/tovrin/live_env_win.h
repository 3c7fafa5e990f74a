#pragma once
// What the live tests get from with-ftp.sh, and small file helpers.

#include <windows.h>

#include <cstdlib>
#include <string>

namespace live {

inline std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

inline int FtpPort() { return std::atoi(Env("TOVRIN_FTP_PORT").c_str()); }

inline bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string ReadFile(const std::string& path) {
    std::string data;
    // Sharing delete as well: the next program's note is still held by its rename when it appears.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return data;
    char buffer[65536];
    DWORD n = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &n, nullptr) && n > 0) data.append(buffer, n);
    CloseHandle(file);
    return data;
}

inline bool WriteFile(const std::string& path, const std::string& data) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    const BOOL ok = ::WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
    CloseHandle(file);
    return ok && n == data.size();
}

// A fresh folder under the run's work folder.
inline std::string NewFolder(const std::string& name) {
    const std::string folder = Env("TOVRIN_WORK") + "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

}  // namespace live
