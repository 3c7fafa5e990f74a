// The link thread's waits on a server that refuses every connection: the growing waits and their
// texts on the real thread, and quitting during the 600 s wait.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "loader/core/loader_notify.h"
#include "loader/core/loader_settings.h"
#include "tests/link/link_test_support_win.h"

namespace linktest {
namespace {

// A port on 127.0.0.1 that refuses connections (bound once, then released).
int RefusingPort() {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    int len = sizeof(a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    closesocket(s);
    return ntohs(a.sin_port);
}

class LinkWaits : public ::testing::Test {
protected:
    void SetUp() override {
        exeDir = MakeTempDir("link_stop");
        PrepareSettings(exeDir, RefusingPort());
        socket = std::make_unique<CUISocket>();
        window = std::make_unique<ReceivingWindow>(*socket);
        ASSERT_TRUE(window->Create());
        socket->SetNotifyWindow(window->Handle());
    }
    void TearDown() override {
        socket.reset();
        window.reset();
        RemoveTree(exeDir);
    }
    std::vector<StatusRecord> Failures() const {
        std::vector<StatusRecord> out;
        for (const auto& s : window->statuses)
            if (s.message == WM_LOADER_CONNECT_FAILED) out.push_back(s);
        return out;
    }

    std::string exeDir;
    std::unique_ptr<CUISocket> socket;
    std::unique_ptr<ReceivingWindow> window;
    std::mutex lock;
    std::vector<uint32_t> asked;
};

TEST_F(LinkWaits, RefusedConnectsWaitLongerEachTimeAndSayHowLong) {
    CUISocket::Timing timing;
    timing.wait = [this](uint32_t ms) {
        std::lock_guard<std::mutex> g(lock);
        asked.push_back(ms);
        return asked.size() <= 22 ? 0u : ms;  // then wait for real until the socket goes
    };
    socket->SetTiming(timing);
    ASSERT_TRUE(socket->StartLinkThread("u", "p"));
    ASSERT_TRUE(PumpUntil([&] { return Failures().size() >= 22; }, 20000));
    socket.reset();
    const auto failures = Failures();
    for (size_t i = 0; i < 22; ++i) {
        const int w = i < 20 ? 30 * int(i + 1) : 600;
        EXPECT_EQ(failures[i].code, 1);
        EXPECT_EQ(failures[i].value, WSAECONNREFUSED) << i;
        EXPECT_EQ(failures[i].text, "CSF," + std::to_string(w) + "s!") << i;
        EXPECT_EQ(asked[i], uint32_t(w) * 1000u) << i;
    }
    // Each attempt is announced, and the address was taken as it stands.
    EXPECT_EQ(window->statuses[0].text, "BPD:127.0.0.1!");
    EXPECT_EQ(window->statuses[2].message, WM_LOADER_CONNECTING);
    EXPECT_TRUE(window->packets.empty());
}

TEST_F(LinkWaits, QuittingDuringThe600SecondWaitEndsTheThreadAtOnce) {
    std::atomic<bool> inLongWait{false};
    CUISocket::Timing timing;
    timing.wait = [&](uint32_t ms) {
        if (ms < 600000) return 0u;  // hurry to the longest wait, then really wait it
        inLongWait = true;
        return ms;
    };
    socket->SetTiming(timing);
    ASSERT_TRUE(socket->StartLinkThread("u", "p"));
    // The failure record is posted before the wait begins; pump until it has arrived too.
    ASSERT_TRUE(PumpUntil(
        [&] { return inLongWait.load() && !Failures().empty() && Failures().back().text == "CSF,600s!"; },
        20000));
    const HANDLE thread = socket->m_hThread;
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0);
    const DWORD start = GetTickCount();
    socket.reset();
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_EQ(WaitForSingleObject(copy, 0), WAIT_OBJECT_0);  // ended before the destructor returned
    CloseHandle(copy);
    EXPECT_EQ(Failures().back().text, "CSF,600s!");
}

}  // namespace
}  // namespace linktest
