/*
 * Turns version texts into four signed numbers and orders them, so that "1.10" is newer than "1.9"
 * although it sorts lower as text.
 */
#include "loader/core/version.h"

#include <limits>

namespace {

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int32_t ReadPart(const std::string& text, size_t begin, size_t end) {
    size_t i = begin;
    while (i < end && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number so that INT32_MIN fits; saturates like the C library.
    const int64_t limit = negative ? int64_t(std::numeric_limits<int32_t>::min())
                                   : -int64_t(std::numeric_limits<int32_t>::max());
    int64_t value = 0;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) {
        // "12" runs through -1 and -12 and is negated at the end. Clamping inside the loop keeps a
        // long run of digits from overflowing value.
        value = value * 10 - (text[i] - '0');
        if (value < limit) {
            value = limit;
            break;
        }
    }
    return static_cast<int32_t>(negative ? value : -value);
}

}  // namespace

VersionNumber ParseVersion(const std::string& text) {
    VersionNumber v{{0, 0, 0, 0}};
    size_t begin = 0;
    for (int k = 0; k < 4; ++k) {
        size_t end = k < 3 ? text.find('.', begin) : std::string::npos;
        if (end == std::string::npos) end = text.size();
        v.part[k] = ReadPart(text, begin, end);
        // For "1.2" the second part ends at the text's end, so the loop stops and parts 3 and 4
        // keep their 0.
        if (end >= text.size()) break;
        begin = end + 1;
    }
    return v;
}

bool VersionLess(const VersionNumber& a, const VersionNumber& b) {
    for (int k = 0; k < 4; ++k) {
        if (a.part[k] != b.part[k]) return a.part[k] < b.part[k];
    }
    return false;
}
