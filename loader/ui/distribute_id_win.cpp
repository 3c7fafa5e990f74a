/*
 * Fetches a small file whole through Win32 calls and leaves bytes untouched on every failure.
 */
#include <windows.h>

#include <vector>

#include "loader/ui/distribute_id.h"
#include "win/handle_win.h"

bool ReadDistributeIDBytes(const std::string& path, std::string& bytes) {
    win::Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file.Get(), &high);
    // INVALID_FILE_SIZE can also be the low half of a genuine large size, so GetLastError has to
    // tell the two apart.
    if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    if (high != 0 || size > kMaxDistributeIDSize) return false;
    std::vector<char> buf(size);
    DWORD read = 0;
    if (size > 0 && (!ReadFile(file.Get(), buf.data(), size, &read, nullptr) || read != size))
        return false;
    bytes.assign(buf.begin(), buf.end());
    return true;
}
