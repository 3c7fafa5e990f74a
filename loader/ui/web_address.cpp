#include "loader/ui/web_address.h"

#include <cstring>

namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsUnreserved(char c) { return IsAlpha(c) || IsDigit(c) || (c && std::strchr("-._~", c)); }
bool IsSubDelim(char c) { return c && std::strchr("!$&'()*+,;=", c); }

// A run of characters each allowed by `allowed`, or '%' with two hex digits.
template <class Allowed>
bool IsRun(const std::string& s, size_t from, size_t to, Allowed allowed) {
    for (size_t i = from; i < to; ++i) {
        if (s[i] == '%') {
            if (to - i < 3 || !IsHex(s[i + 1]) || !IsHex(s[i + 2])) return false;
            i += 2;
        } else if (!allowed(s[i])) {
            return false;
        }
    }
    return true;
}

bool IsHost(const std::string& s, size_t from, size_t to) {
    if (from == to) return false;
    if (s[from] == '[') {
        if (to - from < 3 || s[to - 1] != ']') return false;
        for (size_t i = from + 1; i + 1 < to; ++i)
            if (!IsHex(s[i]) && s[i] != ':' && s[i] != '.') return false;
        return true;
    }
    for (size_t i = from; i < to; ++i) {
        const char c = s[i];
        if (!IsAlpha(c) && !IsDigit(c) && c != '-' && c != '.' && c != '_') return false;
    }
    return true;
}

bool IsPort(const std::string& s, size_t from, size_t to) {
    if (from == to || to - from > 5) return false;
    long value = 0;
    for (size_t i = from; i < to; ++i) {
        if (!IsDigit(s[i])) return false;
        value = value * 10 + (s[i] - '0');
    }
    return value <= 65535;
}

// The length of "http://" or "https://" at the start (scheme in any case), or 0.
size_t SchemeLength(const std::string& s) {
    for (const char* scheme : {"http://", "https://"}) {
        const size_t n = std::strlen(scheme);
        if (s.size() < n) continue;
        size_t i = 0;
        while (i < n && (s[i] | (IsAlpha(s[i]) ? 0x20 : 0)) == scheme[i]) ++i;
        if (i == n) return n;
    }
    return 0;
}

}  // namespace

bool IsWebAddress(const std::string& s) {
    const size_t start = SchemeLength(s);
    if (start == 0) return false;
    size_t end = s.find_first_of("/?#", start);
    if (end == std::string::npos) end = s.size();

    size_t host = start;
    const size_t at = s.rfind('@', end - 1);
    if (at != std::string::npos && at >= start) {
        const auto userChar = [](char c) { return IsUnreserved(c) || IsSubDelim(c) || c == ':'; };
        if (!IsRun(s, start, at, userChar)) return false;
        host = at + 1;
    }
    // A port follows the authority's last colon unless that colon is inside brackets.
    size_t hostEnd = end;
    const size_t colon = s.rfind(':', end - 1);
    const size_t bracket = colon == std::string::npos ? colon : s.find(']', colon);
    if (colon != std::string::npos && colon >= host && (bracket == std::string::npos || bracket >= end)) {
        if (!IsPort(s, colon + 1, end)) return false;
        hostEnd = colon;
    }
    if (!IsHost(s, host, hostEnd)) return false;

    const auto restChar = [](char c) {
        return IsUnreserved(c) || IsSubDelim(c) || (c && std::strchr(":/?#[]@", c));
    };
    return IsRun(s, end, s.size(), restChar);
}

std::string PercentEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (IsUnreserved(c)) {
            out += c;
        } else {
            const unsigned char b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}
