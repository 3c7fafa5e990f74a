/*
 * Checks the parts of the crash upload that need neither files nor a connection: matching an
 * extension, ordering the found names, filling the 16-byte header and fitting the adapter list
 * beside the file name. The inputs are plain values, so each rule is tested by itself. The first
 * two decide which files are sent and in what order, the other two what the packets carry.
 */
#include "loader/link/crash_upload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader/link/machine_report.h"

namespace {

// The match ignores case and must reach the end of the name, so a.log1 is no .log file.
TEST(CrashFiles, OnlyNamesThatReallyEndInTheExtensionCount) {
    struct Case {
        const char* name;
        const char* ext;
        bool want;
    };
    const Case cases[] = {
        {"a.dmp", ".dmp", true},      {"A.DMP", ".dmp", true},     {"a.dmp1", ".dmp", false},
        {"a.log1", ".log", false},    {"a.log1", ".log1", true},   {"x.log", ".log1", false},
        {".dmp", ".dmp", true} ,      {"dmp", ".dmp", false},      {"a.b.Log", ".log", true},
        {"crash.dmp.txt", ".dmp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasCrashExtension(c.name, c.ext), c.want) << c.name << " " << c.ext;
}

TEST(CrashFiles, DumpsThenLogsOnlyWithADumpThenLog1) {
    using V = std::vector<std::string>;
    EXPECT_EQ(OrderCrashFiles({"d.dmp"}, {"a.log", "b.log"}, {"c.log1"}),
              (V{"d.dmp", "a.log", "b.log", "c.log1"}));
    // Without a dump the .log names are dropped, while the .log1 names stay.
    EXPECT_EQ(OrderCrashFiles({}, {"a.log"}, {"c.log1"}), (V{"c.log1"}));
    EXPECT_EQ(OrderCrashFiles({}, {"a.log"}, {}), V{});
}

TEST(CrashFiles, UploadHeaderWords) {
    unsigned char h[16];
    StoreUploadHeader(h, 10240, 2);
    // 10240 is 0x2800, stored low byte first as 00 28 00 00; the last word holds the 2 passed in.
    const unsigned char want[16] = {0x00, 0x28, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(h, h + 16), std::vector<unsigned char>(want, want + 16));
}

TEST(CrashFiles, AdapterListKeepsWholeEntriesBesideTheName) {
    const std::vector<std::string> entries(10, std::string(100, 'm'));
    const std::string name(200, 'n');
    const std::string list = UploadAdapterList(entries, name);
    // An eighth entry would make 800, above the 776 left, and entries are not cut.
    EXPECT_EQ(list.size(), 700u);  // 7 entries of 100 fit in 976 - 200
    EXPECT_LE(list.size() + name.size(), UPLOAD_BEGIN_TEXT_MAX);
    EXPECT_EQ(UploadAdapterList({"MAC Address   "}, "a.dmp"), "MAC Address   ");
    EXPECT_EQ(UploadAdapterList(entries, std::string(976, 'n')), "");
}

}  // namespace
