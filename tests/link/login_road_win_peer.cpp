// The login road over a real connection to the packet server peer: login, status records,
// machine report, crash-file upload, version report, version reply; reconnects.

#include <algorithm>
#include <cstdio>
#include <set>

#include "loader/core/loader_notify.h"
#include "loader/core/loader_settings.h"
#include "loader/link/machine_report_win.h"
#include "tests/link/link_peer_fixture_win.h"

namespace linktest {
namespace {

std::string LoginHex() {
    return "200000000a00000000000000" "06000000" + Hex("ozavbl") + "06000000" + Hex("730918");
}

std::string ReadRun(const std::string& exeDir) {
    char buf[32] = {0};
    GetPrivateProfileStringA("BasicConfig", "Run", "", buf, sizeof(buf),
                             (exeDir + "\\UpdateConfig.ini").c_str());
    return buf;
}

std::vector<Record> Events(const std::vector<Record>& records, const char* event) {
    std::vector<Record> out;
    for (const auto& r : records)
        if (r.at("event") == event) out.push_back(r);
    return out;
}

bool HasVersionReport(const std::vector<Record>& r, int conn = 0) {
    return !Packets(r, 1, conn).empty();
}

class LoginRoad : public LinkPeerTest {};

// Ends the program when the event is not set within 20 s: a hang is then a failure, not a
// test that waits for ctest's time-out.
DWORD WINAPI Watchdog(LPVOID event) {
    if (WaitForSingleObject(static_cast<HANDLE>(event), 20000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "the socket's destruction hung inside the hand-off\n");
        TerminateProcess(GetCurrentProcess(), 3);
    }
    return 0;
}

TEST_F(LoginRoad, FirstRunReportsUploadsInOrderAndDeletesOnlyWhatWasSentWhole) {
    WritePrivateProfileStringA("BasicConfig", "Run", "first",
                               (exeDir + "\\UpdateConfig.ini").c_str());
    CLoaderSettings::Instance()->m_bFirstRun = true;
    struct File {
        const char* name;
        size_t size;
        const char* pieces;
    };
    const File files[] = {{"one.dmp", 0, ""},
                          {"two.log", 10224, "10224"},
                          {"three.log", 10225, "10224,1"},
                          {"four.log1", 3000, "3000"}};
    std::map<std::string, uint32_t> crc;
    for (const auto& f : files) crc[f.name] = Crc32(WriteTestFile(f.name, f.size, f.size + 7));
    WriteTestFile("held.dmp", 100, 1);
    // Another program holds this one open without read sharing.
    HANDLE held = CreateFileA("held.dmp", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    Start("");
    ASSERT_TRUE(PumpUntil([&] { return window->versionReplies == 1; }, 20000));
    // The version reply ends the loop and the thread; the connection stays open.
    EXPECT_EQ(WaitForSingleObject(socket->m_hThread, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(socket->IsOpen());
    const std::string machineId = MachineId();
    CloseHandle(held);

    // Status records, in order.
    ASSERT_EQ(window->statuses.size(), 4u);
    const UINT wantMsg[] = {WM_LOADER_STATUS, WM_LOADER_STATUS, WM_LOADER_CONNECTING,
                            WM_LOADER_CONNECTED};
    const int32_t wantCode[] = {1, 2, 1, 1};
    const char* wantText[] = {"BPD:127.0.0.1!", "PDS!", "BCS!", "CSS!"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(window->statuses[i].message, wantMsg[i]) << i;
        EXPECT_EQ(window->statuses[i].code, wantCode[i]) << i;
        EXPECT_EQ(window->statuses[i].value, 0) << i;
        EXPECT_EQ(window->statuses[i].text, wantText[i]) << i;
    }
    ASSERT_EQ(window->packets.size(), 2u);
    EXPECT_EQ(window->packets[0].type, 10);
    EXPECT_EQ(window->packets[0].length, 12);
    EXPECT_EQ(window->packets[1].type, 1);

    const auto records = Recorded();
    for (const auto& r : records) EXPECT_EQ(r.count("error"), 0u) << r.at("error");
    std::vector<int> order;
    for (const auto& r : Events(records, "packet")) order.push_back(std::atoi(r.at("type").c_str()));
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), 10);
    EXPECT_EQ(order[1], 3);
    EXPECT_EQ(order.back(), 1);
    for (size_t i = 2; i + 1 < order.size(); ++i) EXPECT_EQ(order[i], 4);

    // Login bytes.
    const auto logins = Packets(records, 10);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].at("hex"), LoginHex());

    // The machine report: whole, ends with the machine id, and Run is written.
    const auto reports = Packets(records, 3);
    ASSERT_EQ(reports.size(), 1u);
    const std::string text = reports[0].at("text");
    EXPECT_EQ(std::atoi(reports[0].at("length").c_str()), 16 + static_cast<int>(text.size()));
    EXPECT_LE(text.size(), 984u);
    ASSERT_GE(text.size(), 2 + machineId.size());
    EXPECT_EQ(text.substr(text.size() - 2 - machineId.size()), "||" + machineId);
    EXPECT_NE(text.find("Memory Capacity"), std::string::npos);
    EXPECT_NE(text.find("Graphics Info."), std::string::npos);
    EXPECT_EQ(ReadRun(exeDir), "nofirst");
    EXPECT_FALSE(CLoaderSettings::Instance()->m_bFirstRun);

    // Collected: the dumps (in search order), then the logs, then the log1 file.
    ASSERT_EQ(window->uploadLists.size(), 1u);
    const auto& list = window->uploadLists[0];
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(std::set<std::string>(list.begin(), list.begin() + 2),
              (std::set<std::string>{"one.dmp", "held.dmp"}));
    EXPECT_EQ(std::set<std::string>(list.begin() + 2, list.begin() + 4),
              (std::set<std::string>{"two.log", "three.log"}));
    EXPECT_EQ(list[4], "four.log1");

    // Uploaded in list order, held.dmp skipped, in the packet sizes of the format.
    std::vector<std::string> sent;
    for (const auto& r : Packets(records, 4))
        if (r.at("part") == "1") sent.push_back(r.at("name"));
    std::vector<std::string> want;
    for (const auto& n : list)
        if (n != "held.dmp") want.push_back(n);
    EXPECT_EQ(sent, want);
    std::string adaptersId = "";
    const std::string adapters = GetNetworkInfo(adaptersId);
    for (const auto& r : Packets(records, 4)) {
        if (r.at("part") == "1") {
            EXPECT_EQ(r.at("adapters"), adapters);
            EXPECT_EQ(std::atoi(r.at("length").c_str()),
                      16 + 4 + int(adapters.size()) + 4 + int(r.at("name").size()));
        }
        if (r.at("part") == "3") {
            EXPECT_EQ(r.at("hex"), "10000000040000000000000003000000");
        }
        if (r.at("part") == "2") {
            EXPECT_EQ(std::atoi(r.at("length").c_str()), 16 + std::atoi(r.at("size").c_str()));
        }
    }
    const auto fileRecords = Events(records, "file");
    ASSERT_EQ(fileRecords.size(), 4u);
    for (const auto& f : files) {
        auto it = std::find_if(fileRecords.begin(), fileRecords.end(),
                               [&](const Record& r) { return r.at("name") == f.name; });
        ASSERT_NE(it, fileRecords.end()) << f.name;
        EXPECT_EQ(it->at("pieces"), f.pieces) << f.name;
        EXPECT_EQ(std::strtoul(it->at("file_crc32").c_str(), nullptr, 10), crc[f.name]) << f.name;
        EXPECT_FALSE(FileExists(f.name)) << f.name << " was sent whole and must be deleted";
    }
    EXPECT_TRUE(FileExists("held.dmp"));

    // The version report.
    const auto versions = Packets(records, 1);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].at("hex"), "220000000100000000000000" "07000000" + Hex("1.0.0.5") +
                                         "07000000" + Hex("1.0.0.2"));
}

TEST_F(LoginRoad, LaterRunSendsNoReportAndEmptyVersionsMake20Bytes) {
    CLoaderSettings::Instance()->m_strFileVersion.clear();
    CLoaderSettings::Instance()->m_strUpdateExeVersion.clear();
    Start("");
    ASSERT_TRUE(PumpUntil([&] { return window->versionReplies == 1; }, 20000));
    const auto records = Recorded();
    EXPECT_TRUE(Packets(records, 3).empty());
    EXPECT_TRUE(Packets(records, 4).empty());
    ASSERT_EQ(Packets(records, 1).size(), 1u);
    EXPECT_EQ(Packets(records, 1)[0].at("hex"), "140000000100000000000000" "00000000" "00000000");
    EXPECT_FALSE(FileExists(exeDir + "\\UpdateConfig.ini"));
}

TEST_F(LoginRoad, DropInTheSecondOfThreeFilesKeepsItAndTheThirdUntilTheNextLogin) {
    const auto a = WriteTestFile("a.dmp", 500, 1);
    const auto b = WriteTestFile("b.log", 60000, 2);
    const auto c = WriteTestFile("c.log1", 700, 3);
    // The peer drops the connection at the first data packet of the second file.
    Start("\"rules\": [{\"conn\": 1, \"on\": \"upload_data\", \"nth\": 2, \"do\": [{\"reset\": true}]}]");
    ASSERT_TRUE(PumpUntil([&] { return window->uploadFailures == 1; }, 20000));
    EXPECT_EQ(window->versionReports, 0);
    EXPECT_FALSE(FileExists("a.dmp"));
    EXPECT_TRUE(FileExists("b.log"));
    EXPECT_TRUE(FileExists("c.log1"));
    auto records = Recorded();
    EXPECT_FALSE(HasVersionReport(records, 1));

    // The peer's close is seen; once more than 5000 ms have passed the timer logs in again, and
    // the next accepted login sends the kept files from their beginning.
    PumpUntil([&] { return !socket->IsOpen(); }, 5000);
    JumpClock();
    ASSERT_TRUE(PumpUntil([&] { return window->versionReplies == 1; }, 20000));
    records = Recorded();
    EXPECT_EQ(Packets(records, 10).size(), 2u);
    const auto files = Events(records, "file");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].at("name"), "a.dmp");
    EXPECT_EQ(files[0].at("conn"), "1");
    EXPECT_EQ(files[1].at("name"), "b.log");
    EXPECT_EQ(files[1].at("conn"), "2");
    EXPECT_EQ(std::strtoul(files[1].at("file_crc32").c_str(), nullptr, 10), Crc32(b));
    EXPECT_EQ(files[1].at("pieces"), "10224,10224,10224,10224,10224,8880");
    EXPECT_EQ(files[2].at("name"), "c.log1");
    EXPECT_EQ(std::strtoul(files[2].at("file_crc32").c_str(), nullptr, 10), Crc32(c));
    EXPECT_TRUE(HasVersionReport(records, 2));
    EXPECT_FALSE(FileExists("b.log"));
    EXPECT_FALSE(FileExists("c.log1"));
    // The list is never emptied: the second pass walked a.dmp again and found it gone, and b.log
    // went again although without a dump in the folder the second search took no logs.
    ASSERT_EQ(window->uploadLists.size(), 2u);
    EXPECT_EQ(window->uploadLists[1],
              (std::vector<std::string>{"a.dmp", "b.log", "c.log1", "c.log1"}));
    (void)a;
}

TEST_F(LoginRoad, RefusedLoginChangesNothingUntilTheTimerLogsInAgain) {
    Start("\"rules\": [{\"conn\": 1, \"on\": \"login\", \"do\": [{\"send\": {\"type\": 10, \"result\": 1}}]}]");
    ASSERT_TRUE(PumpUntil([&] { return window->packets.size() == 1; }, 20000));
    EXPECT_EQ(window->packets[0].result, 1);
    EXPECT_EQ(window->logins, 0);
    // Nothing reconnects while 5000 ms have not passed.
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(Packets(Recorded(), 10).size(), 1u);
    JumpClock();
    ASSERT_TRUE(PumpUntil([&] { return window->versionReplies == 1; }, 20000));
    const auto records = Recorded();
    EXPECT_EQ(Packets(records, 10).size(), 2u);
    EXPECT_FALSE(HasVersionReport(records, 1));
    EXPECT_TRUE(HasVersionReport(records, 2));
    // The reconnect of the timer posts no status records.
    EXPECT_EQ(window->statuses.size(), 4u);
}

TEST_F(LoginRoad, TimerCountsTheTickDifferenceAcrossTheWrapAround) {
    // The link's clock is set by the test alone: the loop begins 296 ms before the wrap.
    std::atomic<uint32_t> now{0xFFFFFFFFu - 295};
    timing.tick = [&now] { return now.load(); };
    Start("\"login_result\": 1");  // refused logins keep the loop and its timer going
    ASSERT_TRUE(PumpUntil([&] { return window->packets.size() == 1; }, 20000));
    now = 4000;  // 4296 ms later, across the wrap: not yet
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(Packets(Recorded(), 10).size(), 1u);
    now = 4704;  // exactly 5000 ms: not yet
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(Packets(Recorded(), 10).size(), 1u);
    now = 4705;  // 5001 ms: the next tick closes, connects and logs in again
    ASSERT_TRUE(PumpUntil([&] { return window->packets.size() == 2; }, 5000));
    EXPECT_EQ(Packets(Recorded(), 10).size(), 2u);
    // The new attempt is the new reference: nothing more until 5000 ms have passed again.
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(Packets(Recorded(), 10).size(), 2u);
}

TEST_F(LoginRoad, ServerCloseIsFollowedByAReconnectAndNothingAfterTheVersionReply) {
    Start("\"rules\": [{\"conn\": 1, \"on\": \"login\", \"do\": [{\"close\": true}]}]");
    ASSERT_TRUE(PumpUntil([&] { return !Recorded().empty() && !socket->IsOpen(); }, 20000));
    JumpClock();
    ASSERT_TRUE(PumpUntil([&] { return window->versionReplies == 1; }, 20000));
    EXPECT_EQ(WaitForSingleObject(socket->m_hThread, 5000), WAIT_OBJECT_0);
    // After the version reply nothing reconnects.
    JumpClock();
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(Events(Recorded(), "connect").size(), 2u);
}

TEST_F(LoginRoad, HostNameIsResolvedFirst) {
    CLoaderSettings::Instance()->m_strPacketServerIp = "localhost";
    Start("");
    ASSERT_TRUE(PumpUntil([&] { return window->versionReplies == 1; }, 20000));
    ASSERT_GE(window->statuses.size(), 2u);
    EXPECT_EQ(window->statuses[0].text, "BPD:localhost!");
    EXPECT_EQ(window->statuses[1].code, 2);
    EXPECT_EQ(CLoaderSettings::Instance()->m_strPacketServerAddr, "127.0.0.1");
}

TEST_F(LoginRoad, DestroyingTheSocketWhileAPacketWaitsForTheWindowHandsNothingOn) {
    // The login reply arrives while this thread does not pump: the link thread blocks in the
    // hand-off. The destruction must refuse that packet and still end the thread. The peer holds
    // the reply back a little, so that it cannot slip in while the pump below still runs.
    Start("\"rules\": [{\"on\": \"login\", \"do\": [{\"sleep_ms\": 300}, {\"default\": true}]}]");
    ASSERT_TRUE(PumpUntil(
        [&] { return !window->statuses.empty() && window->statuses.back().message == WM_LOADER_CONNECTED; },
        20000));
    Sleep(1000);
    ASSERT_EQ(Packets(Recorded(), 10).size(), 1u);  // the login went out and was answered
    const DWORD start = GetTickCount();
    socket.reset();
    EXPECT_LT(GetTickCount() - start, 3000u);
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(window->packets.empty());
}

TEST_F(LoginRoad, DestroyingTheSocketFromInsideTheHandOffDoesNotHang) {
    // The window's own handling ends the link (as a nested loop inside a handler could): the
    // link thread, waiting in that very hand-off, is released and ends.
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE watchdog = CreateThread(nullptr, 0, Watchdog, done, 0, nullptr);
    Start("");
    bool destroyed = false;
    window->beforePacket = [&] {
        socket.reset();
        destroyed = true;
        return true;
    };
    ASSERT_TRUE(PumpUntil([&] { return destroyed; }, 20000));
    SetEvent(done);
    WaitForSingleObject(watchdog, INFINITE);
    CloseHandle(watchdog);
    CloseHandle(done);
    EXPECT_TRUE(window->packets.empty());
}

TEST_F(LoginRoad, DestroyingTheSocketDuringAStalledReceiveEndsAtOnce) {
    // Half a login reply, then nothing for a long time: the link thread sits in a receive.
    Start("\"rules\": [{\"conn\": 1, \"on\": \"login\", \"do\": [{\"raw_hex\": \"0c000000\"}, {\"sleep_ms\": 20000}]}]");
    ASSERT_TRUE(PumpUntil([&] { return !Packets(Recorded(), 10).empty(); }, 20000));
    PumpUntil([] { return false; }, 300);
    const DWORD start = GetTickCount();
    socket.reset();
    EXPECT_LT(GetTickCount() - start, 3000u);
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(window->packets.empty());
    EXPECT_TRUE(window->netErrors.empty());
}

}  // namespace
}  // namespace linktest
