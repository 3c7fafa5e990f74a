/*
 * Runs packet building and packet cutting without a network. On the way out, a lambda in place of
 * the socket's send captures the bytes; on the way in, FakePeer serves prepared bytes in pieces of
 * chosen sizes. The expected bytes come from small helpers here and not from Binary_Stream, so a
 * mistake in the stream cannot hide by appearing on both sides. A table feeds ReceivePacket good,
 * bad and cut-off input and also checks how much it took from the peer, since reading too far
 * would damage the next packet.
 */
#include "loader/link/packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low byte first, whatever the byte order of the machine. The shifts work on the
// unsigned value, so negative lengths are well defined too: -20 becomes EC FF FF FF.
void Append32(Bytes& b, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The length is written as given, not computed, and has to count the 12 header bytes as well: a
// body of 4 bytes needs 16.
Bytes Packet(int32_t length, int32_t type, int32_t result, const Bytes& body = {}) {
    Bytes b;
    Append32(b, length);
    Append32(b, type);
    Append32(b, result);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A peer that hands out its bytes in the given piece sizes (the last size repeats), then reports
// a close (0) or a failure (-1). It counts every byte handed out.
struct FakePeer {
    Bytes data;
    // The default is larger than any request here, so each call is served in full as far as the
    // data reaches.
    std::vector<int> pieces = {1 << 30};
    int atEnd = 0;
    size_t pos = 0;
    size_t piece = 0;

    // The returned function holds a pointer to this peer, so the peer must outlive it. The
    // position is kept in the peer, which lets a later ReceivePacket call go on where the last one
    // stopped.
    RecvFn Recv() {
        return [this](unsigned char* buf, int32_t len) -> int {
            if (pos >= data.size()) return atEnd;
            // With the sizes {1, 3, 5, 2} the calls offer 1, 3, 5 and then 2 each time.
            int n = pieces[piece < pieces.size() ? piece : pieces.size() - 1];
            ++piece;
            // A piece is cut to what was asked for and then to what is left. The part cut off is
            // not carried over to the next call.
            if (n > len) n = len;
            if (static_cast<size_t>(n) > data.size() - pos) n = static_cast<int>(data.size() - pos);
            std::copy(data.begin() + pos, data.begin() + pos + n, buf);
            pos += n;
            return n;
        };
    }
};

// Takes the bytes up to the write position, so room that was never filled would show up as a
// difference.
Bytes Contents(const Binary_Stream& s) { return Bytes(s.Data(), s.Data() + s.WritePos()); }

// Each text is a 4-byte length followed by its characters, without a closing null. Header 12, "ab"
// 4 + 2 and the empty text 4 give the 22 expected below.
TEST(PacketBuild, LengthCountsWhatIsSentAndResultIsZero) {
    Bytes sent;
    const SendFn send = [&](const unsigned char* d, int32_t n) {
        sent.assign(d, d + n);
        return 0;
    };
    const int rc = BuildAndSendPacket(
        PKT_LOGIN, LOGIN_CAPACITY, [](Binary_Stream& s) { s.WriteString("ab").WriteString(""); },
        send);
    EXPECT_EQ(rc, 0);
    Bytes body;
    Append32(body, 2);
    body.push_back('a');
    body.push_back('b');
    Append32(body, 0);
    EXPECT_EQ(sent, Packet(22, PKT_LOGIN, 0, body));
}

TEST(PacketBuild, EmptyTextGivesLength16AndUploadHasItsPartWord) {
    Bytes sent;
    const SendFn send = [&](const unsigned char* d, int32_t n) {
        sent.assign(d, d + n);
        // A code other than zero has to come back from BuildAndSendPacket unchanged.
        return 10054;
    };
    EXPECT_EQ(BuildAndSendPacket(PKT_VERSION, VERSION_REPORT_CAPACITY,
                                 [](Binary_Stream& s) { s.WriteString(""); }, send),
              10054);
    EXPECT_EQ(sent, Packet(16, PKT_VERSION, 0, Bytes(4, 0)));

    // No body writer is passed, so the only thing behind the header is the part word: 12 + 4 = 16.
    BuildAndSendPacket(PKT_FILE_UPLOAD, UPLOAD_CAPACITY, nullptr, send, UPLOAD_END);
    Bytes part;
    Append32(part, UPLOAD_END);
    EXPECT_EQ(sent, Packet(16, PKT_FILE_UPLOAD, 0, part));
}

TEST(PacketBuild, TextThatDoesNotFitIsLeftOutAndTheFrameStaysRight) {
    Bytes sent;
    const SendFn send = [&](const unsigned char* d, int32_t n) {
        sent.assign(d, d + n);
        return 0;
    };
    BuildAndSendPacket(PKT_LOGIN, LOGIN_CAPACITY,
                       [](Binary_Stream& s) {
                           s.WriteString(std::string(80, 'u')).WriteString("p");  // 84 + 5 > 88
                       },
                       send);
    // 12 header bytes and 84 for the first text. The second text is missing as a whole, its length
    // word included, so a reader never meets half a text.
    ASSERT_EQ(sent.size(), 96u);
    // The lowest byte of the length word is enough here, because 96 fits in one byte.
    EXPECT_EQ(sent[0], 96);
}

TEST(PacketBuild, NoStorageIsAFailedSendNotAnEmptyOne) {
    bool called = false;
    const SendFn send = [&](const unsigned char*, int32_t) {
        called = true;
        return 0;
    };
    // The flag shows that send was not even tried, so the error code comes from the missing buffer
    // and not from the connection.
    EXPECT_EQ(BuildAndSendPacket(PKT_LOGIN, -1, nullptr, send), PACKET_NO_BUFFERS);
    EXPECT_FALSE(called);

    // A stream built by the caller without its storage fails the same way when sent.
    Binary_Stream none(0);
    // Both calls have to get through a stream without storage; the failure is reported only by
    // SendPacket.
    BeginPacket(none, PKT_FILE_UPLOAD, UPLOAD_END);
    FinishPacket(none, PKT_FILE_UPLOAD);
    EXPECT_EQ(SendPacket(none, send), PACKET_NO_BUFFERS);
    EXPECT_FALSE(called);
}

struct FrameCase {
    // Becomes part of the test's name, so gtest needs it to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    Bytes stream;
    // Empty means that the peer keeps its default and serves requests whole.
    std::vector<int> pieces;
    int atEnd;
    bool wantPacket;
    Bytes wantContents;   // the packet handed on
    size_t wantConsumed;  // bytes taken from the peer
};

class Framing : public ::testing::TestWithParam<FrameCase> {};

TEST_P(Framing, CutsOnePacketOrFails) {
    const FrameCase& c = GetParam();
    FakePeer peer;
    peer.data = c.stream;
    if (!c.pieces.empty()) peer.pieces = c.pieces;
    peer.atEnd = c.atEnd;
    auto packet = ReceivePacket(peer.Recv());
    EXPECT_EQ(packet != nullptr, c.wantPacket);
    if (packet) {
        // The buffer is exactly as large as the packet, so later reads cannot run past its end
        // into spare room.
        EXPECT_EQ(packet->Capacity(), static_cast<int32_t>(c.wantContents.size()));
        EXPECT_EQ(packet->ReadPos(), 0);
        EXPECT_EQ(Contents(*packet), c.wantContents);
    }
    // Checked for failures as well: a refused length must stop the reading right after its 4
    // bytes.
    EXPECT_EQ(peer.pos, c.wantConsumed);
}

Bytes Word(int32_t v) {
    Bytes b;
    Append32(b, v);
    return b;
}

const Bytes kLoginReply = Packet(12, PKT_LOGIN, 0);
const Bytes kWithBody = Packet(20, PKT_VERSION, 0, Concat({Word(4), {'a', 'b', 'c', 'd'}}));

// The smallest length accepted is 4, the length word itself; 3 is refused. In
// "length_8_reads_4_more" the third word stays with the peer. In "failed_inside_the_body" the 8
// bytes arrive as 3, 1, 3 and 1 before the failure is reported.
INSTANTIATE_TEST_SUITE_P(
    Table, Framing,
    ::testing::Values(
        FrameCase{"header_only", kLoginReply, {}, 0, true, kLoginReply, 12},
        FrameCase{"length_8_reads_4_more", Concat({Word(8), Word(77), Word(1)}), {}, 0, true,
                  Concat({Word(8), Word(77)}), 8},
        FrameCase{"length_4_is_only_the_word", Concat({Word(4), Word(5)}), {}, 0, true, Word(4), 4},
        FrameCase{"length_3_fails_at_once", Concat({Word(3), kLoginReply}), {}, 0, false, {}, 4},
        FrameCase{"length_0_fails_at_once", Concat({Word(0), kLoginReply}), {}, 0, false, {}, 4},
        FrameCase{"negative_length_fails", Concat({Word(-20), kLoginReply}), {}, 0, false, {}, 4},
        FrameCase{"above_maximum_fails", Concat({Word(MAX_PACKET_LENGTH + 1), kLoginReply}), {}, 0,
                  false, {}, 4},
        FrameCase{"word_in_pieces_1_and_3", kWithBody, {1, 3, 5, 2}, 0, true, kWithBody, 20},
        FrameCase{"body_byte_by_byte", kWithBody, {1}, 0, true, kWithBody, 20},
        FrameCase{"two_packets_one_at_a_time", Concat({kLoginReply, kWithBody}), {}, 0, true,
                  kLoginReply, 12},
        FrameCase{"closed_inside_the_word", {12, 0}, {}, 0, false, {}, 2},
        FrameCase{"closed_inside_the_body", Concat({Word(20), Word(1), Word(0)}), {}, 0, false, {},
                  12},
        FrameCase{"failed_inside_the_body", Concat({Word(20), Word(1)}), {3}, -1, false, {}, 8},
        FrameCase{"nothing_then_close", {}, {}, 0, false, {}, 0}),
    [](const ::testing::TestParamInfo<FrameCase>& i) { return std::string(i.param.name); });

TEST(Framing, TwoPacketsBackToBackAreHandedOnInTurn) {
    FakePeer peer;
    peer.data = Concat({kWithBody, kLoginReply});
    const RecvFn recv = peer.Recv();
    auto first = ReceivePacket(recv);
    auto second = ReceivePacket(recv);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Contents(*first), kWithBody);
    EXPECT_EQ(Contents(*second), kLoginReply);
    // The peer has nothing left and reports a close at once, which gives no packet rather than an
    // empty one.
    EXPECT_EQ(ReceivePacket(recv), nullptr);
}

TEST(Framing, ReceivedPacketReadsHeaderThenBody) {
    FakePeer peer;
    peer.data = kWithBody;
    auto packet = ReceivePacket(peer.Recv());
    ASSERT_TRUE(packet);
    PacketHeader h{};
    std::string text, beyond = "x";
    // The header takes 12 bytes and the text 4 + 4, which uses up all 20. The last read finds
    // nothing and leaves its string alone, and the "x" set beforehand tells that apart from
    // reading an empty text.
    packet->ReadBytes(&h, sizeof h).ReadString(text).ReadString(beyond);
    EXPECT_EQ(h.length, 20);
    EXPECT_EQ(h.type, PKT_VERSION);
    EXPECT_EQ(text, "abcd");
    EXPECT_EQ(beyond, "x");  // the read stops at the packet's end
}

}  // namespace
