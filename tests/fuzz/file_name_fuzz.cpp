// The file-name rule against a reference written from Windows' own terms: the name is one path
// component (no separator, no drive or stream colon, not "." or "..", no parent step inside),
// holds only characters a name may hold, fits in a component, and its base name (before the
// first dot, trailing blanks dropped, and a last byte above 0x7F dropped first, as the file
// functions drop a lone lead byte) is no reserved device. The updater's archive check is the
// same rule without blanks.
//
// Input: the name itself.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "loader/core/outside_text.h"
#include "tests/fuzz/fuzz_ref.h"
#include "tovrin/tovrin_update.h"

namespace {

bool RefReservedDevice(const std::string& name) {
    static const std::set<std::string> devices = [] {
        std::set<std::string> d = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
        for (const char* port : {"COM", "LPT"})
            for (int k = 1; k <= 9; ++k) d.insert(port + std::to_string(k));
        return d;
    }();
    // The name as the file functions see it: a last byte above 0x7F may be a lead byte without
    // its partner, which they drop.
    std::string seen = name;
    if (!seen.empty() && static_cast<unsigned char>(seen.back()) > 0x7F) seen.pop_back();
    std::string base;
    for (char c : seen) {
        if (c == '.') break;
        base += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const size_t end = base.find_last_not_of(' ');
    base = end == std::string::npos ? std::string() : base.substr(0, end + 1);
    return devices.count(base) != 0;
}

bool RefSafeName(const std::string& name) {
    if (name.size() < 1 || name.size() > 255) return false;
    bool onlyDots = true;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 32 || c == 127) return false;
        if (std::string("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string::npos) return false;
        if (c == '.' && i + 1 < name.size() && name[i + 1] == '.') return false;
        onlyDots = onlyDots && c == '.';
    }
    return !onlyDots && !RefReservedDevice(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const bool safe = IsSafeFileName(name);
    Check(safe == RefSafeName(name));
    Check(IsSafeArchiveName(name) == (safe && name.find(' ') == std::string::npos));
    return 0;
}
