/*
 * Exercises the stream in which packets are built and read: little-endian integers, texts preceded
 * by a four-byte count, and separate read and write positions. A write that does not fit below the
 * capacity changes nothing. A read that does not fit zeroes a number or buffer, leaves a text
 * alone and jumps to the end, so the reads after it fail as well. The reference count is tested
 * apart, on a heap stream.
 */
#include "loader/link/binary_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies only the written and still unread bytes, so a test that has read nothing sees the whole
// content.
std::vector<unsigned char> Bytes(const Binary_Stream& s) {
    return std::vector<unsigned char>(s.Data() + s.ReadPos(), s.Data() + s.WritePos());
}

TEST(BinaryStream, CreatedEmptyWithOneReference) {
    Binary_Stream s(100);
    EXPECT_EQ(s.Capacity(), 100);
    EXPECT_EQ(s.WritePos(), 0);
    EXPECT_EQ(s.ReadPos(), 0);
    EXPECT_EQ(s.RefCount(), 1);
}

TEST(BinaryStream, IntegersAndTextsAreLittleEndianWithByteCounts) {
    Binary_Stream s(64);
    s.WriteInt32(0x01020304).WriteInt32(-2).WriteString("ab").WriteString("");
    const std::vector<unsigned char> want = {4, 3, 2, 1, 0xfe, 0xff, 0xff, 0xff,
                                             2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0};
    EXPECT_EQ(Bytes(s), want);
}

struct WriteCase {
    const char* name;
    int32_t capacity;
    // The write position is set directly, so a case can begin near the end without filling the
    // stream first.
    int32_t startPos;
    size_t textLength;
    int32_t wantPos;
};

class WriteStringFits : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteStringFits, WritesAllOrNothing) {
    const WriteCase& c = GetParam();
    Binary_Stream s(c.capacity);
    // The 0xAA fill makes a stray write visible, since neither a small count nor the 'x' text
    // contains that byte.
    std::memset(s.Data(), 0xAA, static_cast<size_t>(s.Capacity()));
    s.SetWritePos(c.startPos);
    // The text needs 4 bytes for its count as well: from 12, 84 characters end at 12 + 4 + 84 =
    // 100, while 85 would end at 101 and are refused.
    s.WriteString(std::string(c.textLength, 'x'));
    EXPECT_EQ(s.WritePos(), c.wantPos);
    if (c.wantPos == c.startPos) {
        // Nothing at all was written: neither the count nor part of the text.
        for (int32_t i = c.startPos; i < c.capacity; ++i) ASSERT_EQ(s.Data()[i], 0xAA) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriteStringFits,
    ::testing::Values(WriteCase{"exact_fit", 100, 12, 84, 100},
                      WriteCase{"one_too_many", 100, 12, 85, 12},
                      WriteCase{"empty_text", 16, 12, 0, 16},
                      WriteCase{"no_room_for_count", 15, 12, 0, 12},
                      WriteCase{"full_stream", 12, 12, 0, 12}),
    [](const ::testing::TestParamInfo<WriteCase>& i) { return std::string(i.param.name); });

TEST(BinaryStream, WriteInt32NeedsFourBytes) {
    Binary_Stream s(7);
    // The first integer ends at 4, which leaves 3 bytes, so the second is dropped whole.
    s.WriteInt32(1).WriteInt32(2);
    EXPECT_EQ(s.WritePos(), 4);
}

TEST(BinaryStream, ReadsBackWhatWasWritten) {
    Binary_Stream s(64);
    s.WriteInt32(-7).WriteString("hello").WriteString("");
    int32_t v = 0;
    std::string a, b;
    s.ReadInt32(v).ReadString(a).ReadString(b);
    EXPECT_EQ(v, -7);
    EXPECT_EQ(a, "hello");
    EXPECT_EQ(b, "");
    EXPECT_EQ(s.ReadPos(), 4 + 9 + 4);
}

// A stream whose bytes are exactly `bytes`, as a received packet is.
std::unique_ptr<Binary_Stream> Received(const std::vector<unsigned char>& bytes) {
    // Capacity equals the number of bytes, so the end of the data and the end of the stream are
    // the same place.
    auto s = std::make_unique<Binary_Stream>(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty()) s->WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    return s;
}

TEST(BinaryStream, ReadThatDoesNotFitMovesToTheEnd) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // Each stream starts with one failing ReadString; a well-formed text follows it.
    const Case cases[] = {
        {"count_1000_with_20_left",
         {0xe8, 0x03, 0, 0, 1, 0, 0, 0, 'a', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"count_minus_one", {0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 'a'}},
        {"count_cut_short", {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Received(c.bytes);
        // A preset value tells "left untouched" apart from "cleared".
        std::string text = "kept";
        s->ReadString(text);
        EXPECT_EQ(text, "kept");
        EXPECT_EQ(s->ReadPos(), s->Capacity());
        int32_t v = 99;
        std::string later;
        unsigned char digest[16];
        std::memset(digest, 0x55, sizeof digest);
        // Had the failed read stopped just past the bad count, these reads would find the
        // well-formed text behind it.
        s->ReadInt32(v).ReadString(later).ReadBytes(digest, 16);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(later, "");
        for (unsigned char d : digest) EXPECT_EQ(d, 0);
    }
}

TEST(BinaryStream, ShortHeaderReadsAsZeros) {
    auto s = Received({8, 0, 0, 0, 1, 0, 0, 0});
    int32_t header[3] = {9, 9, 9};
    // 12 bytes are asked for and 8 are there; the 8 and the 1 that did arrive must not show up in
    // the header.
    s->ReadBytes(header, 12);
    EXPECT_EQ(header[0], 0);
    EXPECT_EQ(header[1], 0);
    EXPECT_EQ(header[2], 0);
}

TEST(BinaryStream, ReleaseAtZeroFreesAHeapStream) {
    auto* s = new Binary_Stream(10);
    s->AddRef();
    EXPECT_EQ(s->RefCount(), 2);
    s->Release();
    EXPECT_EQ(s->RefCount(), 1);
    s->Release();  // freed; ASan would report a leak or a double free
}

TEST(BinaryStream, NegativeCapacityGivesAnEmptyStream) {
    Binary_Stream s(-5);
    EXPECT_EQ(s.Capacity(), 0);
    s.WriteInt32(1);
    EXPECT_EQ(s.WritePos(), 0);
    int32_t v = 3;
    s.ReadInt32(v);
    EXPECT_EQ(v, 0);
}

}  // namespace
