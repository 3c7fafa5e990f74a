/*
 * Turns the bytes of DistributeID.dat into text spliced into an address, and reads those bytes on
 * hosts other than Windows.
 */
#include "loader/ui/distribute_id.h"

#include "loader/ui/web_address.h"

#ifndef _WIN32
#include <fstream>
#include <vector>
#endif

std::string DistributeIDFromBytes(const std::string& bytes) {
    // Without a zero byte, find gives npos and substr takes the whole string.
    return bytes.substr(0, bytes.find('\0'));
}

bool InsertDistributeID(std::string& url, const std::string& id) {
    static const char kKey[] = "utm_medium=";
    const std::string::size_type at = url.find(kKey);
    if (at == std::string::npos) return false;
    // sizeof counts the terminating zero, so the minus 1 puts the identifier right after the '='
    // and moves any text already there behind it.
    url.insert(at + sizeof(kKey) - 1, PercentEncode(id));
    return true;
}

#ifndef _WIN32
// The host build (tests, fuzzing) fetches the bytes with the standard library; the launcher's
// own fetch is in distribute_id_win.cpp.
bool ReadDistributeIDBytes(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > static_cast<std::streamoff>(kMaxDistributeIDSize)) return false;
    in.seekg(0, std::ios::beg);
    std::vector<char> buf(static_cast<size_t>(size));
    // An empty file skips the read and succeeds with empty bytes.
    if (size > 0 && !in.read(buf.data(), size)) return false;
    bytes.assign(buf.begin(), buf.end());
    return true;
}
#endif
