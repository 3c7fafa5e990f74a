// Packets whose buffer cannot be had, on a real connection to the packet server peer: the login
// after a successful connect, and the crash upload's begin and end packets. This program makes
// the buffers' allocation fail on request, for one size at a time.

#include <atomic>
#include <new>

#include "loader/core/loader_settings.h"
#include "loader/link/packet.h"
#include "tests/link/link_peer_fixture_win.h"

namespace {
std::atomic<long long> g_failSize{-1};
}

// Packet buffers are allocated with the non-throwing form.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (static_cast<long long>(size) == g_failSize.load()) return nullptr;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace linktest {
namespace {

class FailAllocations {
public:
    explicit FailAllocations(int32_t size) { g_failSize = size; }
    ~FailAllocations() { g_failSize = -1; }
};

class PacketStorage : public LinkPeerTest {
protected:
    void Connect() {
        Peer::WriteScript("{\"tag\": \"" + tag + "\"}");
        CLoaderSettings::Instance()->m_strPacketServerAddr = "127.0.0.1";
        socket = std::make_unique<CUISocket>();
        socket->SetTiming(timing);
    }
    // The records up to the version report that marks the end of what the test sent.
    std::vector<Record> RecordsUpToTheVersionReport() {
        return Peer::WaitRecords(
            tag, [](const std::vector<Record>& r) { return !Packets(r, PKT_VERSION).empty(); },
            10000);
    }
};

TEST_F(PacketStorage, LoginWithoutABufferFailsAfterTheConnectAndClosesTheSocket) {
    Connect();
    {
        FailAllocations fail(LOGIN_CAPACITY);
        EXPECT_EQ(socket->ConnectAndLogin("ozavbl", "730918"), PACKET_NO_BUFFERS);
    }
    EXPECT_FALSE(socket->IsOpen());
    const auto records = Peer::WaitRecords(
        tag,
        [](const std::vector<Record>& r) {
            for (const auto& x : r)
                if (x.at("event") == "closed") return true;
            return false;
        },
        10000);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().at("event"), "connect");  // the connect itself went through
    EXPECT_EQ(records.back().at("event"), "closed");
    EXPECT_TRUE(Packets(records, PKT_LOGIN).empty());
}

TEST_F(PacketStorage, UploadWithoutAStreamBufferSendsNothingAndKeepsTheFiles) {
    Connect();
    ASSERT_EQ(socket->ConnectAndLogin("ozavbl", "730918"), 0);
    WriteTestFile("data.dmp", 3000, 3);
    WriteTestFile("empty.dmp", 0, 4);
    socket->CollectCrashFiles();
    {
        FailAllocations fail(UPLOAD_CAPACITY);
        EXPECT_FALSE(socket->UploadCrashFiles());
    }
    EXPECT_TRUE(FileExists("data.dmp"));
    EXPECT_TRUE(FileExists("empty.dmp"));
    ASSERT_TRUE(socket->SendVersionReport());
    auto records = RecordsUpToTheVersionReport();
    EXPECT_TRUE(Packets(records, PKT_FILE_UPLOAD).empty());

    // With its buffer the same pass goes through.
    EXPECT_TRUE(socket->UploadCrashFiles());
    EXPECT_FALSE(FileExists("data.dmp"));
    EXPECT_FALSE(FileExists("empty.dmp"));
}

}  // namespace
}  // namespace linktest
