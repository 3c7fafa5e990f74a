/*
 * Turns minisign's text forms into fixed-size binary fields and refuses whatever deviates from the
 * exact layout. Both readers pass their base64 through DecodeBase64, which is told the size it
 * must produce, so a wrong length fails before any character is decoded. The signature reader
 * first cuts the text into four lines, then takes them in order, and it returns a value only when
 * every line has passed. Nothing here checks a signature; the results are only well-formed.
 */
#include "tovrin/minisign.h"

#include <cstring>
#include <string_view>

namespace {

const char kUntrustedPrefix[] = "untrusted comment: ";
const char kTrustedPrefix[] = "trusted comment: ";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Exactly `size` bytes in standard base64 with its padding; the unused bits of the last
// character must be zero, so that one text stands for one value only.
bool DecodeBase64(std::string_view text, std::uint8_t* out, std::size_t size) {
    // Rounds up to whole groups of three bytes. For the 74 bytes of a signature line, (74 + 2) / 3
    // gives 25 groups, so 100 characters, with 75 - 74 = 1 padding character.
    const std::size_t groups = (size + 2) / 3;
    if (text.size() != groups * 4) return false;
    const std::size_t padding = groups * 3 - size;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // '=' must fill exactly the padding positions and may stand nowhere else, so the decoding
        // loop can count each one as six zero bits.
        const bool inPadding = i >= text.size() - padding;
        if ((text[i] == '=') != inPadding) return false;
    }
    std::size_t written = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        std::uint32_t bits = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[g * 4 + k];
            int v = 0;
            if (c != '=') {
                v = Base64Value(c);
                if (v < 0) return false;
            }
            bits = bits << 6 | static_cast<std::uint32_t>(v);
        }
        const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(bits >> 16),
                                       static_cast<std::uint8_t>(bits >> 8),
                                       static_cast<std::uint8_t>(bits)};
        // The last group yields fewer bytes when there is padding. For 64 bytes the padding is 2,
        // so the last group gives one byte, and the two bytes left over must be zero.
        const std::size_t take = g + 1 < groups ? 3 : 3 - padding;
        for (std::size_t k = 0; k < 3; ++k) {
            if (k < take) out[written++] = bytes[k];
            else if (bytes[k] != 0) return false;
        }
    }
    return written == size;
}

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<MinisignPublicKey> ReadMinisignPublicKey(const std::string& text) {
    // Two bytes of algorithm, eight of key id and 32 of key make 42 bytes, which is 56 characters
    // without padding. A trailing line end already fails the length check.
    std::uint8_t raw[2 + 8 + 32];
    if (!DecodeBase64(text, raw, sizeof(raw))) return std::nullopt;
    if (raw[0] != 'E' || raw[1] != 'd') return std::nullopt;
    MinisignPublicKey key;
    std::memcpy(key.keyId.data(), raw + 2, key.keyId.size());
    std::memcpy(key.key.data(), raw + 10, key.key.size());
    return key;
}

std::optional<MinisignSignature> ReadMinisignSignature(const std::string& text) {
    if (text.find('\0') != std::string::npos) return std::nullopt;
    std::string_view lines[4];
    std::string_view rest = text;
    for (std::string_view& line : lines) {
        const auto end = rest.find('\n');
        if (end == std::string_view::npos) {
            line = rest;
            rest = std::string_view();
            // Only the fourth line may lack its line end; running out of text earlier means that
            // lines are missing.
            if (&line != &lines[3]) return std::nullopt;
        } else {
            line = rest.substr(0, end);
            rest.remove_prefix(end + 1);
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    // Whatever follows the fourth line's end is refused, even one more empty line.
    if (!rest.empty()) return std::nullopt;

    if (!StartsWith(lines[0], kUntrustedPrefix)) return std::nullopt;
    std::uint8_t raw[2 + 8 + 64];
    if (!DecodeBase64(lines[1], raw, sizeof(raw))) return std::nullopt;
    MinisignSignature signature;
    if (raw[0] == 'E' && raw[1] == 'D') signature.prehashed = true;
    else if (raw[0] == 'E' && raw[1] == 'd') signature.prehashed = false;
    else return std::nullopt;
    std::memcpy(signature.keyId.data(), raw + 2, signature.keyId.size());
    std::memcpy(signature.signature.data(), raw + 10, signature.signature.size());
    if (!StartsWith(lines[2], kTrustedPrefix)) return std::nullopt;
    signature.trustedComment = std::string(lines[2].substr(std::strlen(kTrustedPrefix)));
    if (!DecodeBase64(lines[3], signature.globalSignature.data(),
                      signature.globalSignature.size()))
        return std::nullopt;
    return signature;
}

// Walks the fields from tab to tab, so "timestamp:1\tfile:a.7z" gives "a.7z". A field "file:" with
// nothing after it gives an empty name, which is not the same as none.
std::optional<std::string> TrustedCommentFile(const std::string& comment) {
    std::optional<std::string> name;
    std::string_view rest = comment;
    for (;;) {
        const auto tab = rest.find('\t');
        const std::string_view field = rest.substr(0, tab);
        if (StartsWith(field, "file:")) {
            if (name) return std::nullopt;
            name = std::string(field.substr(5));
        }
        if (tab == std::string_view::npos) break;
        rest.remove_prefix(tab + 1);
    }
    return name;
}
