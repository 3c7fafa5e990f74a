// The distribution identifier: the bytes of DistributeID.dat up to the first zero byte, put
// percent-encoded into the address right after its first "utm_medium=", against a plain reference.
//
// Input: the address (a length byte and its bytes), then the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "loader/ui/distribute_id.h"
#include "tests/fuzz/fuzz_ref.h"

namespace {

// Letters, digits and "-._~" as they are; every other byte as %HH.
std::string RefEncode(const std::string& id) {
    std::string out;
    for (unsigned char b : id) {
        const bool plain = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') ||
                           (b >= 'A' && b <= 'Z') || (b && std::strchr("-._~", b));
        if (plain) {
            out += static_cast<char>(b);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputCursor in{data, size};
    const std::string url = in.Bytes(in.Byte());
    const std::string bytes = in.Bytes(in.size);

    const std::string id = DistributeIDFromBytes(bytes);
    size_t zero = 0;
    while (zero < bytes.size() && bytes[zero] != '\0') ++zero;
    Check(id == std::string(bytes.data(), zero));

    std::string changed = url;
    const bool inserted = InsertDistributeID(changed, id);
    const std::string key = "utm_medium=";
    size_t at = std::string::npos;
    for (size_t i = 0; i + key.size() <= url.size(); ++i)
        if (url.compare(i, key.size(), key) == 0) {
            at = i + key.size();
            break;
        }
    Check(inserted == (at != std::string::npos));
    Check(changed == (inserted ? url.substr(0, at) + RefEncode(id) + url.substr(at) : url));
    return 0;
}
