#pragma once
// Fixture of the tests that run the link against the packet server peer: its own temporary
// launcher and crash folders (the crash folder is the current folder), a receiving window, a
// tick source the test can move forward, and a tag that marks the peer's records of this test.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "tests/link/link_test_support_win.h"

namespace linktest {

class LinkPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Peer::Available()) GTEST_SKIP() << "run through tests/peers/with-peer.sh";
        exeDir = MakeTempDir("link_exe");
        crashDir = MakeTempDir("link_crash");
        char cwd[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, cwd);
        oldDir = cwd;
        SetCurrentDirectoryA(crashDir.c_str());
        PrepareSettings(exeDir, Peer::Port());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        static int counter = 0;
        tag = std::string(info->test_suite_name()) + "." + info->name() + "." +
              std::to_string(GetCurrentProcessId()) + "." + std::to_string(++counter);
        timing.tick = [this] { return static_cast<uint32_t>(GetTickCount()) + tickOffset.load(); };
    }

    void TearDown() override {
        socket.reset();
        window.reset();
        if (!oldDir.empty()) SetCurrentDirectoryA(oldDir.c_str());
        if (!crashDir.empty()) RemoveTree(crashDir);
        if (!exeDir.empty()) RemoveTree(exeDir);
    }

    // Writes the script (its body: JSON members after the tag, may be empty) and starts the link.
    void Start(const std::string& scriptBody) {
        Peer::WriteScript("{\"tag\": \"" + tag + "\"" + (scriptBody.empty() ? "" : ", ") +
                          scriptBody + "}");
        socket = std::make_unique<CUISocket>();
        window = std::make_unique<ReceivingWindow>(*socket);
        ASSERT_TRUE(window->Create());
        socket->SetNotifyWindow(window->Handle());
        socket->SetTiming(timing);
        ASSERT_TRUE(socket->StartLinkThread("ozavbl", "730918"));
    }

    // Makes the link's clock jump so that the timer reconnects at its next tick.
    void JumpClock() { tickOffset += 6000; }

    std::vector<Record> Recorded() { return Peer::Records(tag); }

    std::string exeDir, crashDir, oldDir, tag;
    std::atomic<uint32_t> tickOffset{0};
    CUISocket::Timing timing;
    std::unique_ptr<CUISocket> socket;
    std::unique_ptr<ReceivingWindow> window;
};

}  // namespace linktest
