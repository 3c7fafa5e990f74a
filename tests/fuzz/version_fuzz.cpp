// Version texts against a plain reference: each part is what strtoll reads from the text between
// the dots (the fourth part runs to the end), saturated to int32; "older" is the order of the
// four parts as a tuple. Three texts per input also check that the order is a strict order.
//
// Input: two texts, each a length byte and its bytes, then the third text, the rest.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>

#include "loader/core/version.h"
#include "tests/fuzz/fuzz_ref.h"

namespace {

int32_t RefPart(const std::string& piece) {
    // strtoll stops at a zero byte; so does a part, which reads only up to its digits.
    const std::string text = piece.substr(0, piece.find('\0'));
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

VersionNumber RefParse(const std::string& text) {
    VersionNumber v{{0, 0, 0, 0}};
    std::string rest = text;
    for (int k = 0; k < 4; ++k) {
        const size_t dot = k < 3 ? rest.find('.') : std::string::npos;
        v.part[k] = RefPart(rest.substr(0, dot));
        if (dot == std::string::npos) break;
        rest = rest.substr(dot + 1);
    }
    return v;
}

auto Tuple(const VersionNumber& v) { return std::make_tuple(v.part[0], v.part[1], v.part[2], v.part[3]); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputCursor in{data, size};
    const std::string a = in.Bytes(in.Byte());
    const std::string b = in.Bytes(in.Byte());
    const std::string c = in.Bytes(in.size);
    const VersionNumber va = ParseVersion(a), vb = ParseVersion(b), vc = ParseVersion(c);
    for (const auto& [text, parsed] : {std::make_pair(a, va), std::make_pair(b, vb), std::make_pair(c, vc)})
        Check(Tuple(parsed) == Tuple(RefParse(text)));
    Check(VersionLess(va, vb) == (Tuple(va) < Tuple(vb)));
    Check(!VersionLess(va, va));
    Check(!(VersionLess(va, vb) && VersionLess(vb, va)));
    if (VersionLess(va, vb) && VersionLess(vb, vc)) Check(VersionLess(va, vc));
    return 0;
}
