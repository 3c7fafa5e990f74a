/*
 * Decides which crash files are sent and in what order, and lays out the fixed parts of their
 * packets; nothing here touches the disk or the socket.
 */
#include "loader/link/crash_upload.h"

#include <cstring>

#include "loader/link/machine_report.h"
#include "loader/link/packet.h"

bool HasCrashExtension(const std::string& name, const char* ext) {
    const size_t n = std::strlen(ext);
    if (name.size() < n) return false;  // a name that is only the extension matches too
    for (size_t i = 0; i < n; ++i) {
        // Tails are compared from the front: for "x.log1" and ".log" the last four characters are
        // "log1", and 'l' against '.' already fails.
        char a = name[name.size() - n + i], b = ext[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

std::vector<std::string> OrderCrashFiles(const std::vector<std::string>& dumps,
                                         const std::vector<std::string>& logs,
                                         const std::vector<std::string>& log1s) {
    std::vector<std::string> list = dumps;
    if (!dumps.empty()) list.insert(list.end(), logs.begin(), logs.end());
    list.insert(list.end(), log1s.begin(), log1s.end());
    return list;
}

void StoreUploadHeader(unsigned char* packet, int32_t length, int32_t part) {
    const int32_t words[4] = {length, PKT_FILE_UPLOAD, 0, part};
    for (int w = 0; w < 4; ++w) {
        const uint32_t v = static_cast<uint32_t>(words[w]);
        // Least significant byte first, the layout Binary_Stream gives its integers: length 1000
        // becomes E8 03 00 00.
        for (int b = 0; b < 4; ++b) packet[4 * w + b] = static_cast<unsigned char>(v >> (8 * b));
    }
}

std::string UploadAdapterList(const std::vector<std::string>& adapterEntries,
                              const std::string& fileName) {
    // Guards the unsigned subtraction below, which would wrap for a longer name. A 20-byte name
    // leaves 956 bytes for entries.
    if (fileName.size() >= UPLOAD_BEGIN_TEXT_MAX) return std::string();
    return JoinWholeEntries(adapterEntries, UPLOAD_BEGIN_TEXT_MAX - fileName.size());
}
