// Version order is by numbers, sameness by text; the split of short texts is ours.
#include <gtest/gtest.h>

#include <string>

#include "loader/core/version.h"

namespace {

std::string Show(const VersionNumber& v) {
    return std::to_string(v.part[0]) + "," + std::to_string(v.part[1]) + "," +
           std::to_string(v.part[2]) + "," + std::to_string(v.part[3]);
}

}  // namespace

TEST(Version, ParseTable) {
    const struct {
        const char* text;
        const char* parts;
    } cases[] = {
        {"1.2.3.4", "1,2,3,4"},
        {"1.0.0.10", "1,0,0,10"},
        {"1.0.0.01", "1,0,0,1"},
        {"", "0,0,0,0"},
        {"1.2.3.4.5", "1,2,3,4"},  // part 4 stops at its first non-digit
        {"1.x.0.0", "1,0,0,0"},
        {"-1.0.0.0", "-1,0,0,0"},
        {" 7. +8.\t9.-0", "7,8,9,0"},  // atoi: white space and a sign before the digits
        {"12abc.3", "12,3,0,0"},
        // Fewer than three dots: the parts present fill from the front, the rest are 0.
        {"5", "5,0,0,0"},
        {"1.2", "1,2,0,0"},
        {"1.2.3", "1,2,3,0"},
        {"1..3", "1,0,3,0"},
        {".", "0,0,0,0"},
        {"...", "0,0,0,0"},
        // Beyond int32: saturated, as the C library does.
        {"99999999999.-99999999999.2147483647.-2147483648", "2147483647,-2147483648,2147483647,-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(ParseVersion(c.text)), c.parts) << '"' << c.text << '"';
}

TEST(Version, OrderTable) {
    const struct {
        const char* a;
        const char* b;
        bool aOlder;
        bool bOlder;
    } cases[] = {
        {"1.0.0.9", "1.0.0.10", true, false},  // numbers, not text
        {"1.0.0.1", "1.0.0.01", false, false},  // neither older, though not the same text
        {"1.0.0.4", "1.0.0.4", false, false},
        {"1.9.9.9", "2.0.0.0", true, false},    // the first part weighs most
        {"1.0.9.0", "1.1.0.0", true, false},
        {"1.0.0.-1", "1.0.0.0", true, false},   // parts are signed
        {"-1.5.5.5", "0.0.0.0", true, false},
        {"", "0.0.0.1", true, false},           // empty reads as 0.0.0.0
        {"", "0.0.0.0", false, false},
        {"1.2", "1.2.0.1", true, false},        // the short text's missing parts are 0
        {"1.2", "1.2.0.0", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionLess(ParseVersion(c.a), ParseVersion(c.b)), c.aOlder) << c.a << " < " << c.b;
        EXPECT_EQ(VersionLess(ParseVersion(c.b), ParseVersion(c.a)), c.bOlder) << c.b << " < " << c.a;
    }
}
