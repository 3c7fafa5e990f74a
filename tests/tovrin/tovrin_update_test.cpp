/*
 * Checks three functions of the updater against tables of inputs and expected results: the
 * percentage for a download, the test of an archive name and the program path worked out from a
 * command line. The path lookup asks a callback which files exist, so a fixed set of names
 * replaces real files.
 */
#include "tovrin/tovrin_update.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ProgressPosition, WholePercentTruncated) {
    struct Case {
        double received, total;
        int position;
    };
    // 15360 of 15361 is 99.99 percent and must give 99, since rounding would report the end too
    // early. A zero total gives 100, and 20000 of 10000 is held at 100.
    const Case cases[] = {
        {0, 10240, 0},        {5120, 10240, 50},     {10240, 10240, 100},
        {5120, 15361, 33},    {15360, 15361, 99},    {15361, 15361, 100},
        {0, 0, 100},          {5120, 0, 100},        {20000, 10000, 100},
        // Beyond 4 GiB the counts stay exact.
        {5368709120.0, 10737418240.0, 50},
        {10737418240.0 - 5120, 10737418240.0, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.received << " of " << c.total);
        EXPECT_EQ(c.position, ProgressPosition(c.received, c.total));
    }
}

TEST(IsSafeArchiveName, RefusesNamesThatLeaveTheFolderOrChangeTheCommand) {
    const char* accepted[] = {"update.7z", "Loader_1.0.3.zip", "a", "a.b.c"};
    // Two dots in a row are refused even inside a name, and device names are refused in either
    // case and with an extension.
    const char* refused[] = {"..\\Loader.exe", "../x.7z", "..", "sub\\a.7z", "sub/a.7z",
                             "C:a.7z", "a.7z -oC:", "a b.7z", "*.7z", "a?.7z", "\"a.7z",
                             "a..b.7z", "a|b", "a\tb", "a<b", "a>b",
                             // nothing to fetch, or a device in place of a file
                             "", "NUL", "CONOUT$", "com1.7z", "Lpt9", "aux.zip"};
    for (const char* name : accepted) EXPECT_TRUE(IsSafeArchiveName(name)) << name;
    for (const char* name : refused) EXPECT_FALSE(IsSafeArchiveName(name)) << name;
}

TEST(NextProgramModule, TheExecutableThatTheCommandLineNames) {
    const std::set<std::string> files = {"C:\\Game Dir\\Loader.exe", "C:\\Game Dir\\Loader.com",
                                         "C:\\Game Dir\\My Game\\Loader.exe"};
    const auto isFile = [&](const std::string& path) { return files.count(path) == 1; };
    struct Case {
        const char* name;
        const char* module;
    };
    // "Loader" takes the .exe although Loader.com exists too. In "v1.2\\Loader" the dot belongs to
    // the folder, so .exe is still added. When no file matches, as for "Missing -x", the whole
    // text counts as the name.
    const Case cases[] = {
        {"Loader.exe", "C:\\Game Dir\\Loader.exe"},
        {"Loader", "C:\\Game Dir\\Loader.exe"},
        {"Loader.com", "C:\\Game Dir\\Loader.com"},
        {"Loader.exe -x", "C:\\Game Dir\\Loader.exe"},
        {"Loader -x y", "C:\\Game Dir\\Loader.exe"},
        {"My Game\\Loader.exe", "C:\\Game Dir\\My Game\\Loader.exe"},
        {"bin\\Loader", "C:\\Game Dir\\bin\\Loader.exe"},
        {"v1.2\\Loader", "C:\\Game Dir\\v1.2\\Loader.exe"},
        {"Missing -x", "C:\\Game Dir\\Missing -x.exe"},
        {"", "C:\\Game Dir\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.module, NextProgramModule("C:\\Game Dir", c.name, isFile)) << c.name;
}

}  // namespace
