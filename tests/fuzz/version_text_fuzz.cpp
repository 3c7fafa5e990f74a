// The version-text rule against a reference that splits the text at its dots: exactly four
// pieces, each of one to nine bytes between '0' and '9'. An accepted text is one that the parser
// reads back exactly (each part is the decimal value of its piece, no saturation) and that holds
// nothing an INI line could be broken with.
//
// Input: the text itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "loader/core/outside_text.h"
#include "loader/core/version.h"
#include "tests/fuzz/fuzz_ref.h"

namespace {

std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '.') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

bool RefIsVersion(const std::string& text) {
    const std::vector<std::string> pieces = Pieces(text);
    if (pieces.size() != 4) return false;
    for (const std::string& p : pieces) {
        if (p.empty() || p.size() > 9) return false;
        for (unsigned char c : p)
            if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool accepted = IsVersionText(text);
    Check(accepted == RefIsVersion(text));
    if (!accepted) return 0;
    Check(text.size() <= 39 && text.find_first_of("\r\n[]=; \t") == std::string::npos);
    const VersionNumber v = ParseVersion(text);
    const std::vector<std::string> pieces = Pieces(text);
    for (int k = 0; k < 4; ++k) {
        int64_t value = 0;
        for (char c : pieces[k]) value = value * 10 + (c - '0');
        Check(v.part[k] == value);
    }
    return 0;
}
