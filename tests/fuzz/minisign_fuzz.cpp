// The readers of minisign's public key and signature file against a plain reference: a base64
// field is valid when re-encoding what a lenient decoder reads from it gives the text back (one
// text per value); a signature file is four lines, "\n" or "\r\n", the last line end optional,
// no NUL. What the reader accepts must come back byte for byte when encoded again. The trusted
// comment's file name against a tab split of its own, and the check's early verdicts against
// the reader.
//
// Input: a mode byte; 0: a signature file; 1: a public key line; 2: a signature built here from
// a flag byte (bit 0 hashed, bit 1 "\r\n", bit 2 a last line end), 8 + 64 + 64 bytes and the
// trusted comment (the rest, line ends and NUL dropped), which the reader must read back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_ref.h"
#include "tovrin/minisign.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string RefEncode(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (n > 1) v |= uint32_t(bytes[i + 1]) << 8;
        if (n > 2) v |= bytes[i + 2];
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += n > 1 ? kAlphabet[v >> 6 & 63] : '=';
        out += n > 2 ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// Whatever bytes the alphabet's characters up to the first "=" give; anything else is skipped.
std::vector<uint8_t> RefLenientDecode(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int have = 0;
    for (char c : text) {
        if (c == '=') break;
        const char* at = c ? std::strchr(kAlphabet, c) : nullptr;
        if (!at) continue;
        bits = bits << 6 | uint32_t(at - kAlphabet);
        have += 6;
        if (have >= 8) {
            have -= 8;
            out.push_back(uint8_t(bits >> have));
        }
    }
    return out;
}

bool RefField(const std::string& text, size_t size, std::vector<uint8_t>& bytes) {
    bytes = RefLenientDecode(text);
    return bytes.size() == size && RefEncode(bytes) == text;
}

template <size_t N>
std::vector<uint8_t> Vec(const std::array<uint8_t, N>& a) {
    return std::vector<uint8_t>(a.begin(), a.end());
}

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// The reference's reading of a signature file: the four lines' checks; the fields' values.
bool RefSignature(const std::string& text, MinisignSignature& out) {
    if (text.find('\0') != std::string::npos) return false;
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (lines.size() == 5 && lines[4].empty()) lines.pop_back();
    if (lines.size() != 4) return false;
    for (std::string& l : lines)
        if (!l.empty() && l[l.size() - 1] == '\r') l.erase(l.size() - 1);
    if (!StartsWith(lines[0], "untrusted comment: ") || !StartsWith(lines[2], "trusted comment: "))
        return false;
    std::vector<uint8_t> sig, global;
    if (!RefField(lines[1], 74, sig) || !RefField(lines[3], 64, global)) return false;
    if (sig[0] != 'E' || (sig[1] != 'D' && sig[1] != 'd')) return false;
    out.prehashed = sig[1] == 'D';
    std::memcpy(out.keyId.data(), &sig[2], 8);
    std::memcpy(out.signature.data(), &sig[10], 64);
    out.trustedComment = lines[2].substr(17);
    std::memcpy(out.globalSignature.data(), global.data(), 64);
    return true;
}

void CheckSignature(const std::string& text) {
    MinisignSignature ref;
    const bool refOk = RefSignature(text, ref);
    const std::optional<MinisignSignature> got = ReadMinisignSignature(text);
    Check(refOk == got.has_value());
    if (!got) {
        MinisignPublicKey key;
        Check(MinisignCheck(key, text).Early() == SignatureCheck::BadForm);
        return;
    }
    Check(got->prehashed == ref.prehashed && got->keyId == ref.keyId &&
          got->signature == ref.signature && got->trustedComment == ref.trustedComment &&
          got->globalSignature == ref.globalSignature);

    // A key with the signature's id passes the early checks; any other id is another key's.
    MinisignPublicKey key;
    key.keyId = got->keyId;
    Check(MinisignCheck(key, text).Early() == SignatureCheck::Good);
    key.keyId[text.size() % 8] ^= 0x5A;
    Check(MinisignCheck(key, text).Early() == SignatureCheck::OtherKey);

    // The file name: exactly one tab-separated field starting with "file:".
    int files = 0;
    std::string name;
    std::string field;
    const std::string& comment = got->trustedComment;
    for (size_t i = 0; i <= comment.size(); ++i) {
        if (i == comment.size() || comment[i] == '\t') {
            if (StartsWith(field, "file:")) {
                ++files;
                name = field.substr(5);
            }
            field.clear();
        } else {
            field += comment[i];
        }
    }
    const std::optional<std::string> file = TrustedCommentFile(comment);
    Check(file.has_value() == (files == 1));
    if (file) Check(*file == name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputCursor in{data, size};
    const uint8_t mode = in.Byte() % 3;
    if (mode == 0) {
        CheckSignature(in.Bytes(in.size));
        return 0;
    }
    if (mode == 1) {
        const std::string text = in.Bytes(in.size);
        std::vector<uint8_t> raw;
        const bool refOk = RefField(text, 42, raw) && raw[0] == 'E' && raw[1] == 'd';
        const std::optional<MinisignPublicKey> key = ReadMinisignPublicKey(text);
        Check(refOk == key.has_value());
        if (key) {
            const std::vector<uint8_t> id = Vec(key->keyId), k = Vec(key->key);
            Check(std::vector<uint8_t>(raw.begin() + 2, raw.begin() + 10) == id &&
                  std::vector<uint8_t>(raw.begin() + 10, raw.end()) == k);
        }
        return 0;
    }
    const uint8_t flags = in.Byte();
    const std::string raw = in.Bytes(8 + 64 + 64) + std::string(136, '\0');
    std::string comment;
    for (char c : in.Bytes(in.size))
        if (c != '\n' && c != '\r' && c != '\0') comment += c;
    std::vector<uint8_t> sig = {'E', uint8_t(flags & 1 ? 'D' : 'd')};
    sig.insert(sig.end(), raw.begin(), raw.begin() + 72);
    const std::vector<uint8_t> global(raw.begin() + 72, raw.begin() + 136);
    const std::string eol = flags & 2 ? "\r\n" : "\n";
    const std::string text = "untrusted comment: fuzz" + eol + RefEncode(sig) + eol +
                             "trusted comment: " + comment + eol + RefEncode(global) +
                             (flags & 4 ? eol : "");
    const std::optional<MinisignSignature> got = ReadMinisignSignature(text);
    Check(got.has_value() && got->prehashed == ((flags & 1) != 0) &&
          got->trustedComment == comment &&
          std::memcmp(got->keyId.data(), raw.data(), 8) == 0 &&
          std::memcmp(got->signature.data(), raw.data() + 8, 64) == 0 &&
          std::memcmp(got->globalSignature.data(), raw.data() + 72, 64) == 0);
    CheckSignature(text);
    return 0;
}
