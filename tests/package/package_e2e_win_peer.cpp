// The release package run as shipped: Loader.exe from the unpacked package (tests/package/
// with-package.sh), with the package's own example configuration, against the packet server
// peer; the player presses the start button and the game (its stand-in, under the name the
// example configures) is started with the preselected server.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/link/link_test_support_win.h"
#include "tests/peers/record_file_win.h"

namespace {

using linktest::Peer;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

template <class Condition>
bool WaitFor(Condition done, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(20);
    }
    return true;
}

struct Found {
    DWORD pid;
    HWND main = nullptr;
    HWND box = nullptr;
};

BOOL CALLBACK FindWindows(HWND window, LPARAM param) {
    auto* f = reinterpret_cast<Found*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[64] = {};
    GetClassNameA(window, cls, sizeof(cls));
    if (pid != f->pid || std::string(cls) != "#32770") return TRUE;
    if (GetDlgItem(window, 1022) && GetDlgItem(window, 1047))
        f->main = window;
    else if (GetDlgItem(window, 0xFFFF) && IsWindowVisible(window))
        f->box = window;
    return TRUE;
}

// The value after "key " on the line that starts so.
std::string Field(const std::string& text, const std::string& key) {
    size_t at = text.find(key + " ");
    if (at == std::string::npos) return "<no " + key + ">";
    at += key.size() + 1;
    return text.substr(at, text.find_first_of("\r\n", at) - at);
}

std::string Ini(const std::string& folder, const char* key) {
    char v[64] = {};
    GetPrivateProfileStringA("BasicConfig", key, "<none>", v, sizeof(v),
                             (folder + "\\UpdateConfig.ini").c_str());
    return v;
}

TEST(Package, UnpackedWithItsExampleConfigurationTheLauncherStartsTheGame) {
    const std::string folder = Env("PACKAGE_E2E_INSTALL");
    if (!Peer::Available() || folder.empty()) GTEST_SKIP() << "run through with-package.sh";
    // The example names the game; the operator points the example at the server.
    const std::string game = Ini(folder, "GameProcessName");
    ASSERT_NE("<none>", game);
    ASSERT_TRUE(CopyFileA(Env("PACKAGE_E2E_GAME").c_str(), (folder + "\\" + game).c_str(), FALSE));
    ASSERT_TRUE(WritePrivateProfileStringA("BasicConfig", "ServerPort",
                                           std::to_string(Peer::Port()).c_str(),
                                           (folder + "\\UpdateConfig.ini").c_str()));
    const std::string tag = "package." + std::to_string(GetCurrentProcessId());
    Peer::WriteScript("{\"tag\": \"" + tag + "\", \"scenario\": \"up_to_date\"}");

    std::string line = "\"" + folder + "\\Loader.exe\"";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA((folder + "\\Loader.exe").c_str(), &line[0], nullptr, nullptr, FALSE,
                               0, nullptr, folder.c_str(), &si, &process));
    CloseHandle(process.hThread);
    auto windows = [&] {
        Found f{process.dwProcessId};
        EnumWindows(&FindWindows, reinterpret_cast<LPARAM>(&f));
        return f;
    };
    auto exited = [&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; };
    HWND main = nullptr;
    HWND list = nullptr;
    const bool filled = WaitFor(
        [&] {
            main = windows().main;
            list = main ? GetDlgItem(main, 1047) : nullptr;
            return (list && SendMessageA(list, LB_GETCOUNT, 0, 0) == 3) || windows().box ||
                   exited();
        },
        30000);
    const Found seen = windows();
    if (seen.box) {
        char text[512] = {};
        GetWindowTextA(GetDlgItem(seen.box, 0xFFFF), text, sizeof(text));
        ADD_FAILURE() << "a box: " << text;
    }
    if (filled && main && !seen.box && !exited()) {
        // The example's game_client_config.xml names server A; its last entry is preselected.
        EXPECT_EQ(2, SendMessageA(list, LB_GETCURSEL, 0, 0));
        PostMessageA(GetDlgItem(main, 1022), BM_CLICK, 0, 0);
        EXPECT_TRUE(WaitFor(exited, 20000)) << "Loader.exe did not end after the start";
        const std::string record = folder + "\\game-record.txt";
        // Read sharing delete: the stand-in's rename still holds the record when it appears.
        std::string note;
        ASSERT_TRUE(record::Wait(record, 10000, &note));
        EXPECT_EQ(game + " ", Field(note, "cmdline"));
        EXPECT_EQ("10.1.0.1:7000", Field(note, "address"));
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        EXPECT_EQ(0u, code);
    } else {
        ADD_FAILURE() << "the launcher never showed the server list";
    }
    if (!exited()) TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hProcess);

    // The example's first run: the machine report went out and the versions reported are the
    // example's.
    const auto records = Peer::Records(tag);
    EXPECT_EQ(1u, linktest::Packets(records, 3).size());
    const auto versions = linktest::Packets(records, 1);
    ASSERT_EQ(1u, versions.size());
    EXPECT_EQ("1.0.0.3", versions[0].at("file_version"));
    EXPECT_EQ("1.0.0.0", versions[0].at("update_exe_version"));
    EXPECT_EQ("nofirst", Ini(folder, "Run"));
}

}  // namespace
