// The rule for addresses that leave the launcher, and the encoding that keeps an inserted text
// inside one address.
#include "loader/ui/web_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each address must pass whole. The scheme matches in either case, a port may be 0 or 65535, and
// brackets may hold an IPv6 host. The last address carries the encoder's output for a text with
// quotes and blanks.
TEST(WebAddress, WellFormedHttpAndHttpsAddressesPass) {
    for (const char* yes : {
             "http://x", "https://x/y?z", "HTTPS://X", "hTtP://example.com/", "http://a.b-c_d.e:8080/p",
             "http://127.0.0.1:9/pane1028", "http://h:65535", "http://h:0/", "http://[::1]/",
             "http://[fe80::1:2]:443/a", "http://user:pw@host/", "http://h/a%20b%2Fc",
             "http://h/p?q=1&r=a+b;c,d=(e)*'!$~#frag", "http://h/a:b@c/[d]", "http://h?x",
             "http://h#top", "https://reg/?utm_medium=id%22%20--evil%20%22x"})
        EXPECT_TRUE(IsWebAddress(yes)) << yes;
}

// The cases sit close to the accepted forms, so each shows where the rule turns: port 65535 passes
// above and 65536 fails here, while 000080 fails although its value is 80.
TEST(WebAddress, EverythingElseIsRefused) {
    const std::string zero("http://h/a\0b", 12);
    struct Case {
        const char* why;
        // A std::string and not a char pointer, because one case holds a zero byte.
        std::string address;
    };
    const Case cases[] = {
        {"empty", ""},
        {"scheme only", "https"},
        {"no host", "Http://"},
        {"no host before the path", "http:///a"},
        {"no host before the port", "http://:80/"},
        {"one slash", "http:/x"},
        {"another scheme", "ftp://x"},
        {"a file", "file:///c:/a"},
        {"script", "javascript:alert(1)"},
        {"a program", "C:\\windows\\calc.exe"},
        {"leading blank", " http://x"},
        {"trailing blank", "http://x "},
        {"quotes with arguments", "http://h/a\" --evil \"b"},
        {"a quote in the host", "http://h\"/"},
        {"a blank in the query", "http://h/?a=b c"},
        {"a tab", "http://h/\ta"},
        {"a line break", "http://h/?utm_medium=id\r\n"},
        {"a zero byte", zero},
        {"DEL", "http://h/\x7f"},
        {"non-ASCII", "http://h/\xe4\xb8\xad"},
        {"less than", "http://h/<a"},
        {"greater than", "http://h/a>"},
        {"backslash", "http://h\\evil/"},
        {"caret", "http://h/^"},
        {"back quote", "http://h/`"},
        {"bar", "http://h/a|b"},
        {"braces", "http://h/{a}"},
        {"a lone percent", "http://h/100%"},
        {"a percent with one digit", "http://h/%2"},
        {"a percent with no hex", "http://h/%zz"},
        {"a port of letters", "http://h:8o/"},
        {"a port too large", "http://h:65536/"},
        {"a port too long", "http://h:000080/"},
        {"an empty port", "http://h:/"},
        {"two at signs", "http://a@b@c/"},
        {"a user without a host", "http://user@/"},
        {"a bracket in a name", "http://a[b]/"},
        {"an unclosed bracket", "http://[::1/"},
        {"letters in brackets", "http://[::g]/"},
        {"empty brackets", "http://[]/"},
        {"a quote in the user", "http://u\"@h/"},
        {"a sub-delimiter in the host", "http://a&b/"},
    };
    for (const Case& c : cases) EXPECT_FALSE(IsWebAddress(c.address)) << c.why;
}

// Letters, digits and - . _ ~ stay; other bytes become a percent sign and two upper-case hex
// digits. The percent sign is encoded too, so "a%20" turns into "a%2520" and decodes back to the
// text given.
TEST(WebAddress, PercentEncodingKeepsOnlyUnreservedBytes) {
    EXPECT_EQ(PercentEncode(""), "");
    EXPECT_EQ(PercentEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(PercentEncode("id\" --evil \"x"), "id%22%20--evil%20%22x");
    EXPECT_EQ(PercentEncode("id7\r\n"), "id7%0D%0A");
    EXPECT_EQ(PercentEncode("a%20&b=c/?#"), "a%2520%26b%3Dc%2F%3F%23");
    // The explicit length is needed because the text starts with a zero byte. 0x80 and 0xFF check
    // that a negative char still gives two digits.
    EXPECT_EQ(PercentEncode(std::string("\x00\x7f\x80\xff", 4)), "%00%7F%80%FF");
    // Whatever it encodes, a web address stays one.
    std::string all;
    // The counter is an int because an unsigned char could not reach 256 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_TRUE(IsWebAddress("http://reg/?utm_medium=" + PercentEncode(all)));
}

}  // namespace
