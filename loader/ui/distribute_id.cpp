#include "loader/ui/distribute_id.h"

#ifndef _WIN32
#include <fstream>
#include <vector>
#endif

bool InsertDistributeID(std::string& url, const std::string& id) {
    static const char kKey[] = "utm_medium=";
    const std::string::size_type at = url.find(kKey);
    if (at == std::string::npos) return false;
    url.insert(at + sizeof(kKey) - 1, id);
    return true;
}

#ifndef _WIN32
// The host build (tests, fuzzing) reads the file with the standard library; the launcher's own
// reader is in distribute_id_win.cpp.
bool ReadDistributeIDFile(const std::string& path, std::string& id) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > static_cast<std::streamoff>(kMaxDistributeIDSize)) return false;
    in.seekg(0, std::ios::beg);
    std::vector<char> buf(static_cast<size_t>(size));
    if (size > 0 && !in.read(buf.data(), size)) return false;
    std::string text(buf.begin(), buf.end());
    id = text.substr(0, text.find('\0'));
    return true;
}
#endif
