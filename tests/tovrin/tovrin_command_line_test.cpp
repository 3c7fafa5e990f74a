/*
 * Feeds a table of command lines to TovrinCommandLine::Read and compares what it leaves in the
 * object. The table pins down the parser's rules: text up to the first blank is dropped, fields
 * are cut at colons, and a missing field repeats the last one present, so "1:a.7z:h:u" gives u as
 * the password too. The port is read as a leading number, 0 if there is none, and is checked both
 * as stored and as Port() returns it.
 */
#include "tovrin/tovrin_command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* name;
    std::string commandLine;
    std::string version, package, server, user, password;
    // The value as parsed, which may be negative or above 65535; 99999999999 stops at 2147483647.
    std::int32_t port;
    // The low 16 bits of that value: 65557 - 65536 = 21, and -1 becomes 65535.
    std::uint16_t loginPort;
};

const Case kCases[] = {
    {"six fields, no blank", "1.0.2:up.7z:ftp.example:user:secret:2121",
     "1.0.2", "up.7z", "ftp.example", "user", "secret", 2121, 2121},
    {"program name and a blank in front", "tovrin.exe 1.0.2:up.7z:10.0.0.1:u:p:21",
     "1.0.2", "up.7z", "10.0.0.1", "u", "p", 21, 21},
    {"program path with a blank keeps part of it",
     "C:\\Program Files\\tovrin.exe 1.0.2:up.7z:h:u:p:21",
     "Files\\tovrin.exe 1.0.2", "up.7z", "h", "u", "p", 21, 21},
    {"only version and archive", "1.0.2:up.7z",
     "1.0.2", "up.7z", "up.7z", "up.7z", "up.7z", 0, 0},
    {"only version and an archive that begins with digits", "1.0.2:21up.7z",
     "1.0.2", "21up.7z", "21up.7z", "21up.7z", "21up.7z", 21, 21},
    {"empty", "", "", "", "", "", "", 0, 0},
    {"text after the port", "1:a.7z:h:u:p:2121:more:stuff",
     "1", "a.7z", "h", "u", "p", 2121, 2121},
    {"port above 65535", "1:a.7z:h:u:p:65557", "1", "a.7z", "h", "u", "p", 65557, 21},
    {"port with tab white space, sign and trailing letters", "1:a.7z:h:u:p:\t\v+990x",
     "1", "a.7z", "h", "u", "p", 990, 990},
    {"negative port", "1:a.7z:h:u:p:-1", "1", "a.7z", "h", "u", "p", -1, 65535},
    {"port without digits", "1:a.7z:h:u:p:ftp", "1", "a.7z", "h", "u", "p", 0, 0},
    {"port beyond the int range is clamped", "1:a.7z:h:u:p:99999999999",
     "1", "a.7z", "h", "u", "p", 2147483647, 65535},
    {"empty fields", ":::::", "", "", "", "", "", 0, 0},
    {"four fields", "1:a.7z:h:u", "1", "a.7z", "h", "u", "u", 0, 0},
    {"only the program name and a blank", "tovrin.exe ", "", "", "", "", "", 0, 0},
};

TEST(TovrinCommandLine, ReadsEveryCase) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, so no field can carry over from the row before.
        TovrinCommandLine line;
        line.Read(c.commandLine);
        EXPECT_EQ(c.version, line.m_strVersion);
        EXPECT_EQ(c.package, line.m_strPackage);
        EXPECT_EQ(c.server, line.m_strServer);
        EXPECT_EQ(c.user, line.m_strUser);
        EXPECT_EQ(c.password, line.m_strPassword);
        EXPECT_EQ(c.port, line.m_nPort);
        EXPECT_EQ(c.loginPort, line.Port());
    }
}

}  // namespace
