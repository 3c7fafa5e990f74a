// The folder digest over a real folder, and the plan against the Patch folder beside the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader/core/patch_plan_win.h"
#include "tests/core/core_test_files.h"

using coretest::Hex;
using coretest::TempDir;

namespace {

// Digests of the bytes "abc" and "xyz", the two contents the tests here write, so a wrong pairing
// of name and content shows up.
const char* const kAbcMd5 = "900150983cd24fb0d6963f7d28e17f72";
const char* const kXyzMd5 = "d16fb36f0911f878998c136191af705e";

// Reads two digits for each byte, so "9001..." gives 0x90, 0x01 and so on. The text needs two hex
// digits for every byte of the digest.
Md5Digest FromHex(const std::string& hex) {
    Md5Digest d{};
    for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return d;
}

// Keeps the container's order, so expected lists have to follow it: "Mixed.ZIP" stands before
// "a.zip" because capitals sort first in byte order.
std::vector<std::string> Listing(const FolderDigest& digests) {
    std::vector<std::string> v;
    for (const auto& e : digests) v.push_back(e.first + "=" + Hex(e.second.data()));
    return v;
}

using V = std::vector<std::string>;

}  // namespace

TEST(DigestFolder, NonEmptyFilesOnlyByTheirOwnNames) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    dir.Write("a.zip", "abc");
    dir.Write("Mixed.ZIP", "xyz");
    dir.Write("empty.zip", "");
    // A folder with an archive's name, to show that the extension alone does not get an entry
    // digested.
    ASSERT_TRUE(CreateDirectoryA(dir.File("sub.zip").c_str(), nullptr));
    const std::string locked = dir.Write("locked.zip", "abc");
    // Share mode 0 refuses every other open while this handle lives, so it has to stay open until
    // both passes are done.
    const HANDLE held = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    const V expected = {"Mixed.ZIP=" + std::string(kXyzMd5), "a.zip=" + std::string(kAbcMd5)};
    // The folder is accepted with and without a closing backslash.
    for (const std::string& path : {dir.Path(), dir.Path() + "\\"}) {
        // Empty for each pass; otherwise the second could succeed on the first one's entries.
        FolderDigest digests;
        DigestFolder(path, digests);
        EXPECT_EQ(Listing(digests), expected) << path;  // the locked file's digest failed: left out
    }
    CloseHandle(held);
}

TEST(DigestFolder, AFolderWithOneFileAndAMissingFolder) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    dir.Write("only.zip", "abc");
    FolderDigest digests;
    DigestFolder(dir.Path(), digests);
    EXPECT_EQ(Listing(digests), (V{"only.zip=" + std::string(kAbcMd5)}));

    // A missing folder gives an empty result, not an exception.
    FolderDigest none;
    DigestFolder(dir.File("missing"), none);
    EXPECT_TRUE(none.empty());
}

TEST(GetExeDir, TheProgramsOwnFolder) {
    const std::string dir = GetExeDir();
    ASSERT_FALSE(dir.empty());
    // Callers add "\\Patch" themselves, so a closing backslash here would be doubled.
    EXPECT_NE(dir.back(), '\\');
    const DWORD attributes = GetFileAttributesA(dir.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    char module[MAX_PATH] = {0};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(std::string(module).rfind(dir + "\\", 0), 0u);
}

// The Patch folder beside this test program belongs to this test alone.
class PatchFolder : public ::testing::Test {
protected:
    // Clears first because CreateDirectoryA fails on a folder left by an interrupted run.
    void SetUp() override {
        folder = GetExeDir() + "\\Patch";
        Clear();
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    }
    void TearDown() override { Clear(); }
    // Works on a flat folder. DeleteFileA simply fails for "." and "..", and a missing folder
    // skips the loop, so calling this twice does no harm. The search handle is closed before
    // RemoveDirectoryA, which needs an empty folder that nothing holds open.
    void Clear() {
        WIN32_FIND_DATAA found;
        const HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileA((folder + "\\" + found.cFileName).c_str());
            } while (FindNextFileA(h, &found));
            FindClose(h);
        }
        RemoveDirectoryA(folder.c_str());
    }
    // The file is closed before returning, since share mode 0 would keep the digest from opening
    // it. A failed ASSERT_NE leaves only this helper; the test itself runs on.
    void Put(const std::string& name, const std::string& bytes) {
        const HANDLE h = CreateFileA((folder + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
    }
    std::string folder;
};

// Five pairs give six jobs, the last one leading to the latest version. Only 1TO2 meets both
// conditions. 6TO7 is the reverse of 5TO6: listed by the server, but with no file in the folder.
TEST_F(PatchFolder, PresentEmptyWrongDigestAndOtherCase) {
    Put("1.0.0.1TO1.0.0.2.zip", "abc");  // right digest: present
    Put("1.0.0.2TO1.0.0.3.zip", "");     // empty: not digested
    Put("1.0.0.3TO1.0.0.4.zip", "xyz");  // the server lists another digest
    // Windows would open this file under the plan's spelling too, so state 1 shows that names are
    // compared as exact texts.
    Put("1.0.0.4to1.0.0.5.ZIP", "abc");  // another letter case than the plan's name
    Put("1.0.0.5TO1.0.0.6.zip", "abc");  // right digest, but the server does not list it
    DigestMap reply;
    for (const char* name : {"1.0.0.1TO1.0.0.2.zip", "1.0.0.2TO1.0.0.3.zip", "1.0.0.3TO1.0.0.4.zip",
                             "1.0.0.4TO1.0.0.5.zip", "1.0.0.6TO1.0.0.7.zip"})
        reply[name] = CZFileNameAndMD5(name, FromHex(kAbcMd5));
    const PatchChain chain = {{"1.0.0.2", "Http"}, {"1.0.0.3", "Http"}, {"1.0.0.4", "Http"},
                              {"1.0.0.5", "Http"}, {"1.0.0.6", "Http"}};
    CLoaderSettings settings;
    settings.m_strFileVersion = "1.0.0.1";
    settings.m_strLatestVersion = "1.0.0.7";
    PlanPatches(reply, {}, chain, settings);

    V jobs;
    for (const auto& j : settings.m_patchJobs) jobs.push_back(j.name + ":" + std::to_string(j.state));
    EXPECT_EQ(jobs, (V{"1.0.0.1TO1.0.0.2.zip:2", "1.0.0.2TO1.0.0.3.zip:1", "1.0.0.3TO1.0.0.4.zip:1",
                       "1.0.0.4TO1.0.0.5.zip:1", "1.0.0.5TO1.0.0.6.zip:1", "1.0.0.6TO1.0.0.7.zip:1"}));
    EXPECT_EQ(settings.m_httpFiles, (V{"1.0.0.2TO1.0.0.3.zip", "1.0.0.3TO1.0.0.4.zip", "1.0.0.4TO1.0.0.5.zip",
                                       "1.0.0.5TO1.0.0.6.zip", "1.0.0.6TO1.0.0.7.zip"}));
    EXPECT_TRUE(settings.m_ftpFiles.empty());
}

TEST_F(PatchFolder, NoPatchFolderMeansEverythingIsDownloaded) {
    // SetUp has just created the folder; this removes it again, and TearDown copes with its
    // absence.
    Clear();
    DigestMap reply;
    reply["1.0.0.1TO1.0.0.2.zip"] = CZFileNameAndMD5("1.0.0.1TO1.0.0.2.zip", FromHex(kAbcMd5));
    CLoaderSettings settings;
    settings.m_strFileVersion = "1.0.0.1";
    settings.m_strLatestVersion = "1.0.0.2";
    PlanPatches(reply, {{"1.0.0.1", "Ftp"}}, {}, settings);
    ASSERT_EQ(settings.m_patchJobs.size(), 1u);
    EXPECT_EQ(settings.m_patchJobs[0].state, JOB_DOWNLOAD);
    EXPECT_EQ(settings.m_ftpFiles, (V{"1.0.0.1TO1.0.0.2.zip"}));
}
