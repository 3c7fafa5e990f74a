/*
 * Splits the process's command line into the updater's fields and reads the port as a number.
 * Everything through the first blank is dropped, which removes the program name; then five fields
 * are cut off at colons, and what remains is the port. For "tovrin.exe 1.2:a.7z:host:u:p:21" the
 * last remainder is "21".
 */
#include "tovrin/tovrin_command_line.h"

#include <cstdint>
#include <limits>

void TovrinCommandLine::Read(const std::string& commandLine) {
    std::string rest = commandLine;
    const auto blank = rest.find(' ');
    if (blank != std::string::npos) rest.erase(0, blank + 1);
    std::string* fields[] = {&m_strVersion, &m_strPackage, &m_strServer, &m_strUser,
                             &m_strPassword};
    for (std::string* field : fields) {
        const auto colon = rest.find(':');
        if (colon == std::string::npos) {
            *field = rest;
        } else {
            *field = rest.substr(0, colon);
            rest.erase(0, colon + 1);
        }
    }
    m_nPort = LeadingInt(rest);
}

std::int32_t LeadingInt(const std::string& text) {
    std::size_t i = 0;
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The negative limit is one larger, 2147483648, which only fits because the sum is kept in 64
    // bits.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(
                                              std::numeric_limits<std::int32_t>::min())
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping after each digit keeps the next multiplication within 64 bits however many
        // digits follow; "99999999999" gives 2147483647.
        if (value > limit) value = limit;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}
