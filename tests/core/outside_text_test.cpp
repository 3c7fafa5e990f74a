// The rules for outside texts: versions, command-line fields and file names.
#include <gtest/gtest.h>

#include <string>

#include "loader/core/outside_text.h"

namespace {

struct TextCase {
    std::string text;
    bool accepted;
};

TEST(IsVersionText, FourPartsOfDigitsOnly) {
    const TextCase cases[] = {
        {"1.0.0.6", true},
        {"0.0.0.0", true},
        {"1.0.0.01", true},  // a version of its own, not the same as 1.0.0.1
        {"999999999.999999999.999999999.999999999", true},
        {"1.0.0.1000000000", false},  // ten digits no longer read exactly as int32
        {"", false},
        {"1.0.0", false},
        {"1.0.0.0.0", false},
        {"1..0.0", false},
        {".1.0.0", false},
        {"1.0.0.", false},
        {"1.0.0.6\r\nGameProcessName=..\\x.exe", false},
        {"1.0.0.6\n", false},
        {"1.0.0.6[Tovrin]", false},
        {"1.0.0.-1", false},
        {"+1.0.0.1", false},
        {" 1.0.0.1", false},
        {"1.0.0.1 ", false},
        {"1.x.0.0", false},
        {std::string("1.0.0.6\0", 8), false},
        {"１.0.0.0", false},  // a full-width digit is no digit here
    };
    for (const auto& c : cases) EXPECT_EQ(c.accepted, IsVersionText(c.text)) << c.text;
}

TEST(IsCommandLineField, NothingThatShiftsTheFields) {
    const TextCase cases[] = {
        {"tovrin", true},   {"s3cr/et!", true},  {"ftp.example.com", true}, {"127.0.0.1", true},
        {"to vrin", false}, {"a:b", false},      {"a\tb", false},           {"a\r\nb", false},
        {"a\x7f", false},   {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.accepted, IsCommandLineField(c.text, true)) << c.text;
    EXPECT_FALSE(IsCommandLineField("", true));
    EXPECT_TRUE(IsCommandLineField("", false));
    EXPECT_FALSE(IsCommandLineField(" ", false));
}

TEST(IsSafeFileName, StaysInItsFolder) {
    const TextCase cases[] = {
        {"1.0.0.3TO1.0.0.4.zip", true},
        {"loader-2.0.0.0.7z", true},
        {"a", true},
        {"a b.zip", true},  // a blank is part of a name
        {"CONSOLE.zip", true},
        {"COM10", true},
        {"LPT0.txt", true},
        {"xNUL", true},
        {".zip", true},
        {"更新.zip", true},
        {std::string(kMaxFileName, 'a'), true},
        {std::string(kMaxFileName + 1, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"...", false},
        {"..\\x.exe", false},
        {"../x.exe", false},
        {"a..b", false},
        {"sub\\a.zip", false},
        {"sub/a.zip", false},
        {"C:a.zip", false},
        {"a.zip:stream", false},
        {"a\r\nb", false},
        {"a\tb", false},
        {"a\x7f", false},
        {std::string("a\0b", 3), false},
        {"*.zip", false},
        {"a?.zip", false},
        {"\"a.zip", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
        {"nUl.zip", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.accepted, IsSafeFileName(c.text)) << c.text;
}

TEST(IsSafeFileName, RefusesDosDevicesInAnyCaseWithAnyExtension) {
    const char* devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : devices) {
        const std::string name = d;
        std::string lower = name;
        for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        for (const std::string& n : {name, lower, name + ".zip", lower + ".tar.gz",
                                     name + ".", name + " ", name + " .txt"})
            EXPECT_FALSE(IsSafeFileName(n)) << n;
    }
    for (const char* stem : {"COM", "LPT", "com", "Lpt"})
        for (char k = '1'; k <= '9'; ++k) {
            const std::string name = std::string(stem) + k;
            EXPECT_FALSE(IsSafeFileName(name)) << name;
            EXPECT_FALSE(IsSafeFileName(name + ".7z")) << name;
        }
}

// The file functions drop a lead byte that ends a name without its second byte (Wine opens
// "NUL\x81" as the null device), and the blanks before it with it; a whole character after the
// device name, or such a byte before the extension, leaves an ordinary file.
TEST(IsSafeFileName, RefusesADeviceWhoseNameEndsInALoneLeadByte) {
    const TextCase cases[] = {
        {"NUL\x81", false},     {"com1\xfe", false}, {"CONOUT$\x81", false},
        {"aux \x81", false},    {"NUL \x81", false},
        {"AUX\xB8\xFC", true},  // "AUX" and one whole character of code page 936
        {"NUL\x81.zip", true},  {"plain\x81", true},  {"\xB8\xFC\xD0\xC2", true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.accepted, IsSafeFileName(c.text)) << c.text;
}

}  // namespace
