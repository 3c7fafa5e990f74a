// MD5 against RFC 1321's vectors and digests taken with md5sum, the 384-byte pieces of the double
// buffer, and DigestFile on real files. Runs in both builds (the Windows one opens through Win32).
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "loader/core/md5.h"
#include "tests/core/core_test_files.h"

using coretest::Hex;
using coretest::Pattern;
using coretest::TempDir;

namespace {

// The full message texts are repeated here so that a change of wording fails a test. kOpenText is
// only the beginning: the path and an exclamation mark follow it.
const char* const kAddDataText = "FileDigest ERROR: in CMD5::AddData(), Data Length should be >= 0!";
const char* const kFinalText = "FileDigest ERROR: in CMD5::FinalDigest(), No data Added before call!";
const char* const kOpenText = "FileDigest ERROR: in IMessageDigest::DigestFile(): Cannot open File ";
const char* const kCtorText = "CDoubleBuffering: Referenced File not Opened or in Bad State!";
const char* const kGetDataText = "CDoubleBuffering::GetData(): Illegal iDataLen!";

// AddData is called even for an empty string, because FinalDigest throws unless some AddData call
// came first, if only with length 0.
std::string Md5Of(const std::string& bytes) {
    CMD5 md5;
    unsigned char out[16];
    md5.AddData(reinterpret_cast<const unsigned char*>(bytes.data()),
                static_cast<int32_t>(bytes.size()));
    md5.FinalDigest(out);
    return Hex(out);
}

// Turns an exception into its text so that it can be compared with the constants above. Only
// std::runtime_error is caught; another type escapes and fails the test. The fixed return text
// marks a call that threw nothing.
template <typename Fn>
std::string ThrownText(Fn fn) {
    try {
        fn();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// Sizes around the 384-byte pieces and 512-byte halves; digests of Pattern(n) taken with md5sum.
struct SizedDigest {
    size_t size;
    const char* md5;
};
const SizedDigest kSized[] = {
    {1, "93b885adfe0da089cdf634904fd59f71"},    {383, "15438306bbba768bf6a2c8791f7f1a99"},
    {384, "5dd56424c057775f1266e32b9dadd6dc"},  {385, "a6572ee28c592dd6c281c58ed4624fd5"},
    {511, "c5580a822d4b5672a8cd43232673b26a"},  {512, "7ea46ef9277b99b80a7d334316bed26f"},
    {513, "5e7b459a1d875c3cad4445b455d18112"},  {767, "9dd95f246069d9799daab41fef138401"},
    {768, "7dfca09559f07eec7a3bf3f6e855321a"},  {769, "922c2a3eac84a77ca047d2a9af0f239b"},
    {1023, "47d72a045d48a797640db7b5919f4912"}, {1024, "6cd8e81aa97eb4792758fbcb7304bf4d"},
    {1025, "f85a696adad4e94fc175c4afe0186cb6"}, {2048, "56dba68f58fa6f1130b9cbb245d9a461"},
    {3000, "fc1fee909557030a08cb680ecddda6df"},
};

}  // namespace

TEST(Md5, Rfc1321Vectors) {
    const struct {
        const char* text;
        const char* md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5Of(c.text), c.md5) << '"' << c.text << '"';
}

// Chunk sizes lie on both sides of MD5's 64-byte block and of the 56-byte point where padding
// begins to spill over, so bytes carried between calls meet the block end at many positions. The
// last chunk may be short: with 7, 428 full chunks cover 2996 bytes and 4 remain.
TEST(Md5, AnySplitOfTheDataGivesTheSameDigest) {
    const std::string data = Pattern(3000);
    for (size_t chunk : {1u, 7u, 55u, 56u, 57u, 63u, 64u, 65u, 127u, 384u, 1000u}) {
        CMD5 md5;
        for (size_t at = 0; at < data.size(); at += chunk) {
            const size_t n = std::min(chunk, data.size() - at);
            md5.AddData(reinterpret_cast<const unsigned char*>(data.data() + at),
                        static_cast<int32_t>(n));
        }
        unsigned char out[16];
        md5.FinalDigest(out);
        EXPECT_EQ(Hex(out), "fc1fee909557030a08cb680ecddda6df") << "chunk " << chunk;
    }
}

// Modulo 64, the table's sizes leave 0, 1, 56 or 63 bytes in the last block. For 3000 bytes, 46
// blocks leave 56; the 0x80 marker then takes the 57th byte, the 8-byte bit count no longer fits,
// and one more block is needed.
TEST(Md5, PaddingAtEveryLengthAroundTheBlockEnd) {
    // 55 and 56 bytes are where the bit count stops fitting in the last block.
    for (const auto& s : kSized) EXPECT_EQ(Md5Of(Pattern(s.size)), s.md5) << s.size;
}

// The object remembers whether AddData was called, not whether bytes arrived. FinalDigest needs
// that flag, and both FinalDigest and Reset clear it.
TEST(Md5, DataFlagRules) {
    CMD5 md5;
    unsigned char out[16];
    EXPECT_EQ(ThrownText([&] { md5.FinalDigest(out); }), kFinalText);

    md5.AddData(nullptr, 0);  // nothing added, but data was given
    md5.FinalDigest(out);
    EXPECT_EQ(Hex(out), "d41d8cd98f00b204e9800998ecf8427e");
    // FinalDigest reset the object.
    EXPECT_EQ(ThrownText([&] { md5.FinalDigest(out); }), kFinalText);

    const unsigned char byte = 'a';
    // A negative length is refused with an exception of its own.
    EXPECT_EQ(ThrownText([&] { md5.AddData(&byte, -1); }), kAddDataText);
    md5.AddData(&byte, 1);
    // Reset drops the byte just added together with the flag, so FinalDigest refuses as it does on
    // a new object.
    md5.Reset();
    EXPECT_EQ(ThrownText([&] { md5.FinalDigest(out); }), kFinalText);
}

// FinalDigest leaves the object ready for new input with no Reset between. State left over from
// one round would change the digest of the next.
TEST(Md5, OneObjectDigestsManyInputsInTurn) {
    CMD5 md5;
    unsigned char out[16];
    const std::string abc = "abc";
    for (int i = 0; i < 3; ++i) {
        md5.AddData(reinterpret_cast<const unsigned char*>(abc.data()), 3);
        md5.FinalDigest(out);
        EXPECT_EQ(Hex(out), "900150983cd24fb0d6963f7d28e17f72");
    }
}

TEST(DoubleBuffering, PiecesOf384ThenTheRestThenZero) {
    // The table starts at 1, so the empty stream is added by hand; it must give 0 on the very
    // first call.
    std::vector<size_t> sizes = {0};
    for (const auto& s : kSized) sizes.push_back(s.size);
    for (size_t size : sizes) {
        const std::string data = Pattern(size);
        std::istringstream in(data);
        unsigned char buffer[1024];
        unsigned char piece[384];
        CDoubleBuffering reader(in, buffer);
        std::string joined;
        std::vector<int32_t> lengths;
        for (int32_t n = reader.GetData(piece); n > 0; n = reader.GetData(piece)) {
            lengths.push_back(n);
            joined.append(reinterpret_cast<const char*>(piece), static_cast<size_t>(n));
            // Stops a reader that never returns 0. The largest size, 3000, needs only 8 pieces.
            ASSERT_LT(lengths.size(), 100u);
        }
        EXPECT_EQ(reader.GetData(piece), 0) << size;  // and from then on
        EXPECT_EQ(joined, data) << size;
        // For 3000 bytes this expects seven pieces of 384 and one of 312; for 768, two full pieces
        // and no empty third one. Short pieces are thus allowed only at the end, even where a
        // piece crosses from one 512-byte half into the other.
        const size_t whole = size / 384, rest = size % 384;
        std::vector<int32_t> expected(whole, 384);
        if (rest) expected.push_back(static_cast<int32_t>(rest));
        EXPECT_EQ(lengths, expected) << size;
    }
}

// A stream whose read fails part-way (the stream buffer throws, the stream goes bad without
// reaching its end) must still end the pieces cleanly: never a piece longer than 384 bytes,
// never a byte that was not read from the stream. Failing at every 128-byte offset reaches every
// buffer position.
TEST(DoubleBuffering, AReadErrorEndsThePiecesWithoutOverrunningThem) {
    class FailingBuf : public std::streambuf {
    public:
        // Keeps its own copy of the data because setg needs pointers to non-const characters.
        FailingBuf(const std::string& data, size_t failAt) : m_data(data), m_failAt(failAt) {}

    protected:
        // Hands out runs of at most 100 bytes until m_failAt is reached, then throws. With
        // m_failAt at 128 the stream receives 100 bytes, then 28, then the error.
        int_type underflow() override {
            if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
            // The istream catches this and sets badbit. It does not rethrow, because its exception
            // mask is left at the default, so the reader sees a bad stream without end-of-file.
            if (m_served >= m_failAt) throw std::runtime_error("read error");
            const size_t n = std::min<size_t>(100, m_failAt - m_served);
            char* p = &m_data[m_served];
            setg(p, p, p + n);
            m_served += n;
            return traits_type::to_int_type(*gptr());
        }

    private:
        std::string m_data;
        size_t m_failAt;
        // Bytes handed out so far. It never passes m_failAt, which also keeps setg inside m_data,
        // as the largest offset tested is 3072 of 4096 bytes.
        size_t m_served = 0;
    };

    const std::string data = Pattern(4096);
    for (size_t failAt = 128; failAt <= 3072; failAt += 128) {
        FailingBuf buf(data, failAt);
        std::istream in(&buf);
        unsigned char buffer[1024];
        std::vector<unsigned char> piece(384);  // exactly the room GetData may use
        CDoubleBuffering reader(in, buffer);
        std::string joined;
        for (int32_t n = reader.GetData(piece.data()); n > 0; n = reader.GetData(piece.data())) {
            ASSERT_LE(n, 384) << failAt;
            joined.append(reinterpret_cast<const char*>(piece.data()), static_cast<size_t>(n));
            // More bytes than the stream delivered would mean that stale or unfilled buffer
            // content came out as data.
            ASSERT_LE(joined.size(), failAt) << failAt;
        }
        // The bytes of the failing read itself are lost to the stream; what came out is the start.
        EXPECT_EQ(joined, data.substr(0, joined.size())) << failAt;
    }
}

// Lengths from 1 up to 512, the size of one buffer half, are accepted. Most of them do not divide
// 512, so pieces must be joined across the halves; 5000 bytes in pieces of 512 end with one of
// 392.
TEST(DoubleBuffering, OtherPieceLengthsStillJoinToTheFile) {
    const std::string data = Pattern(5000);
    for (int32_t len : {1, 64, 100, 383, 511, 512}) {
        std::istringstream in(data);
        unsigned char buffer[1024];
        std::vector<unsigned char> piece(static_cast<size_t>(len));
        CDoubleBuffering reader(in, buffer, len);
        std::string joined;
        for (int32_t n = reader.GetData(piece.data()); n > 0; n = reader.GetData(piece.data())) {
            ASSERT_LE(n, len);
            joined.append(reinterpret_cast<const char*>(piece.data()), static_cast<size_t>(n));
        }
        EXPECT_EQ(joined, data) << len;
    }
}

TEST(DoubleBuffering, Refusals) {
    std::ifstream notOpen;
    unsigned char buffer[1024];
    // A stream that was never opened still reports good(), unlike the failed open below, which has
    // failbit set. Both must be refused.
    EXPECT_EQ(ThrownText([&] { CDoubleBuffering reader(notOpen, buffer); }), kCtorText);
    std::ifstream openFailed("no such file, never made");
    EXPECT_EQ(ThrownText([&] { CDoubleBuffering reader(openFailed, buffer); }), kCtorText);

    std::istringstream bad("abc");
    bad.setstate(std::ios::badbit);
    EXPECT_EQ(ThrownText([&] { CDoubleBuffering reader(bad, buffer); }), kCtorText);

    for (int32_t len : {0, -1, 513}) {
        std::istringstream in("abc");
        // Built outside ThrownText because the constructor accepts a bad length; the first GetData
        // call is what refuses it. 513 is one more than a buffer half.
        CDoubleBuffering reader(in, buffer, len);
        unsigned char piece[1024];
        EXPECT_EQ(ThrownText([&] { reader.GetData(piece); }), kGetDataText) << len;
    }
}

class DigestFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(dir.Ok()); }
    TempDir dir;
};

TEST_F(DigestFileTest, FilesOfEverySizeMatchMd5sum) {
    CMD5 md5;  // one object for all files, as the folder digest uses it
    for (const auto& s : kSized) {
        const std::string path = dir.Write("f" + std::to_string(s.size) + ".zip", Pattern(s.size));
        unsigned char out[16];
        md5.DigestFile(path, out);
        EXPECT_EQ(Hex(out), s.md5) << s.size;
    }
}

// An empty file yields no piece and therefore counts as no data added, unlike AddData with length
// 0, which gives the digest of empty input. Callers that digest files must expect this exception.
TEST_F(DigestFileTest, EmptyFileThrowsTheFinalDigestText) {
    const std::string path = dir.Write("empty.zip", "");
    CMD5 md5;
    unsigned char out[16];
    EXPECT_EQ(ThrownText([&] { md5.DigestFile(path, out); }), kFinalText);
}

TEST_F(DigestFileTest, MissingFileNamesThePathAsPassed) {
    const std::string path = dir.File("no such.zip");
    CMD5 md5;
    unsigned char out[16];
    EXPECT_EQ(ThrownText([&] { md5.DigestFile(path, out); }), kOpenText + path + "!");
    const std::string folder = dir.Path();  // a folder is no file to digest
    // Only the fact that it throws is checked here, not the message.
    EXPECT_NE(ThrownText([&] { md5.DigestFile(folder, out); }), "(nothing thrown)");
}

TEST_F(DigestFileTest, ProcessLocaleIsRestoredOnEveryPath) {
    std::setlocale(LC_ALL, "C");
    // Copied into a string because a later setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    CMD5 md5;
    unsigned char out[16];
    md5.DigestFile(dir.Write("a.zip", "abc"), out);
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
    EXPECT_EQ(Hex(out), "900150983cd24fb0d6963f7d28e17f72");
    // The returned text is not needed; ThrownText only absorbs the exception so that the locale
    // can be checked after a failed open too.
    ThrownText([&] { md5.DigestFile(dir.File("missing.zip"), out); });
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
}
