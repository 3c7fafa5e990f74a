// The socket's blocking send on a connection that takes no data for a while: it waits by itself
// (no message loop runs on this thread), and gives up after the send time-out.

#include "loader/core/loader_settings.h"
#include "tests/link/link_peer_fixture_win.h"

namespace linktest {
namespace {

class SocketSend : public LinkPeerTest {
protected:
    // A packet of an unknown type, larger than the loopback buffers take at once.
    static std::vector<unsigned char> BigPacket() {
        std::vector<unsigned char> p(32u * 1024u * 1024u, 0x5a);
        const uint32_t words[3] = {static_cast<uint32_t>(p.size()), 99, 0};
        for (int w = 0; w < 3; ++w)
            for (int b = 0; b < 4; ++b) p[4 * w + b] = static_cast<unsigned char>(words[w] >> (8 * b));
        return p;
    }
    // The peer answers the login with `firstActions` (JSON actions, may be empty), then stops
    // reading for `stallMs`.
    void Connect(uint32_t stallMs, uint32_t sendTimeoutMs, const std::string& firstActions = "") {
        Peer::WriteScript("{\"tag\": \"" + tag + "\", \"rules\": [{\"on\": \"login\", \"do\": [" +
                          firstActions + (firstActions.empty() ? "" : ", ") +
                          "{\"sleep_ms\": " + std::to_string(stallMs) + "}]}]}");
        CLoaderSettings::Instance()->m_strPacketServerAddr = "127.0.0.1";
        socket = std::make_unique<CUISocket>();
        timing.sendTimeoutMs = sendTimeoutMs;
        socket->SetTiming(timing);
        ASSERT_EQ(socket->ConnectAndLogin("ozavbl", "730918"), 0);
    }
};

TEST_F(SocketSend, WaitsUntilTheConnectionTakesMoreData) {
    Connect(1500, 30000);
    const auto packet = BigPacket();
    EXPECT_EQ(socket->Send(packet.data(), static_cast<int32_t>(packet.size())), 0);
    const auto records = Peer::WaitRecords(
        tag, [](const std::vector<Record>& r) { return !Packets(r, 99).empty(); }, 10000);
    const auto got = Packets(records, 99);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].at("length"), std::to_string(packet.size()));
}

TEST_F(SocketSend, GivesUpWhenNothingGoesOutForTheTimeOut) {
    Connect(5000, 500);
    const auto packet = BigPacket();
    const DWORD start = GetTickCount();
    EXPECT_EQ(socket->Send(packet.data(), static_cast<int32_t>(packet.size())), WSAETIMEDOUT);
    EXPECT_LT(GetTickCount() - start, 4000u);
}

TEST_F(SocketSend, UrgentDataFromThePeerDoesNotKeepTheTimeOutFromEndingTheWait) {
    // A byte of out-of-band data stays pending while the peer reads nothing.
    Connect(5000, 500, "{\"urgent_hex\": \"21\"}");
    Sleep(200);
    const auto packet = BigPacket();
    const DWORD start = GetTickCount();
    EXPECT_EQ(socket->Send(packet.data(), static_cast<int32_t>(packet.size())), WSAETIMEDOUT);
    EXPECT_LT(GetTickCount() - start, 4000u);
}

}  // namespace
}  // namespace linktest
