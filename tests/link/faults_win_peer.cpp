// The link's receiving side against a peer that misbehaves: broken and stalled packets, bad
// length words, packets in pieces and packets together.

#include "tests/link/link_peer_fixture_win.h"

namespace linktest {
namespace {

struct FaultCase {
    const char* name;
    const char* loginActions;    // what the peer does instead of answering the first login
    bool netError;               // ends in a failed receive
    std::vector<int32_t> types;  // packet types handed to the window, in order
    std::vector<int32_t> lengths;
    uint32_t receiveTimeoutMs = 30000;  // shortened where the case waits for the time-out
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class LinkFaults : public LinkPeerTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(LinkFaults, EndsAsTheFormatSays) {
    const FaultCase& c = GetParam();
    timing.receiveTimeoutMs = c.receiveTimeoutMs;
    Start(std::string("\"rules\": [{\"conn\": 1, \"on\": \"login\", \"do\": [") + c.loginActions +
          "]}]");
    if (c.netError) {
        ASSERT_TRUE(PumpUntil([&] { return !window->netErrors.empty(); }, 8000));
        PumpUntil([] { return false; }, 300);
        EXPECT_EQ(window->netErrors, std::vector<int32_t>{1});
        EXPECT_FALSE(socket->IsOpen());  // the window closed it
    } else {
        ASSERT_TRUE(PumpUntil([&] { return window->versionReplies == 1; }, 8000));
        EXPECT_TRUE(window->netErrors.empty());
    }
    std::vector<int32_t> types, lengths;
    for (const auto& p : window->packets) {
        types.push_back(p.type);
        lengths.push_back(p.length);
    }
    EXPECT_EQ(types, c.types);
    if (!c.lengths.empty()) {
        EXPECT_EQ(lengths, c.lengths);
    }
}

const char kStall[] = "{\"raw_hex\": \"0c0000000a000000\"}, {\"sleep_ms\": 10000}";

INSTANTIATE_TEST_SUITE_P(
    Table, LinkFaults,
    ::testing::Values(
        FaultCase{"CloseInsideAPacket", "{\"raw_hex\": \"0c0000000a000000\"}, {\"close\": true}",
                  true, {}, {}},
        FaultCase{"CloseInsideTheLengthWord", "{\"raw_hex\": \"0c00\"}, {\"close\": true}", true,
                  {}, {}},
        FaultCase{"StallPastTheReceiveTimeOut", kStall, true, {}, {}, 400},
        FaultCase{"LengthWord0", "{\"raw_hex\": \"00000000ffffffff\"}", true, {}, {}},
        FaultCase{"LengthWord3", "{\"raw_hex\": \"03000000ffffffff\"}", true, {}, {}},
        FaultCase{"LengthWordNegative", "{\"raw_hex\": \"ffffffff00000000\"}", true, {}, {}},
        FaultCase{"LengthWordAboveTheMaximum", "{\"raw_hex\": \"0100000200000000\"}", true, {}, {}},
        // Lengths 4 to 11 are whole packets shorter than a header: they read as type 0 and are
        // ignored; the login reply after them still drives the road.
        FaultCase{"ShortPacketsThenTheReply",
                  "{\"raw_hex\": \"04000000\"}, {\"raw_hex\": \"080000000a000000\"},"
                  "{\"raw_hex\": \"0b0000000a000000000000\"}, {\"default\": true}",
                  false, {0, 0, 0, 10, 1}, {4, 8, 11, 12, 12}},
        FaultCase{"ReplyInPieces",
                  "{\"pieces_hex\": [\"0c\", \"000000\", \"0a00\", \"0000\", \"00000000\"],"
                  " \"gap_ms\": 40}",
                  false, {10, 1}, {12, 12}},
        FaultCase{"TwoPacketsInOnePiece",
                  "{\"raw_hex\": \"0c0000000a00000000000000100000006300000005000000aabbccdd\"}",
                  false, {10, 99, 1}, {12, 16, 12}}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace linktest
