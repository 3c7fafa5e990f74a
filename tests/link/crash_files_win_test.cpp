// Collecting the crash files of the current folder, and the upload's skipping and failing
// without a server.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/link/link_test_support_win.h"

namespace linktest {
namespace {

class CrashFiles : public ::testing::Test {
protected:
    // The tests use bare file names, so the current folder has to be the temporary one before any
    // file is written.
    void SetUp() override {
        dir = MakeTempDir("link_crash");
        char cwd[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, cwd);
        oldDir = cwd;
        SetCurrentDirectoryA(dir.c_str());
    }
    void TearDown() override {
        // Windows does not remove a folder that is a process's current one, so the old folder is
        // restored first.
        SetCurrentDirectoryA(oldDir.c_str());
        RemoveTree(dir);
    }
    std::string dir, oldDir;
};

using Names = std::set<std::string>;

TEST_F(CrashFiles, DumpsThenLogsThenLog1Files) {
    for (const char* n : {"b.dmp", "A.DMP", ".dmp", "x.log", "y.Log", "z.log1", "w.log1x",
                          "v.dmpx", "notes.txt", "u.log.bak"})
        WriteTestFile(n, 10, 1);
    // A folder whose name ends in .dmp is collected like a file.
    CreateDirectoryA("folder.dmp", nullptr);
    CUISocket socket;
    socket.CollectCrashFiles();
    const auto& list = socket.m_uploadFiles;
    // Four .dmp names, two .log and one .log1; the other four names only resemble them.
    ASSERT_EQ(list.size(), 7u);
    // Sets are compared because the order inside a group depends on the folder search.
    EXPECT_EQ(Names(list.begin(), list.begin() + 4),
              (Names{"b.dmp", "A.DMP", ".dmp", "folder.dmp"}));
    EXPECT_EQ(Names(list.begin() + 4, list.begin() + 6), (Names{"x.log", "y.Log"}));
    EXPECT_EQ(list[6], "z.log1");
}

TEST_F(CrashFiles, WithoutADumpOnlyLog1FilesAndTheListGrows) {
    WriteTestFile("x.log", 10, 1);
    WriteTestFile("z.log1", 10, 1);
    CUISocket socket;
    socket.CollectCrashFiles();
    EXPECT_EQ(socket.m_uploadFiles, std::vector<std::string>{"z.log1"});
    // Collecting appends without clearing, so the same name is now listed twice.
    socket.CollectCrashFiles();
    EXPECT_EQ(socket.m_uploadFiles, (std::vector<std::string>{"z.log1", "z.log1"}));
}

TEST_F(CrashFiles, FilesThatCannotBeOpenedAreSkippedAndAFailedSendKeepsTheFile) {
    WriteTestFile("held.dmp", 10, 1);
    CreateDirectoryA("folder.dmp", nullptr);
    // Share mode 0 makes every other open of the file fail until this handle is closed.
    HANDLE held = CreateFileA("held.dmp", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CUISocket socket;  // never connected: every send fails
    socket.CollectCrashFiles();
    socket.m_uploadFiles.push_back("gone.dmp");
    EXPECT_TRUE(socket.UploadCrashFiles());  // nothing could be opened: nothing to send
    CloseHandle(held);
    EXPECT_TRUE(FileExists("held.dmp"));

    // Nothing is collected again in between: held.dmp is still in the list from before.
    EXPECT_FALSE(socket.UploadCrashFiles());  // now it opens, and its begin packet fails
    EXPECT_TRUE(FileExists("held.dmp"));
    EXPECT_FALSE(socket.SendVersionReport());
}

}  // namespace
}  // namespace linktest
