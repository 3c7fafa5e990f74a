// The web-address rule and the percent-encoding, against references of their own: the rule
// written as a split of the address into its parts, the encoding as a decoder that must give the
// bytes back and a check of what each output byte may be.
//
// Input: one byte choosing a start (none, or the beginning of an address, so that the fuzzer
// reaches the authority and the path quickly), then the address's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "loader/ui/web_address.h"
#include "tests/fuzz/fuzz_ref.h"

namespace {

const std::string kDigits = "0123456789";
const std::string kHex = kDigits + "abcdefABCDEF";
const std::string kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kUnreserved = kLetters + kDigits + "-._~";
const std::string kSubDelims = "!$&'()*+,;=";
const std::string kGenDelims = ":/?#[]@";

bool In(char c, const std::string& set) { return set.find(c) != std::string::npos; }
bool AllIn(const std::string& s, const std::string& set) {
    for (char c : s)
        if (!In(c, set)) return false;
    return true;
}

// Every byte an address character, every '%' the start of %HH.
bool AddressCharacters(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            if (i + 2 >= s.size() || !In(s[i + 1], kHex) || !In(s[i + 2], kHex)) return false;
        } else if (!In(s[i], kUnreserved + kSubDelims + kGenDelims)) {
            return false;
        }
    }
    return true;
}

bool Port(const std::string& p) {
    if (p.empty() || p.size() > 5 || !AllIn(p, kDigits)) return false;
    return std::stoul(p) <= 65535;
}

bool RefIsWebAddress(const std::string& address) {
    std::string lower = address.substr(0, 8);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    std::string rest;
    if (lower.compare(0, 7, "http://") == 0) rest = address.substr(7);
    else if (lower == "https://") rest = address.substr(8);
    else return false;
    if (!AddressCharacters(rest)) return false;

    std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    const size_t ats = std::count(authority.begin(), authority.end(), '@');
    if (ats > 1) return false;
    if (ats == 1) {
        const std::string user = authority.substr(0, authority.find('@'));
        if (!AllIn(user, kUnreserved + kSubDelims + ":%")) return false;
        authority = authority.substr(authority.find('@') + 1);
    }
    std::string host = authority, port;
    bool hasPort = false;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(0, close + 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return false;
            hasPort = true;
            port = after.substr(1);
        }
        const std::string inside = host.substr(1, host.size() - 2);
        if (inside.empty() || !AllIn(inside, kHex + ":.")) return false;
    } else {
        const size_t colon = authority.rfind(':');
        if (colon != std::string::npos) {
            hasPort = true;
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (host.empty() || !AllIn(host, kLetters + kDigits + "-._")) return false;
    }
    return !hasPort || Port(port);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // the encoding writes upper-case digits only
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputCursor in{data, size};
    static const char* const kStarts[] = {"", "http://", "https://", "HTTP://h", "http://[",
                                          "http://u:p@h:80/", "http://127.0.0.1:9/?utm_medium="};
    const std::string address =
        kStarts[in.Byte() % (sizeof(kStarts) / sizeof(kStarts[0]))] + in.Bytes(in.size);
    Check(IsWebAddress(address) == RefIsWebAddress(address));

    // The encoding: only unreserved bytes and %HH, decoding to the text again, and always
    // leaving a web address a web address.
    const std::string encoded = PercentEncode(address);
    std::string decoded;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            Check(In(encoded[i], kUnreserved));
            decoded += encoded[i];
            continue;
        }
        Check(i + 2 < encoded.size());
        const int high = HexValue(encoded[i + 1]), low = HexValue(encoded[i + 2]);
        Check(high >= 0 && low >= 0);
        const char byte = static_cast<char>(high * 16 + low);
        Check(!In(byte, kUnreserved));
        decoded += byte;
        i += 2;
    }
    Check(decoded == address);
    Check(IsWebAddress("http://reg.example/?utm_medium=" + encoded + "&x=1"));
    return 0;
}
