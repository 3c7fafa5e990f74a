#include "loader/core/patch_plan_win.h"

#include <windows.h>

#include <stdexcept>

#include "loader/core/md5.h"

std::string GetExeDir() {
    char path[MAX_PATH] = {0};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n < MAX_PATH ? n : MAX_PATH);
    const size_t slash = dir.rfind('\\');
    return slash == std::string::npos ? std::string() : dir.substr(0, slash);
}

void DigestFolder(const std::string& folder, FolderDigest& digests) {
    CMD5 md5;
    const bool endsInSlash = !folder.empty() && folder.back() == '\\';
    const std::string prefix = endsInSlash ? folder : folder + "\\";
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((prefix + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    // Every entry is looked at, the first one too: on some file systems it is a real file, not ".".
    do {
        const std::string name = found.cFileName;
        // Folders have size 0 too. A file of 4 GiB or more is not empty whatever its low word holds.
        if (found.nFileSizeLow == 0 && found.nFileSizeHigh == 0) continue;
        if (name == "." || name == "..") continue;
        Md5Digest digest{};
        try {
            md5.DigestFile(prefix + name, digest.data());
        } catch (const std::runtime_error&) {
            continue;  // not in the map: its job, if any, is downloaded
        }
        digests[name] = digest;
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

void PlanPatches(const DigestMap& replyDigests, const DirectPatchMap& directPatches,
                 const PatchChain& chain, CLoaderSettings& settings) {
    FolderDigest folder;
    DigestFolder(GetExeDir() + "\\Patch", folder);
    PlanPatchesWithFolder(folder, replyDigests, directPatches, chain, settings);
}
