#pragma once
// Makes a test's folder one that nobody can write, from a test program under Wine. Wine
// works on the Linux file system with the user's rights, and the tests may run as root, whom
// no permission bit stops: as root the folder gets the immutable flag (chattr +i), otherwise
// its write bits are taken away. The wrapper scripts take the flag off again after a crash.

#include <windows.h>

#include <string>

namespace readonly {

// "Z:\\tmp\\x" -> "/tmp/x"; Wine maps drive Z: to the root.
inline std::string UnixPath(const std::string& windowsPath) {
    std::string path =
        windowsPath.size() > 2 && windowsPath[1] == ':' ? windowsPath.substr(2) : windowsPath;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// Starts a shell command on the Linux side. Wine neither waits for a Linux program nor gives its
// exit code: callers wait for the effect.
inline void Shell(const std::string& command) {
    std::string line = "Z:\\bin\\sh -c \"" + command + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

// Whether a new file can be made in the folder right now.
inline bool Writable(const std::string& folder) {
    const std::string probe = folder + "\\probe-of-the-test.tmp";
    HANDLE f = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    CloseHandle(f);
    DeleteFileA(probe.c_str());
    return true;
}

inline bool WaitWritable(const std::string& folder, bool writable) {
    for (int i = 0; i < 250; ++i) {
        if (Writable(folder) == writable) return true;
        Sleep(20);
    }
    return false;
}

// True once the folder cannot be written.
inline bool Lock(const std::string& folder) {
    const std::string path = UnixPath(folder);
    Shell("if [ $(id -u) -eq 0 ]; then chattr +i '" + path + "'; else chmod a-w '" + path +
          "'; fi");
    return WaitWritable(folder, false);
}

// True once the folder can be written again.
inline bool Unlock(const std::string& folder) {
    const std::string path = UnixPath(folder);
    Shell("chattr -i '" + path + "' 2>/dev/null; chmod u+w '" + path + "'");
    return WaitWritable(folder, true);
}

}  // namespace readonly
