// DigestFile's Win32 open: it shares the file with every other opener, and names in the ANSI code
// page (936 here) open.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "loader/core/md5.h"
#include "tests/core/core_test_files.h"

using coretest::Hex;
using coretest::TempDir;

namespace {

const char* const kAbcMd5 = "900150983cd24fb0d6963f7d28e17f72";

// Folds both outcomes into one text, the hex digest or the exception's message, so a single
// EXPECT_EQ covers success and refusal. An exception that is not a std::runtime_error passes
// through and fails the test.
std::string DigestOrError(const std::string& path) {
    CMD5 md5;
    unsigned char out[16];
    try {
        md5.DigestFile(path, out);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return Hex(out);
}

class HeldFile {
public:
    // A constructor cannot use ASSERT_TRUE, so a failed open is kept as INVALID_HANDLE_VALUE and
    // the test has to ask Ok() before it relies on the hold.
    HeldFile(const std::string& path, DWORD access, DWORD share)
        : m_handle(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    }
    bool Ok() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

class DigestFileWin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Ok()); }
    TempDir dir;
};

}  // namespace

TEST_F(DigestFileWin, FileHeldOpenByAnotherHandle) {
    const std::string path = dir.Write("held.zip", "abc");
    // Windows checks sharing both ways: the digest's read must be allowed by the holder's share
    // mode, and the holder's access by the digest's. So the writer rows need an open that shares
    // writes, and the DELETE row one that shares deletes.
    const struct {
        const char* what;
        DWORD access;
        DWORD share;
        bool digested;
    } cases[] = {
        {"writer sharing reads and writes", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"reader with delete access, sharing everything", GENERIC_READ | DELETE,
         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
        {"writer sharing only reads", GENERIC_WRITE, FILE_SHARE_READ, true},
        {"writer sharing no reads", GENERIC_WRITE, FILE_SHARE_WRITE, false},
        {"exclusive reader", GENERIC_READ, 0, false},
    };
    for (const auto& c : cases) {
        // Closed at the end of each round, so one row's share mode cannot affect the next.
        HeldFile held(path, c.access, c.share);
        ASSERT_TRUE(held.Ok()) << c.what;
        const std::string expected =
            c.digested ? std::string(kAbcMd5)
                       : "FileDigest ERROR: in IMessageDigest::DigestFile(): Cannot open File " +
                             path + "!";
        EXPECT_EQ(DigestOrError(path), expected) << c.what;
    }
}

TEST_F(DigestFileWin, NameInTheChineseCodePage) {
    ASSERT_EQ(GetACP(), 936u);
    const std::string name = "补丁包1.0.0.1TO1.0.0.2.zip";  // held in code page 936
    // Without the cast, a byte above 0x7F would be negative where char is signed.
    ASSERT_GT(static_cast<unsigned char>(name[0]), 0x80);
    const std::string path = dir.File(name);
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, "abc", 3, &written, nullptr);
    // Opened with share mode 0, so the digest below could not open the file before this close.
    CloseHandle(h);
    EXPECT_EQ(DigestOrError(path), kAbcMd5);
    const std::string missing = dir.File("缺少.zip");
    EXPECT_EQ(DigestOrError(missing),
              "FileDigest ERROR: in IMessageDigest::DigestFile(): Cannot open File " + missing + "!");
}

TEST_F(DigestFileWin, LargeFileAcrossManyReadBlocks) {
    // Several of the open's 64 KiB read blocks, ending inside one: 200 000 bytes of the pattern.
    const std::string path = dir.Write("big.zip", coretest::Pattern(200000));
    // 200000 = 3 * 65536 + 3392: three full blocks, then a short one.
    EXPECT_EQ(DigestOrError(path), "78bcc89c082c48f2f68843beca96b86b");
}
