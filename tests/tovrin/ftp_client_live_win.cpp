// FTP_Client over WinInet against the local FTP server (started by with-ftp.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tovrin/live_env_win.h"
#include "tovrin/ftp_client.h"

using namespace Ferrix_FTP_Client;

namespace {

// Downloads files from a local FTP server and compares them with the copies in the server's own
// folder, read directly from disk. Each test connects through the fixture, downloads into a folder
// of its own, then checks the return codes, the local file and, where they matter, the callbacks
// the client made on the recorder. The recorder adds up across downloads, so a test that checks
// the callbacks of a second one first assigns a fresh Recorder. Ports, login and root folder come
// from environment variables.
class Recorder : public FTP_CallBack {
public:
    void OnDownloadStart(const char*, std::uint64_t t, std::uint64_t r) override {
        ++starts;
        total = t;
        resumed = r;
    }
    void OnDownloadProgress(const char* path, std::uint64_t received, std::uint64_t block) override {
        progress.push_back(received);
        EXPECT_EQ(5120u, block);
        // What the file on disk holds at this moment, read by name beside the open handle.
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        if (GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
            const std::uint64_t onDisk =
                (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            // The comparison comes first because the values are unsigned: with more on disk than
            // reported, the subtraction would wrap to a huge number. 10240 reported and 5120 on
            // disk gives 5120 ahead.
            if (received > onDisk) mostAhead = std::max(mostAhead, received - onDisk);
        }
    }
    void OnDownloadDone(const char*) override { ++done; }
    int CheckDownload(const char*) override {
        ++checks;
        return 1;
    }
    int starts = 0, done = 0, checks = 0;
    std::uint64_t total = 0, resumed = 0;
    std::vector<std::uint64_t> progress;
    std::uint64_t mostAhead = 0;  // progress beyond the bytes on disk, at most
};

// Every file below `folder` whose size is `size`.
void FindFilesOfSize(const std::string& folder, std::uint64_t size, std::vector<std::string>& out) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        // Without this the search would descend into the same folder again and again.
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            FindFilesOfSize(path, size, out);
        } else if (((static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) |
                    found.nFileSizeLow) == size) {
            out.push_back(path);
        }
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

class FtpClientLive : public testing::Test {
protected:
    void SetUp() override {
        folder = live::NewFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    int Connect(const std::string& password, const char* portVariable = "TOVRIN_FTP_PORT") {
        return client.Connect("127.0.0.1", live::Env("TOVRIN_FTP_USER"), password,
                              static_cast<std::uint16_t>(std::atoi(live::Env(portVariable).c_str())));
    }
    std::string Served(const std::string& name) {
        return live::ReadFile(live::Env("TOVRIN_FTP_ROOT") + "\\" + name);
    }

    Recorder recorder;
    // Declared after recorder, whose address it is given, so it is destroyed first. Tests reset
    // the recorder by assignment, which leaves that address valid.
    FTP_Client client{&recorder};
    std::string folder;
};

TEST_F(FtpClientLive, WholeFilesWithTheirProgressCalls) {
    ASSERT_EQ(0, Connect(live::Env("TOVRIN_FTP_PASSWORD")));
    struct Case {
        const char* name;
        std::size_t size;
        std::vector<std::uint64_t> progress;
    };
    // Progress comes once per full 5120-byte block, with the running total: 15360 bytes give three
    // calls, while 5119 fall one byte short of the first and give none. Start, check and done are
    // still expected once each, even for the empty file.
    const Case cases[] = {{"exact.bin", 15360, {5120, 10240, 15360}},
                          {"short.bin", 5119, {}},
                          {"empty.bin", 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = Recorder();
        const std::string local = folder + "\\" + c.name;
        ASSERT_EQ(0, client.Download(c.name, local, false));
        EXPECT_EQ(1, recorder.starts);
        EXPECT_EQ(c.size, recorder.total);
        EXPECT_EQ(0u, recorder.resumed);
        EXPECT_EQ(c.progress, recorder.progress);
        EXPECT_EQ(1, recorder.checks);
        EXPECT_EQ(1, recorder.done);
        const std::string got = live::ReadFile(local);
        EXPECT_EQ(c.size, got.size());
        EXPECT_TRUE(got == Served(c.name));
    }
}

// Several of the local file's large pieces: written while the next ones are received.
TEST_F(FtpClientLive, LargeFile) {
    ASSERT_EQ(0, Connect(live::Env("TOVRIN_FTP_PASSWORD")));
    const std::string whole = Served("large.bin");
    ASSERT_EQ(5120u * 700 + 4321, whole.size());
    const std::string local = folder + "\\large.bin";
    ASSERT_EQ(0, client.Download("large.bin", local, false));
    EXPECT_EQ(whole.size(), recorder.total);
    // 3588321 bytes hold 700 full blocks; the last 4321 bytes bring no call, so the final report
    // stops at 3584000.
    ASSERT_EQ(700u, recorder.progress.size());
    EXPECT_EQ(5120u * 700, recorder.progress.back());
    EXPECT_EQ(1, recorder.done);
    EXPECT_TRUE(live::ReadFile(local) == whole);
    // Progress never runs more than one piece ahead of the file on disk.
    EXPECT_LE(recorder.mostAhead, kLocalFileHeldBack);

    // No hidden copy of the download stays behind in the system's internet cache.
    char appData[MAX_PATH] = {};
    ASSERT_NE(0u, GetEnvironmentVariableA("LOCALAPPDATA", appData, MAX_PATH));
    std::vector<std::string> copies;
    // Searches by size alone, so a copy is found whatever name or subfolder it was given.
    FindFilesOfSize(appData, whole.size(), copies);
    // front() is evaluated only when the check fails, that is, when the list has an entry.
    EXPECT_TRUE(copies.empty()) << copies.front();

    // Resumed from the middle of a piece.
    const std::string partial = folder + "\\partial.bin";
    // 1500000 is 292 blocks of 5120 and 4960 bytes more, so it does not fall on a block boundary.
    ASSERT_TRUE(live::WriteFile(partial, whole.substr(0, 1500000)));
    recorder = Recorder();
    ASSERT_EQ(0, client.Download("large.bin", partial, true));
    EXPECT_EQ(1500000u, recorder.resumed);
    EXPECT_TRUE(live::ReadFile(partial) == whole);
}

// Without resume an existing local file is replaced, also when it is longer than the download.
TEST_F(FtpClientLive, ReplacesAnExistingLocalFile) {
    ASSERT_EQ(0, Connect(live::Env("TOVRIN_FTP_PASSWORD")));
    const std::string local = folder + "\\short.bin";
    // 20480 bytes under a download of 5119: if the old file were not cut, its x bytes would remain
    // at the end.
    ASSERT_TRUE(live::WriteFile(local, std::string(5120 * 4, 'x')));
    ASSERT_EQ(0, client.Download("short.bin", local, false));
    EXPECT_TRUE(live::ReadFile(local) == Served("short.bin"));
}

TEST_F(FtpClientLive, ResumeOntoAPartialFileAndOntoNone) {
    ASSERT_EQ(0, Connect(live::Env("TOVRIN_FTP_PASSWORD")));
    const std::string whole = Served("resume.bin");
    ASSERT_EQ(5120u * 40 + 333, whole.size());

    const std::string partial = folder + "\\partial.bin";
    ASSERT_TRUE(live::WriteFile(partial, whole.substr(0, 7000)));
    ASSERT_EQ(0, client.Download("resume.bin", partial, true));
    EXPECT_EQ(7000u, recorder.resumed);
    EXPECT_EQ(whole.size(), recorder.total);
    ASSERT_FALSE(recorder.progress.empty());
    // Reports count from the start of the file, but blocks count from the resume point: the first
    // is at 7000 + 5120 = 12120.
    EXPECT_EQ(7000u + 5120, recorder.progress.front());
    // 205133 - 7000 leaves 198133 bytes, which is 38 full blocks and a rest of 3573 without a
    // call.
    EXPECT_EQ((whole.size() - 7000) / 5120, recorder.progress.size());
    EXPECT_TRUE(live::ReadFile(partial) == whole);

    recorder = Recorder();
    // Asking to resume with no local file is no error: the download starts at 0 and reports all 40
    // full blocks of the 205133 bytes.
    const std::string none = folder + "\\none.bin";
    ASSERT_EQ(0, client.Download("resume.bin", none, true));
    EXPECT_EQ(0u, recorder.resumed);
    EXPECT_EQ(40u, recorder.progress.size());
    EXPECT_TRUE(live::ReadFile(none) == whole);
}

// Wine's FtpGetFileSize answers 0; a server without SIZE still gives the size by its listing.
TEST_F(FtpClientLive, ServerWithoutSizeCommand) {
    ASSERT_EQ(0, Connect(live::Env("TOVRIN_FTP_PASSWORD"), "TOVRIN_FTP_PORT_NO_SIZE"));
    const std::string whole = Served("resume.bin");
    const std::string local = folder + "\\resume.bin";
    ASSERT_TRUE(live::WriteFile(local, whole.substr(0, 5120 * 3)));
    ASSERT_EQ(0, client.Download("resume.bin", local, true));
    EXPECT_EQ(whole.size(), recorder.total);
    EXPECT_EQ(5120u * 3, recorder.resumed);
    EXPECT_TRUE(live::ReadFile(local) == whole);
}

TEST_F(FtpClientLive, WrongPassword) {
    EXPECT_EQ(FTP_ERR_CONNECT, Connect("not-the-password"));
    // A refused login leaves the client unconnected, and Download must then give up before it
    // creates the local file, unlike the case of a missing remote file below.
    EXPECT_EQ(FTP_ERR_NOT_CONNECTED, client.Download("exact.bin", folder + "\\x.bin", false));
    EXPECT_FALSE(live::Exists(folder + "\\x.bin"));
}

TEST_F(FtpClientLive, MissingRemoteFile) {
    ASSERT_EQ(0, Connect(live::Env("TOVRIN_FTP_PASSWORD")));
    const std::string local = folder + "\\missing.bin";
    EXPECT_EQ(FTP_ERR_OPEN_REMOTE, client.Download("missing.bin", local, false));
    // The start call depends on the remote file being opened, so here there must be none.
    EXPECT_EQ(0, recorder.starts);
    // The local file was created before the remote one was asked for, and stays.
    EXPECT_TRUE(live::Exists(local));
    // The connection still serves the next file.
    EXPECT_EQ(0, client.Download("short.bin", local, false));
}

}  // namespace
