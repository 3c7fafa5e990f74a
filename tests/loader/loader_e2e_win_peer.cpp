// The launcher end to end: the real Loader.exe in a fresh folder of its own under Wine, driven by
// the packet server peer, with the stand-ins for the update component and the game, and for the
// self-update road the real tovrin.exe, FTP server and 7-Zip. Its windows are found by process
// (EnumWindows), its message boxes read (the Chinese texts as code-page-936 bytes) and answered,
// its controls clicked with BM_CLICK. What only the launcher's own objects know (label texts, bar
// positions, the start button's flags) is read back by the update component stand-in from
// inside the process ("probe" lines of its log).

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/link/link_test_support_win.h"
#include "tests/peers/read_only_folder_win.h"
#include "tests/peers/record_file_win.h"

namespace {

using linktest::Peer;
using linktest::Record;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string Tools() { return Env("LOADER_E2E_TOOLS"); }

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Shares delete too: a stand-in's record is still held by its rename when it appears.
std::string ReadAll(const std::string& path) { return record::Read(path); }

bool WriteAll(const std::string& path, const std::string& data) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    const BOOL ok = WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
    CloseHandle(f);
    return ok && n == data.size();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The value after "key " on the first line that starts so.
std::string Field(const std::string& text, const std::string& key) {
    for (const auto& l : Lines(text))
        if (l.compare(0, key.size() + 1, key + " ") == 0) return l.substr(key.size() + 1);
    return "<no " + key + ">";
}

std::string Ini(const std::string& folder, const char* section, const char* key) {
    char v[256] = {};
    GetPrivateProfileStringA(section, key, "<none>", v, sizeof(v),
                             (folder + "\\UpdateConfig.ini").c_str());
    return v;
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

// The texts of FontConfig.ini: written in code page 936 (this file's narrow literals are
// compiled to it), shown on labels as UTF-8 and in boxes as 936.
#define BOTH(s) s, u8##s
struct FontText {
    const char* section;
    const char* key;
    const char* ansi;
    const char* utf8;
};
const FontText kFontTexts[] = {
    {"FontConfig", "DownLoadFinnish", BOTH("文件下载完成")},
    {"FontConfig", "DownLoadBegin", BOTH("开始下载")},
    {"FontConfig", "DownLoadAllFinnish", BOTH("全部下载完成")},
    {"FontConfig", "DownLoadFile", BOTH("下载文件")},
    {"FontConfig", "DownLoadProgress", BOTH("进度")},
    {"FontConfig", "DownLoadAllProgress", BOTH("总进度")},
    {"FontConfig", "ClickToEnterGame", BOTH("点击进入游戏")},
    {"FontConfig", "WelcomeMessage", BOTH("欢迎进入游戏")},
    {"FontConfig", "NowVersion", BOTH("当前版本")},
    {"FontConfig", "LastVersion", BOTH("最新版本")},
    {"FontConfig", "DownLoadNowSureQuit", BOTH("正在更新，确定要退出吗？")},
    {"FontConfig", "SureQuit", BOTH("确定要退出吗？")},
    {"FontConfig", "QuitGame", BOTH("退出游戏")},
    {"FontConfig", "InstallPhysicalLib", BOTH("安装物理库")},
    {"FontConfig", "InstallPhysXLib", BOTH("正在检查运行库")},
    {"FontConfig", "TovrinInfo", BOTH("登录器需要更新，将启动更新程序")},
    {"FontConfig", "VersionErrorInfo", BOTH("客户端版本比服务器新")},
    {"FontConfig", "GameOptionInfo", BOTH("游戏设置")},
    {"FontConfig", "ScreenSetInfo", BOTH("屏幕设置")},
    {"FontConfig", "WindowModeInfo", BOTH("窗口模式")},
    {"FontConfig", "FullScreenModeInfo", BOTH("全屏模式")},
    {"FontConfig", "ScreenPixelInfo", BOTH("分辨率")},
    {"FontConfig", "ScreenQuailityInfo", BOTH("画面质量")},
    {"FontConfig", "OKButtonInfo", BOTH("确定")},
    {"FontConfig", "CancleButtonInfo", BOTH("取消")},
    {"PacketSendFont", "BeginParseDomain", BOTH("开始解析")},
    {"PacketSendFont", "ParseDomainSucess", BOTH("解析成功")},
    {"PacketSendFont", "ParseDomainFail", BOTH("解析失败")},
    {"PacketSendFont", "ParseAfterSecond", BOTH("秒后重新解析")},
    {"PacketSendFont", "BeginConnectServer", BOTH("开始连接服务器")},
    {"PacketSendFont", "ConnectServerFail", BOTH("连接服务器失败")},
    {"PacketSendFont", "ReconnectAfterSecond", BOTH("秒后重新连接")},
    {"PacketSendFont", "ConnectServerSucess", BOTH("连接服务器成功")},
};

std::string Ansi(const char* key) {
    for (const auto& t : kFontTexts)
        if (std::string(t.key) == key) return t.ansi;
    return "<no text " + std::string(key) + ">";
}
std::string Utf8(const char* key) {
    for (const auto& t : kFontTexts)
        if (std::string(t.key) == key) return t.utf8;
    return "<no text " + std::string(key) + ">";
}

const char kGame[] = "QuorlinGame.exe";
const char kServerA[] = "服务器A";  // 936, as the list box shows them
const char kServerB[] = "服务器B";

enum class Component { kNone, kFull, kNoStart };

// What a test folder holds besides Loader.exe.
struct Layout {
    std::string fileVersion = "1.0.0.3";
    std::string run = "nofirst";
    bool gameConfig = true;
    bool game = true;
    Component component = Component::kFull;
    std::string componentScript;       // pellmark-script.txt
    std::string skinXml = "InterfaceConfig.xml";  // of the made skins; empty: none
    // A folder with a whole skin (its InterfaceConfig.xml, if any, and skin\) in place of the
    // made skins and skinXml.
    std::string skinFrom;
    std::vector<std::string> removeImages;        // skin files left out
    enum class Updater { kNone, kStandIn, kReal } updater = Updater::kNone;
    std::vector<std::string> crashFiles;
    std::vector<std::pair<std::string, std::string>> patchFiles;  // Patch folder
};

struct Box {
    HWND window = nullptr;
    std::string caption;
    std::string text;
    bool yesNo = false;
};

struct Found {
    DWORD pid;
    HWND main = nullptr;
    HWND box = nullptr;
    std::vector<HWND> dialogs;
};

BOOL CALLBACK FindWindows(HWND window, LPARAM param) {
    auto* f = reinterpret_cast<Found*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != f->pid) return TRUE;
    char cls[64] = {};
    GetClassNameA(window, cls, sizeof(cls));
    if (std::string(cls) != "#32770") return TRUE;
    f->dialogs.push_back(window);
    // The main window once its last control (the server list) exists: the dialog's controls are
    // created one after the other.
    if (GetDlgItem(window, 1022) && GetDlgItem(window, 1047)) f->main = window;
    else if (GetDlgItem(window, 0xFFFF) && IsWindowVisible(window)) f->box = window;
    return TRUE;
}

std::string Text(HWND window) {
    char text[2048] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

// One run of Loader.exe in its test folder.
class LoaderRun {
public:
    ~LoaderRun() { Kill(); }

    // `current`: the launcher's current folder (its own when empty).
    bool Start(const std::string& folder, const std::string& args, const std::string& current = "") {
        std::string line = "\"" + folder + "\\Loader.exe\"" + (args.empty() ? "" : " " + args);
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        if (!CreateProcessA((folder + "\\Loader.exe").c_str(), &line[0], nullptr, nullptr, FALSE, 0,
                            nullptr, (current.empty() ? folder : current).c_str(), &si, &m_process))
            return false;
        CloseHandle(m_process.hThread);
        m_process.hThread = nullptr;
        return true;
    }

    Found Windows() const {
        Found f{m_process.dwProcessId, nullptr, nullptr, {}};
        EnumWindows(&FindWindows, reinterpret_cast<LPARAM>(&f));
        return f;
    }

    HWND WaitMain(DWORD ms = 20000) {
        HWND main = nullptr;
        WaitFor([&] { return (main = Windows().main) != nullptr || Exited(); }, ms);
        return main;
    }
    HWND Background(HWND main) const { return GetWindow(main, GW_OWNER); }

    // The next message box, read; it stays open until Answer.
    bool WaitBox(Box& box, DWORD ms = 20000) {
        HWND found = nullptr;
        if (!WaitFor([&] { return (found = Windows().box) != nullptr || Exited(); }, ms) || !found)
            return false;
        box.window = found;
        box.caption = Text(found);
        box.text = Text(GetDlgItem(found, 0xFFFF));
        box.yesNo = GetDlgItem(found, IDYES) != nullptr;
        boxes.push_back(box.text);
        return true;
    }
    void Answer(const Box& box, int id) {
        PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box.window, id)));
        WaitFor([&] { return !IsWindow(box.window) || !IsWindowVisible(box.window); }, 5000);
    }
    // Reads the next box, checks its text and answers it.
    void ExpectBox(const std::string& text, int answer = IDOK) {
        Box box;
        ASSERT_TRUE(WaitBox(box)) << "no box with: " << text;
        EXPECT_EQ(text, box.text);
        Answer(box, answer);
    }

    bool Exited() const { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }
    // Waits for the end, answering OK to every box meanwhile (each is noted in `boxes`).
    bool WaitExit(DWORD ms = 20000) {
        const DWORD start = GetTickCount();
        while (!Exited()) {
            if (GetTickCount() - start > ms) return false;
            Box box;
            if (Windows().box && WaitBox(box, 100)) Answer(box, box.yesNo ? IDNO : IDOK);
            Sleep(20);
        }
        return true;
    }
    DWORD ExitCode() const {
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }
    // Stays alive, with no box, for a while.
    bool StaysQuiet(DWORD ms) {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < ms) {
            if (Exited() || Windows().box) return false;
            Sleep(50);
        }
        return true;
    }
    void Kill() {
        if (!m_process.hProcess) return;
        if (!Exited()) {
            TerminateProcess(m_process.hProcess, 99);
            WaitForSingleObject(m_process.hProcess, 5000);
        }
        CloseHandle(m_process.hProcess);
        m_process.hProcess = nullptr;
    }

    std::vector<std::string> boxes;

private:
    PROCESS_INFORMATION m_process = {};
};

// Runs xdotool (a Linux program: Wine starts it as it is) and waits for it.
bool Xdotool(const std::string& args) {
    std::string line = "Z:\\usr\\bin\\xdotool " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "xdotool did not start: %lu\n", GetLastError());
        return false;
    }
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    // Wine gives no exit code of a Linux program it started; the effect is what counts.
    return true;
}

void Click(HWND main, int id) { PostMessageA(GetDlgItem(main, id), BM_CLICK, 0, 0); }

LRESULT Ask(HWND window, UINT message, WPARAM w = 0, LPARAM l = 0) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, message, w, l, SMTO_ABORTIFHUNG, 3000, &result)) return -2;
    return static_cast<LRESULT>(result);
}

std::vector<std::string> ListTexts(HWND list) {
    std::vector<std::string> out;
    const LRESULT n = Ask(list, LB_GETCOUNT);
    // Asked in UTF-16 and turned into the ANSI code page here: under Wine the ANSI form of
    // LB_GETTEXT across processes hands back the UTF-16 bytes unconverted.
    for (LRESULT i = 0; i < n; ++i) {
        wchar_t wide[256] = {};
        DWORD_PTR len = 0;
        SendMessageTimeoutW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(wide),
                            SMTO_ABORTIFHUNG, 3000, &len);
        char text[512] = {};
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof(text), nullptr, nullptr);
        out.push_back(text);
    }
    return out;
}

class LoaderE2E : public testing::Test {
protected:
    void SetUp() override {
        if (!Peer::Available() || Tools().empty())
            GTEST_SKIP() << "run through tests/loader/with-loader.sh";
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        static int runs = 0;  // a repeated test gets records of its own
        tag = name + "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(++runs);
        folder = Env("LOADER_E2E_WORK") + "\\" + name;
        linktest::RemoveTree(folder);  // a repeated run starts afresh
        CreateDirectoryA(folder.c_str(), nullptr);
    }

    // The peer's script for this test: its JSON members after the tag.
    void Script(const std::string& members) {
        Peer::WriteScript("{\"tag\": \"" + tag + "\"" + (members.empty() ? "" : ", ") + members + "}");
    }

    void Prepare(const Layout& s) {
        ASSERT_TRUE(CopyFileA((Tools() + "\\Loader.exe").c_str(), (folder + "\\Loader.exe").c_str(), FALSE));
        std::string ini = "[BasicConfig]\r\nFileVersion=" + s.fileVersion +
                          "\r\nUpdateExeVersion=1.0.0.0\r\nPacketServerIp=127.0.0.1\r\nServerPort=" +
                          std::to_string(Peer::Port()) + "\r\nGameProcessName=" + kGame +
                          "\r\nRun=" + s.run + "\r\n[Tovrin]\r\nUpdateProgramName=Loader.exe\r\n";
        ASSERT_TRUE(WriteAll(folder + "\\UpdateConfig.ini", ini));
        std::string font;
        std::string section;
        for (const auto& t : kFontTexts) {
            if (section != t.section) font += "[" + (section = t.section) + "]\r\n";
            font += std::string(t.key) + "=" + t.ansi + "\r\n";
        }
        ASSERT_TRUE(WriteAll(folder + "\\FontConfig.ini", font));
        const std::string skins = s.skinFrom.empty() ? Env("LOADER_E2E_SKINS") : s.skinFrom;
        if (!s.skinFrom.empty()) {
            if (Exists(skins + "\\InterfaceConfig.xml")) {
                ASSERT_TRUE(CopyFileA((skins + "\\InterfaceConfig.xml").c_str(),
                                      (folder + "\\InterfaceConfig.xml").c_str(), FALSE));
            }
        } else if (!s.skinXml.empty()) {
            ASSERT_TRUE(CopyFileA((skins + "\\" + s.skinXml).c_str(),
                                  (folder + "\\InterfaceConfig.xml").c_str(), FALSE));
        }
        CreateDirectoryA((folder + "\\skin").c_str(), nullptr);
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((skins + "\\skin\\*").c_str(), &fd);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        do {
            const std::string name = fd.cFileName;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            if (std::find(s.removeImages.begin(), s.removeImages.end(), name) != s.removeImages.end())
                continue;
            CopyFileA((skins + "\\skin\\" + name).c_str(), (folder + "\\skin\\" + name).c_str(), FALSE);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
        if (s.gameConfig) {
            ASSERT_TRUE(WriteAll(folder + "\\game_client_config.xml",
                                 "<?xml version=\"1.0\" ?>\r\n<GameClient>\r\n"
                                 "    <Window Width=\"800\" />\r\n"
                                 "    <LoginServer Address=\"10.1.0.1:7000\" Port=\"7000\" />\r\n"
                                 "</GameClient>\r\n"));
        }
        if (s.game) {
            ASSERT_TRUE(CopyFileA((Tools() + "\\game_standin.exe").c_str(),
                                  (folder + "\\" + kGame).c_str(), FALSE));
        }
        if (s.component != Component::kNone) {
            const std::string from = Tools() + (s.component == Component::kFull ? "" : "\\no-start") +
                                     "\\Pellmark.dll";
            ASSERT_TRUE(CopyFileA(from.c_str(), (folder + "\\Pellmark.dll").c_str(), FALSE));
            ASSERT_TRUE(WriteAll(folder + "\\pellmark-script.txt", s.componentScript));
        }
        if (s.updater == Layout::Updater::kStandIn) {
            ASSERT_TRUE(CopyFileA((Tools() + "\\game_standin.exe").c_str(),
                                  (folder + "\\tovrin.exe").c_str(), FALSE));
        }
        if (s.updater == Layout::Updater::kReal) {
            ASSERT_TRUE(CopyFileA((Tools() + "\\tovrin.exe").c_str(), (folder + "\\tovrin.exe").c_str(), FALSE));
            ASSERT_TRUE(CopyFileA((Tools() + "\\7z.exe").c_str(), (folder + "\\7z.exe").c_str(), FALSE));
        }
        for (const auto& name : s.crashFiles)
            ASSERT_TRUE(WriteAll(folder + "\\" + name, "crash data of " + name));
        if (!s.patchFiles.empty()) CreateDirectoryA((folder + "\\Patch").c_str(), nullptr);
        for (const auto& p : s.patchFiles) ASSERT_TRUE(WriteAll(folder + "\\Patch\\" + p.first, p.second));
    }

    void Start(const std::string& args = "-w 1") { ASSERT_TRUE(run.Start(folder, args)); }

    // The main window, once the version reply has filled the server list.
    HWND MainWithServers(size_t count = 3) {
        HWND main = run.WaitMain();
        if (!main) return nullptr;
        HWND list = GetDlgItem(main, 1047);
        if (!WaitFor([&] { return Ask(list, LB_GETCOUNT) >= static_cast<LRESULT>(count) || run.Exited(); },
                     20000)) {
            ADD_FAILURE() << "the server list was not filled (" << Ask(list, LB_GETCOUNT)
                          << " entries); the peer saw:";
            for (const auto& r : Records())
                std::fprintf(stderr, "  t=%s conn=%s event=%s type=%s\n", r.at("t").c_str(),
                             r.at("conn").c_str(), r.at("event").c_str(),
                             r.count("type") ? r.at("type").c_str() : "");
        }
        return main;
    }

    std::string Game() { return ReadAll(folder + "\\game-record.txt"); }
    bool WaitGame() { return record::Wait(folder + "\\game-record.txt", 10000); }
    std::string ComponentLog() { return ReadAll(folder + "\\pellmark-log.txt"); }
    bool WaitLog(const std::string& line, DWORD ms = 15000) {
        return WaitFor([&] {
            const auto lines = Lines(ComponentLog());
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        }, ms);
    }
    // The probe line of the component's log with this tag, as field -> value.
    std::map<std::string, std::string> Probe(const std::string& probeTag) {
        std::map<std::string, std::string> out;
        WaitFor([&] { return ComponentLog().find("probe " + probeTag + " ") != std::string::npos; }, 15000);
        for (const auto& l : Lines(ComponentLog())) {
            const std::string head = "probe " + probeTag + " ";
            if (l.compare(0, head.size(), head) != 0) continue;
            std::istringstream fields(l.substr(head.size()));
            std::string f;
            while (std::getline(fields, f, '|')) {
                const size_t eq = f.find('=');
                if (eq != std::string::npos) out[f.substr(0, eq)] = f.substr(eq + 1);
            }
        }
        return out;
    }
    void Go(const std::string& name) { WriteAll(folder + "\\" + name, "go"); }

    std::vector<Record> Records() { return Peer::Records(tag); }

    void ExpectEnds(DWORD code = 0) {
        ASSERT_TRUE(run.WaitExit()) << "Loader.exe did not end";
        EXPECT_EQ(code, run.ExitCode());
    }

    std::string tag, folder;
    LoaderRun run;
};

// ---- Up to date -------------------------------------------------------------------------

TEST_F(LoaderE2E, UpToDatePreselectsTheLastMatchAndStartsTheGameWithTheChosenServer) {
    Layout s;
    s.run = "first";
    s.crashFiles = {"a.dmp", "b.log", "c.log1", "keep.txt"};
    Prepare(s);
    Script("\"scenario\": \"up_to_date\"");
    Start();
    HWND main = MainWithServers();
    ASSERT_TRUE(main);
    HWND list = GetDlgItem(main, 1047);
    EXPECT_EQ((std::vector<std::string>{kServerA, kServerB, kServerA}), ListTexts(list));
    EXPECT_EQ(2, Ask(list, LB_GETCURSEL));  // both A entries match; the last one wins
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main, 1022)));

    // The first run reported the machine, uploaded the crash files and deleted them.
    EXPECT_EQ("nofirst", Ini(folder, "BasicConfig", "Run"));
    const auto records = Records();
    EXPECT_EQ(1u, linktest::Packets(records, 3).size());
    std::vector<std::string> uploaded;
    for (const auto& r : records)
        if (r.at("event") == "file") uploaded.push_back(r.at("name"));
    std::sort(uploaded.begin(), uploaded.end());
    EXPECT_EQ((std::vector<std::string>{"a.dmp", "b.log", "c.log1"}), uploaded);
    EXPECT_FALSE(Exists(folder + "\\a.dmp"));
    EXPECT_FALSE(Exists(folder + "\\b.log"));
    EXPECT_FALSE(Exists(folder + "\\c.log1"));
    EXPECT_TRUE(Exists(folder + "\\keep.txt"));
    const auto versions = linktest::Packets(records, 1);
    ASSERT_EQ(1u, versions.size());
    EXPECT_EQ("1.0.0.3", versions[0].at("file_version"));
    EXPECT_EQ("1.0.0.0", versions[0].at("update_exe_version"));

    // The player picks server B and starts.
    ASSERT_EQ(1, Ask(list, LB_SETCURSEL, 1));
    Click(main, 1022);
    ExpectEnds(0);
    EXPECT_TRUE(run.boxes.empty()) << run.boxes[0];
    ASSERT_TRUE(WaitGame());
    const std::string game = Game();
    EXPECT_EQ(std::string(kGame) + " -w 1", Field(game, "cmdline"));
    EXPECT_EQ(folder, Field(game, "folder"));
    EXPECT_EQ("10.2.0.2:7000", Field(game, "address"));
}

TEST_F(LoaderE2E, UpToDateWithThePreselectedServerAndNoArguments) {
    Prepare(Layout());
    Script("\"scenario\": \"up_to_date\"");
    Start("");
    HWND main = MainWithServers();
    ASSERT_TRUE(main);
    Click(main, 1022);
    ExpectEnds(0);
    ASSERT_TRUE(WaitGame());
    EXPECT_EQ(std::string(kGame) + " ", Field(Game(), "cmdline"));  // the blank stays
    EXPECT_EQ("10.1.0.1:7000", Field(Game(), "address"));
    EXPECT_EQ("nofirst", Ini(folder, "BasicConfig", "Run"));
    EXPECT_TRUE(linktest::Packets(Records(), 3).empty());  // no report after the first run
}

TEST_F(LoaderE2E, UpToDateWithoutGameClientConfigShowsTheXmlErrorAndStaysOpen) {
    Layout s;
    s.gameConfig = false;
    Prepare(s);
    Script("\"scenario\": \"up_to_date\"");
    Start();
    HWND main = MainWithServers();
    ASSERT_TRUE(main);
    EXPECT_EQ(0, Ask(GetDlgItem(main, 1047), LB_GETCURSEL));  // nothing to match: the first
    Click(main, 1022);
    Box box;
    ASSERT_TRUE(run.WaitBox(box));
    EXPECT_EQ("Load Xml Error", box.caption);
    EXPECT_FALSE(box.text.empty());
    run.Answer(box, IDOK);
    EXPECT_TRUE(run.StaysQuiet(1500));
    EXPECT_FALSE(Exists(folder + "\\game-record.txt"));

    // Without an update both quit buttons ask SureQuit; No keeps the launcher.
    Click(main, 1027);
    ASSERT_TRUE(run.WaitBox(box));
    EXPECT_EQ(Ansi("SureQuit"), box.text);
    EXPECT_EQ(Ansi("QuitGame"), box.caption);
    EXPECT_TRUE(box.yesNo);
    run.Answer(box, IDNO);
    EXPECT_TRUE(run.StaysQuiet(1000));
    Click(main, 1032);
    ASSERT_TRUE(run.WaitBox(box));
    EXPECT_EQ(Ansi("SureQuit"), box.text);
    run.Answer(box, IDYES);
    ExpectEnds(0);
}

TEST_F(LoaderE2E, GameMissingDisablesTheStartButton) {
    Layout s;
    s.game = false;
    Prepare(s);
    Script("\"scenario\": \"up_to_date\"");
    Start();
    HWND main = MainWithServers();
    ASSERT_TRUE(main);
    HWND start = GetDlgItem(main, 1022);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(start); }, 5000));
    EXPECT_TRUE(run.StaysQuiet(500));
}

// The refresh after the update finds no game: the start button is disabled and the status line
// ends with the missing file's name, after the status records that the same refresh posted.
TEST_F(LoaderE2E, GameMissingAfterAnUpdateDisablesTheStartButton) {
    Layout s;
    s.game = false;
    s.skinXml = "without-click.xml";
    s.componentScript = "notify 10 0 100 100 done\r\nsleep 800\r\nprobe complete\r\n";
    Prepare(s);
    Script("\"scenario\": \"patch\"");
    Start();
    auto complete = Probe("complete");
    EXPECT_EQ("0", complete["enabled"]);
    EXPECT_EQ("1", complete["ready"]);
    EXPECT_EQ(std::string(kGame) + " cannt find!", complete["status"]);
    EXPECT_TRUE(run.StaysQuiet(300));
}

// ---- Patch ------------------------------------------------------------------------------

const char kPatchReceived[] =
    "class #32770\n"
    "ftp 1.0.0.4TO1.0.0.5.zip\n"
    "http 1.0.0.5TO1.0.0.6.zip\n"
    "job 1.0.0.3TO1.0.0.4.zip 2\n"
    "job 1.0.0.4TO1.0.0.5.zip 1\n"
    "job 1.0.0.5TO1.0.0.6.zip 1\n"
    "info 1.0.0.6:1.0.0.3:patch.example:patcher:pw:2121:x\n"
    "digest 1.0.0.3TO1.0.0.4.zip 21c0f725a034f8c424bcab31358b3cf1\n"
    "digest 1.0.0.4TO1.0.0.5.zip 34febdb5f04de0064314a66d99aae753\n"
    "digest 1.0.0.5TO1.0.0.6.zip a57cdeb4943f6e0a064e9bea4cc5fa37\n"
    "end\n";

// The received file without its window line (checked apart), lines joined by "\n".
std::string Received(const std::string& text, std::string* window) {
    std::string out;
    for (const auto& l : Lines(text)) {
        if (l.compare(0, 7, "window ") == 0) {
            if (window) *window = l.substr(7);
            continue;
        }
        out += l + "\n";
    }
    return out;
}

TEST_F(LoaderE2E, PatchHandsThePlanToTheComponentFollowsItsProgressAndThenStartsTheGame) {
    Layout s;
    s.patchFiles = {{"1.0.0.3TO1.0.0.4.zip", "patch 1"}, {"1.0.0.4TO1.0.0.5.zip", "not patch 2"}};
    const std::string file = "1.0.0.4TO1.0.0.5.zip";
    s.componentScript =
        "wait go1\r\n"
        "notify 2 0 0 0 " + file + "\r\nsleep 400\r\nprobe begin\r\n"
        "notify 3 0 40 75 " + file + "\r\nsleep 400\r\nprobe progress\r\n"
        "notify 4 0 100 80 " + file + "\r\nsleep 400\r\nprobe filedone\r\n"
        "notify 6 0 100 100\r\nsleep 400\r\nprobe alldone\r\n"
        "version 1 1.0.0.5\r\nversion 2 " + std::string(u8"正在安装") + "\r\nsleep 400\r\nprobe version\r\n"
        "wait go2\r\n"
        "notify 10 0 100 100 " + std::string(u8"更新完成") + "\r\nsleep 600\r\nprobe complete\r\n";
    Prepare(s);
    Script("\"scenario\": \"patch\"");
    Start();
    HWND main = MainWithServers();
    ASSERT_TRUE(main);
    EXPECT_EQ(2, Ask(GetDlgItem(main, 1047), LB_GETCURSEL));
    EXPECT_FALSE(Exists(folder + "\\pellmark-received.txt"));  // waits for the click

    Click(main, 1022);
    std::string received;
    ASSERT_TRUE(record::Wait(folder + "\\pellmark-received.txt", 10000, &received));
    std::string window;
    EXPECT_EQ(kPatchReceived, Received(received, &window));
    EXPECT_EQ(std::to_string(reinterpret_cast<uintptr_t>(run.Background(main))), window);
    EXPECT_TRUE(Exists(folder + "\\temp"));

    // A second click while the update runs starts no second thread.
    Click(main, 1022);
    Sleep(500);
    Go("go1");
    const auto begin = Probe("begin");
    EXPECT_EQ(Utf8("DownLoadBegin") + ":" + file, begin.at("status"));
    EXPECT_EQ("0", begin.at("now"));
    // Each pane was sent to its own address (Wine has no engine to show the page).
    for (const char* pane : {"1028", "1029", "1030"})
        EXPECT_EQ(std::string("http://127.0.0.1:9/pane") + pane, begin.count("url" + std::string(pane)) ? begin.at("url" + std::string(pane)) : "<none>") << pane;
    const auto progress = Probe("progress");
    EXPECT_EQ(Utf8("DownLoadFile") + ":" + file + "," + Utf8("DownLoadProgress") + ":40",
              progress.at("status"));
    EXPECT_EQ("40", progress.at("now"));
    EXPECT_EQ("75", progress.at("total"));
    EXPECT_EQ("", progress.at("totaltext"));  // the total bar shows no text of its own
    EXPECT_EQ("1", progress.at("busy"));
    const auto done = Probe("filedone");
    EXPECT_EQ(Utf8("DownLoadFinnish") + "!", done.at("status"));
    EXPECT_EQ("100", done.at("now"));
    EXPECT_EQ("80", done.at("total"));
    const auto all = Probe("alldone");
    EXPECT_EQ(Utf8("DownLoadAllFinnish") + "!", all.at("status"));
    EXPECT_EQ("100", all.at("total"));
    const auto version = Probe("version");
    EXPECT_EQ(u8"正在安装", version.at("status"));
    // Code 1 writes FileVersion only; what is held and shown stays.
    EXPECT_EQ("1.0.0.5", Ini(folder, "BasicConfig", "FileVersion"));
    EXPECT_EQ(Utf8("NowVersion") + ":1.0.0.3", version.at("nowversion"));
    EXPECT_EQ(Utf8("LastVersion") + ":1.0.0.6", version.at("newversion"));

    Go("go2");
    const auto complete = Probe("complete");
    EXPECT_EQ("1.0.0.6", Ini(folder, "BasicConfig", "FileVersion"));
    EXPECT_EQ(Utf8("NowVersion") + ":1.0.0.6", complete.at("nowversion"));
    EXPECT_EQ(Utf8("ClickToEnterGame"), complete.at("status"));
    EXPECT_EQ("1", complete.at("ready"));
    EXPECT_EQ("0", complete.at("busy"));
    ASSERT_TRUE(WaitLog("return"));
    const auto log = Lines(ComponentLog());
    EXPECT_EQ(1, std::count(log.begin(), log.end(), "start"));

    Click(main, 1022);
    ExpectEnds(0);
    ASSERT_TRUE(WaitGame());
    EXPECT_EQ(std::string(kGame) + " -w 1", Field(Game(), "cmdline"));
    EXPECT_TRUE(run.boxes.empty()) << run.boxes[0];
}

// A reply of a subtype the launcher does not know still counts as handled: with the versions
// apart (the latest one is still empty) the start button starts an update with an empty plan.
TEST_F(LoaderE2E, UnknownSubtypeLeavesTheStartButtonToStartAnEmptyUpdate) {
    Layout s;
    s.componentScript = "block\r\n";
    Prepare(s);
    Script("\"scenario\": \"unknown_subtype\"");
    Start();
    HWND main = run.WaitMain();
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitFor([&] {
        const auto r = Records();
        return std::any_of(r.begin(), r.end(), [](const Record& x) { return x.at("event") == "sent"; });
    }, 10000));
    // Nothing on screen tells when the reply has been handled; until then a click does nothing.
    bool received = false;
    std::string plan;
    for (int i = 0; i < 10 && !received; ++i) {
        Click(main, 1022);
        received = record::Wait(folder + "\\pellmark-received.txt", 1000, &plan);
    }
    ASSERT_TRUE(received);
    EXPECT_EQ("class #32770\ninfo :1.0.0.3::::0:\nend\n", Received(plan, nullptr));
    Click(main, 1027);
    run.ExpectBox(Ansi("DownLoadNowSureQuit"), IDYES);
    ExpectEnds(0);
}

TEST_F(LoaderE2E, PatchWithoutClickStartsAtOnceAndQuitDuringTheUpdateAsksFirst) {
    Layout s;
    s.skinXml = "without-click.xml";
    s.componentScript = "block\r\n";
    Prepare(s);
    Script("\"scenario\": \"patch\"");
    Start();
    HWND main = MainWithServers();
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitLog("start"));

    // No: the update goes on undisturbed.
    Click(main, 1027);
    Box box;
    ASSERT_TRUE(run.WaitBox(box));
    EXPECT_EQ(Ansi("DownLoadNowSureQuit"), box.text);
    EXPECT_EQ(Ansi("QuitGame"), box.caption);
    run.Answer(box, IDNO);
    EXPECT_TRUE(run.StaysQuiet(1000));
    EXPECT_EQ(std::string::npos, ComponentLog().find("stop"));

    // The close button asks the same; Yes stops the component and the launcher ends.
    Click(main, 1032);
    ASSERT_TRUE(run.WaitBox(box));
    EXPECT_EQ(Ansi("DownLoadNowSureQuit"), box.text);
    run.Answer(box, IDYES);
    ExpectEnds(0);
    const auto log = Lines(ComponentLog());
    EXPECT_EQ((std::vector<std::string>{"start", "stop", "unblocked", "return"}), log);
}

TEST_F(LoaderE2E, QuitWaitsForAComponentThatDoesNotStopOnlySoLong) {
    Layout s;
    s.skinXml = "without-click.xml";
    s.componentScript = "block\r\nsleep 60000\r\n";
    Prepare(s);
    Script("\"scenario\": \"patch\"");
    Start();
    HWND main = MainWithServers();
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitLog("start"));
    Click(main, 1027);
    run.ExpectBox(Ansi("DownLoadNowSureQuit"), IDYES);
    ASSERT_TRUE(run.WaitExit(30000));  // the 6000 ms wait ends; the component is still inside
    EXPECT_EQ(0u, run.ExitCode());
    EXPECT_EQ((std::vector<std::string>{"start", "stop", "unblocked"}), Lines(ComponentLog()));
}

TEST_F(LoaderE2E, ComponentWithoutStartExportLeavesTheLauncherBusyUntilThePlayerQuits) {
    Layout s;
    s.component = Component::kNoStart;
    Prepare(s);
    Script("\"scenario\": \"patch\"");
    Start();
    HWND main = MainWithServers();
    ASSERT_TRUE(main);
    Click(main, 1022);
    EXPECT_TRUE(run.StaysQuiet(2000));
    EXPECT_FALSE(Exists(folder + "\\game-record.txt"));
    Click(main, 1022);  // still busy: the click starts nothing
    EXPECT_TRUE(run.StaysQuiet(1000));
    Click(main, 1027);
    run.ExpectBox(Ansi("DownLoadNowSureQuit"), IDYES);
    ExpectEnds(0);
    EXPECT_FALSE(Exists(folder + "\\game-record.txt"));
}

// ---- Self-update ------------------------------------------------------------------------

TEST_F(LoaderE2E, SelfUpdateShowsTovrinInfoThenStartsTheUpdaterHiddenAndQuits) {
    Layout s;
    s.updater = Layout::Updater::kStandIn;
    Prepare(s);
    Script("\"scenario\": \"self_update\"");
    Start();
    run.ExpectBox(Ansi("TovrinInfo"));
    ExpectEnds(0);
    ASSERT_TRUE(WaitGame());  // the stand-in notes how it was started
    EXPECT_EQ("2.0.0.0:loader-2.0.0.0.7z:127.0.0.1:tovrin:secret:21", Field(Game(), "cmdline"));
    EXPECT_EQ("1 0", Field(Game(), "show"));  // STARTF_USESHOWWINDOW, SW_HIDE
    EXPECT_EQ(folder, Field(Game(), "folder"));
}

TEST_F(LoaderE2E, SelfUpdateThroughTheRealUpdaterFtpAnd7ZipReachesTheNextProgram) {
    Layout s;
    s.updater = Layout::Updater::kReal;
    Prepare(s);
    Script("\"scenario\": \"self_update\", \"version_reply\": {\"ftp_port\": " +
           Env("LOADER_E2E_FTP_PORT") + ", \"user\": \"" + Env("LOADER_E2E_FTP_USER") +
           "\", \"password\": \"" + Env("LOADER_E2E_FTP_PASSWORD") + "\"}");
    Start();
    run.ExpectBox(Ansi("TovrinInfo"));
    ExpectEnds(0);
    // tovrin.exe fetches the archive, unpacks the new Loader.exe over the old one and starts it.
    std::string ran;
    ASSERT_TRUE(record::Wait(folder + "\\next-ran.txt", 60000, &ran)) << "the next program did not run";
    EXPECT_EQ("ran\r\n" + folder + "\\Loader.exe\r\n", ran);
    EXPECT_EQ("2.0.0.0", Ini(folder, "BasicConfig", "UpdateExeVersion"));
    EXPECT_EQ("1.0.0.3", Ini(folder, "BasicConfig", "FileVersion"));
}

// ---- Link faults ------------------------------------------------------------------------

TEST_F(LoaderE2E, RefusedLoginChangesNothing) {
    Prepare(Layout());
    Script("\"scenario\": \"login_refused\"");
    Start();
    HWND main = run.WaitMain();
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitFor([&] { return !linktest::Packets(Records(), 10).empty(); }, 10000));
    EXPECT_TRUE(run.StaysQuiet(2000));
    EXPECT_EQ(0, Ask(GetDlgItem(main, 1047), LB_GETCOUNT));
    EXPECT_TRUE(linktest::Packets(Records(), 1).empty());  // no version report
    Click(main, 1027);
    run.ExpectBox(Ansi("SureQuit"), IDYES);
    ExpectEnds(0);
}

TEST_F(LoaderE2E, FailedMachineReportIsReportedAndTheNextAcceptedLoginReportsAgain) {
    Layout s;
    s.run = "first";
    Prepare(s);
    Script("\"scenario\": \"machine_report_failure\"");
    Start();
    run.ExpectBox("Check the Network Please!");
    // The link connects again; that login reports the machine, and the road goes on.
    ASSERT_TRUE(WaitFor([&] { return Ini(folder, "BasicConfig", "Run") == "nofirst"; }, 20000));
    ASSERT_TRUE(WaitFor([&] { return !linktest::Packets(Records(), 1).empty(); }, 10000));
    const auto records = Records();
    const auto reports = linktest::Packets(records, 3);
    ASSERT_EQ(1u, reports.size());  // the first one never went out
    EXPECT_EQ("2", reports[0].at("conn"));
    EXPECT_EQ(2u, linktest::Packets(records, 10).size());
    HWND main = run.WaitMain();
    ASSERT_TRUE(main);
    EXPECT_TRUE(run.StaysQuiet(500));
    Click(main, 1027);
    run.ExpectBox(Ansi("SureQuit"), IDYES);
    ExpectEnds(0);
}

// ---- Scenarios that end in their boxes ----------------------------------------------------

// One box the launcher shows: its caption (empty: any) and its text, or with a leading "~" a
// piece of it.
struct ExpectedBox {
    std::string caption;
    std::string text;
};

struct EndCase {
    const char* name;
    const char* scenario;                    // of the packet server peer
    std::function<void(Layout&)> layout;     // what differs from the default folder
    bool clickStart;                         // the player presses the start button first
    std::function<std::vector<ExpectedBox>(const std::string& folder)> boxes;  // in order
    bool componentRuns;                      // the update component was called
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndsWithItsBoxes : public LoaderE2E, public testing::WithParamInterface<EndCase> {};

TEST_P(EndsWithItsBoxes, AndQuits) {
    const EndCase& c = GetParam();
    Layout s;
    if (c.layout) c.layout(s);
    Prepare(s);
    Script(std::string("\"scenario\": \"") + c.scenario + "\"");
    Start();
    if (c.clickStart) {
        HWND main = MainWithServers();
        ASSERT_TRUE(main);
        Click(main, 1022);
    }
    const auto expected = c.boxes(folder);
    for (const auto& want : expected) {
        Box box;
        ASSERT_TRUE(run.WaitBox(box)) << "no box with: " << want.text;
        if (!want.text.empty() && want.text[0] == '~') {
            EXPECT_NE(std::string::npos, box.text.find(want.text.substr(1))) << box.text;
        } else {
            EXPECT_EQ(want.text, box.text);
        }
        if (!want.caption.empty()) {
            EXPECT_EQ(want.caption, box.caption);
        }
        run.Answer(box, IDOK);
    }
    ExpectEnds(0);
    EXPECT_EQ(expected.size(), run.boxes.size());
    EXPECT_EQ(c.componentRuns, Exists(folder + "\\pellmark-log.txt"));
    EXPECT_FALSE(Exists(folder + "\\game-record.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EndsWithItsBoxes,
    testing::Values(
        // Patch replies the client may not take: told why (the too-old text names the portal).
        EndCase{"OlderThanTheMinimum", "too_old", nullptr, false,
                [](const std::string&) { return std::vector<ExpectedBox>{{"", "~http"}}; }, false},
        EndCase{"NewerThanTheLatest", "too_new", nullptr, false,
                [](const std::string&) {
                    return std::vector<ExpectedBox>{{"", Ansi("VersionErrorInfo")}};
                },
                false},
        // The receive fails inside a packet; the link thread waits in its hand-off meanwhile.
        EndCase{"ReceiveFailure", "receive_failure", nullptr, false,
                [](const std::string&) {
                    return std::vector<ExpectedBox>{{"Loader", "Network Error!Check Network Please!"}};
                },
                false},
        EndCase{"SelfUpdateWithoutTheUpdater", "self_update", nullptr, false,
                [](const std::string&) {
                    return std::vector<ExpectedBox>{{"", Ansi("TovrinInfo")}, {"", "~http"}};
                },
                false},
        // No Pellmark.dll: its full path, then the quit record (code 100).
        EndCase{"ComponentMissing", "patch",
                [](Layout& s) { s.component = Component::kNone; }, true,
                [](const std::string& folder) {
                    return std::vector<ExpectedBox>{{"", folder + "\\Pellmark.dll"}};
                },
                false},
        EndCase{"ComponentAsksToQuit", "patch",
                [](Layout& s) {
                    s.skinXml = "without-click.xml";
                    s.componentScript = "notify 20 0 0 0 bye\r\nnotify 100 0 0 0\r\n";
                },
                false, [](const std::string&) { return std::vector<ExpectedBox>{}; }, true}),
    [](const testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

// ---- Skin and look ----------------------------------------------------------------------

// The broken skins of tests/skin/broken-skins.txt, which scripts/check-skin is tested on too:
// the launcher shows the boxes that the check says it shows.
struct BrokenSkinCase {
    std::string name;
    bool quits = false;
    std::vector<std::string> boxes;  // code page 936, "<install folder>\" for the folder
};

void PrintTo(const BrokenSkinCase& c, std::ostream* out) { *out << c.name; }

std::vector<BrokenSkinCase> BrokenSkinCases() {
    std::vector<BrokenSkinCase> cases;
    const std::string dir = Env("LOADER_E2E_BROKEN");
    if (dir.empty()) return cases;
    for (const auto& name : Lines(ReadAll(dir + "\\cases.txt"))) {
        if (name.empty()) continue;
        BrokenSkinCase c;
        c.name = name;
        const auto lines = Lines(ReadAll(dir + "\\" + name + "\\expected.txt"));
        c.quits = !lines.empty() && lines[0] == "quits";
        for (size_t i = 1; i < lines.size(); ++i) c.boxes.push_back(lines[i]);
        cases.push_back(c);
    }
    return cases;
}

std::string InFolder(std::string text, const std::string& folder) {
    const std::string placeholder = "<install folder>\\";
    for (size_t at; (at = text.find(placeholder)) != std::string::npos;)
        text.replace(at, placeholder.size(), folder + "\\");
    return text;
}

class BrokenSkin : public LoaderE2E, public testing::WithParamInterface<BrokenSkinCase> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BrokenSkin);

TEST_P(BrokenSkin, TheLauncherShowsTheBoxesTheSkinCheckNames) {
    const BrokenSkinCase& c = GetParam();
    ASSERT_FALSE(c.boxes.empty());
    Layout s;
    s.skinFrom = Env("LOADER_E2E_BROKEN") + "\\" + c.name;
    Prepare(s);
    Script("\"scenario\": \"up_to_date\"");
    Start();
    std::vector<std::string> boxes;
    for (const auto& b : c.boxes) boxes.push_back(InFolder(b, folder));
    if (c.quits) {
        ASSERT_TRUE(run.WaitExit());
        EXPECT_EQ(0u, run.ExitCode());
        ASSERT_GE(run.boxes.size(), 1u);
        EXPECT_EQ(boxes[0], run.boxes[0]);
        // The quit message is posted by then, so the boxes that follow end at once (a message
        // box ends on WM_QUIT): whichever is seen must be one that is named.
        for (size_t i = 1; i < run.boxes.size(); ++i)
            EXPECT_NE(std::find(boxes.begin() + 1, boxes.end(), run.boxes[i]), boxes.end())
                << run.boxes[i];
    } else {
        for (const auto& b : boxes) run.ExpectBox(b);
        EXPECT_TRUE(run.WaitMain());
        EXPECT_TRUE(run.StaysQuiet(1000));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenSkin, testing::ValuesIn(BrokenSkinCases()),
                         [](const testing::TestParamInfo<BrokenSkinCase>& i) { return i.param.name; });

TEST_F(LoaderE2E, EntriesNotShownAreDisabledAndTheirImagesNotLoaded) {
    Layout s;
    s.skinXml = "hidden.xml";  // 1019, 1021, 1033 and the pane 1028 not shown
    s.removeImages = {"bar1021.bmp", "b1033_normal.bmp", "b1033_hover.bmp", "b1033_pressed.bmp"};
    Prepare(s);
    Script("\"scenario\": \"up_to_date\"");
    Start();
    HWND main = MainWithServers();
    ASSERT_TRUE(main);
    EXPECT_TRUE(run.StaysQuiet(500));  // nothing missing is reported
    for (int id : {1019, 1021, 1033, 1028}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main, id))) << id;
    for (int id : {1017, 1018, 1020, 1022, 1024, 1025, 1029, 1030, 1047})
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main, id))) << id;
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(main, 1028)));  // the pane stays hidden
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(main, 1029)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(main, 1030)));
}

// The mask's shape: every pixel whose colour differs from the top-left one.
std::vector<std::vector<bool>> MaskShape(const std::string& path, int& w, int& h) {
    std::vector<std::vector<bool>> shape;
    HBITMAP bmp = static_cast<HBITMAP>(
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bmp) return shape;
    BITMAP info = {};
    GetObjectA(bmp, sizeof(info), &info);
    w = info.bmWidth;
    h = info.bmHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    const COLORREF key = GetPixel(dc, 0, 0);
    shape.assign(h, std::vector<bool>(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) shape[y][x] = GetPixel(dc, x, y) != key;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    return shape;
}

// An opaque window of one colour over the whole screen, beneath everything, on a thread of its
// own that keeps it painted (Xvfb's root has no colour we can count on).
class Desktop {
public:
    explicit Desktop(COLORREF colour) : m_thread([this, colour] { Run(colour); }) {
        WaitFor([this] { return m_window != nullptr; }, 5000);
        Sleep(300);
    }
    ~Desktop() {
        if (m_window) PostMessageA(m_window, WM_CLOSE, 0, 0);
        m_thread.join();
    }

private:
    void Run(COLORREF colour) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = CreateSolidBrush(colour);
        wc.lpszClassName = "E2EDesktop";
        RegisterClassA(&wc);
        HWND w = CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "E2EDesktop", "", WS_POPUP, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                 nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(w, SW_SHOWNOACTIVATE);
        SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        m_window = w;
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        UnregisterClassA(wc.lpszClassName, wc.hInstance);  // the next one brings its own brush
        DeleteObject(wc.hbrBackground);
    }
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcA(w, m, wp, lp);
    }

    std::atomic<HWND> m_window{nullptr};
    std::thread m_thread;
};

TEST_F(LoaderE2E, WindowsTakeTheSkinShapeColourKeyAndMoveTogether) {
    Desktop desktop(RGB(200, 100, 0));
    Prepare(Layout());
    Script("\"scenario\": \"up_to_date\"");
    Start();
    HWND main = MainWithServers();
    ASSERT_TRUE(main);
    HWND background = run.Background(main);
    ASSERT_TRUE(background);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(background) && IsWindowVisible(main); }, 5000));

    // Both windows on one rectangle of the picture's size, centred on the screen.
    RECT b = {}, m = {};
    GetWindowRect(background, &b);
    GetWindowRect(main, &m);
    EXPECT_EQ(600, b.right - b.left);
    EXPECT_EQ(380, b.bottom - b.top);
    EXPECT_TRUE(EqualRect(&b, &m));
    EXPECT_NEAR((GetSystemMetrics(SM_CXSCREEN) - 600) / 2, b.left, 1);

    // The mask region, through its rectangles.
    int w = 0, h = 0;
    const auto shape = MaskShape(folder + "\\skin\\mask.bmp", w, h);
    ASSERT_EQ(600, w);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, GetWindowRgn(background, region));
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) wrong += (PtInRegion(region, x, y) != FALSE) != shape[y][x];
    EXPECT_EQ(0, wrong);
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 300, 190));
    DeleteObject(region);

    // The main window: magenta is its colour key.
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(main, &key, &alpha, &flags));
    EXPECT_EQ(RGB(255, 0, 255), key);
    EXPECT_TRUE(flags & LWA_COLORKEY);

    // The screen shows the picture (demo/make-skin.py's colours) where the main window is
    // colour-keyed: at a spot without controls the body's opaque colour, and on the rim, whose
    // alpha is 117, that colour (15, 64, 92) blended over the desktop colour beneath (the
    // compositing manager runs).
    HDC screen = GetDC(nullptr);
    const COLORREF body = GetPixel(screen, b.left + 300, b.top + 170);
    const COLORREF rim = GetPixel(screen, b.left + 1, b.top + 190);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(RGB(15, 60, 90), body) << std::hex << body;
    EXPECT_NEAR(115, GetRValue(rim), 3) << std::hex << rim;
    EXPECT_NEAR(83, GetGValue(rim), 3) << std::hex << rim;
    EXPECT_NEAR(42, GetBValue(rim), 3) << std::hex << rim;

    // Enter and Esc end neither window.
    for (HWND window : {main, background}) {
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    }
    EXPECT_TRUE(run.StaysQuiet(800));
    EXPECT_TRUE(IsWindowVisible(main));

    // A drag of the background by real mouse input (xdotool, through X, so that the press falls
    // through the main window's colour-keyed pixels), from a spot without controls.
    const int x0 = b.left + 300, y0 = b.top + 165;
    ASSERT_TRUE(Xdotool("mousemove " + std::to_string(x0) + " " + std::to_string(y0) +
                        " mousedown 1 sleep 0.2 mousemove " + std::to_string(x0 - 20) + " " +
                        std::to_string(y0 - 15) + " sleep 0.2 mousemove " + std::to_string(x0 - 40) +
                        " " + std::to_string(y0 - 30) + " sleep 0.2 mouseup 1"));
    RECT b2 = {}, m2 = {};
    WaitFor([&] { GetWindowRect(background, &b2); return b2.left == b.left - 40; }, 3000);
    Sleep(300);
    GetWindowRect(background, &b2);
    GetWindowRect(main, &m2);
    EXPECT_EQ(b.left - 40, b2.left);
    EXPECT_EQ(b.top - 30, b2.top);
    EXPECT_TRUE(EqualRect(&b2, &m2));

    // Minimise hides both.
    Click(main, 1031);
    EXPECT_TRUE(WaitFor([&] { return IsIconic(background) && !IsWindowVisible(main); }, 3000));
    EXPECT_TRUE(run.StaysQuiet(300));
}

// ---- Outside texts that may not be used --------------------------------------------------

const char kUnusableReply[] = "The server's reply could not be used. Please try again later.";

// Every file below the folder with its size: what a refused reply must leave as it was.
void ListTree(const std::string& folder, const std::string& prefix, std::map<std::string, DWORD>& out) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = fd.cFileName;
        if (name == "." || name == "..") continue;
        out[prefix + name] = fd.nFileSizeLow;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListTree(folder + "\\" + name, prefix + name + "\\", out);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

struct RefusedReplyCase {
    const char* name;
    const char* scenario;
    const char* reply;  // members of the peer's version_reply over the scenario's (JSON)
    const char* fileVersion;
};

void PrintTo(const RefusedReplyCase& c, std::ostream* os) { *os << c.name; }

class RefusesTheReply : public LoaderE2E, public testing::WithParamInterface<RefusedReplyCase> {};

// One box that names no field, the quit, and UpdateConfig.ini, the folder and the command lines
// untouched: neither the updater nor the component nor the game is started.
TEST_P(RefusesTheReply, WithOneBoxAndChangesNothing) {
    const RefusedReplyCase& c = GetParam();
    Layout s;
    s.fileVersion = c.fileVersion;
    s.updater = Layout::Updater::kStandIn;  // notes its start in game-record.txt, as the game does
    s.skinXml = "without-click.xml";         // a usable plan would start the component at once
    Prepare(s);
    const std::string ini = ReadAll(folder + "\\UpdateConfig.ini");
    std::map<std::string, DWORD> before, after;
    ListTree(folder, "", before);
    Script(std::string("\"scenario\": \"") + c.scenario + "\", \"version_reply\": {" + c.reply + "}");
    Start();
    Box box;
    ASSERT_TRUE(run.WaitBox(box)) << "no box";
    EXPECT_EQ(kUnusableReply, box.text);
    EXPECT_EQ("Loader", box.caption);
    run.Answer(box, IDOK);
    ExpectEnds(0);
    EXPECT_EQ(1u, run.boxes.size());
    ASSERT_EQ(1u, linktest::Packets(Records(), 1).size());  // the reply did reach it
    EXPECT_EQ(ini, ReadAll(folder + "\\UpdateConfig.ini"));
    ListTree(folder, "", after);
    EXPECT_EQ(before, after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusesTheReply,
    testing::Values(
        RefusedReplyCase{"LatestWritingALine", "patch",
                         R"("latest": "1.0.0.6\r\nGameProcessName=..\\x.exe")", "1.0.0.3"},
        RefusedReplyCase{"LatestRedirectingTheServer", "patch",
                         R"("latest": "1.0.0.6\r\nPacketServerIp=10.9.9.9\r\nServerPort=1")", "1.0.0.3"},
        RefusedReplyCase{"MinimumOpeningASection", "patch", R"("minimum": "1.0.0.1\r\n[Tovrin]")",
                         "1.0.0.3"},
        RefusedReplyCase{"ChainVersion", "patch",
                         R"("chain": [["1.0.0.3", "Ftp"], ["1.0.0.4\r\nRun=first", "Ftp"]])", "1.0.0.3"},
        RefusedReplyCase{"DirectPatchVersion", "patch", R"("direct": [["..\\..\\x", "Ftp"]])",
                         "1.0.0.3"},
        RefusedReplyCase{"DigestNameLeavingTheFolder", "patch",
                         R"("digests": [["..\\Loader.exe", {"md5_of": "x"}]])", "1.0.0.3"},
        RefusedReplyCase{"DigestNameOfADevice", "patch",
                         R"("digests": [["CONOUT$.zip", {"md5_of": "x"}]])", "1.0.0.3"},
        RefusedReplyCase{"EmptyDigestName", "patch", R"("digests": [["", {"md5_of": "x"}]])",
                         "1.0.0.3"},
        // "NUL" and a lead byte without its second byte: the file functions open the device.
        RefusedReplyCase{"DigestNameOfADeviceEndingInALeadByte", "patch",
                         R"("digests": [[[78, 85, 76, 129], {"md5_of": "x"}]])", "1.0.0.3"},
        // The installed version is part of every archive name the plan builds.
        RefusedReplyCase{"ArchiveNameFromTheInstalledVersion", "patch", "", "..\\..\\x"},
        RefusedReplyCase{"SelfUpdateVersionWritingALine", "self_update",
                         R"("version": "2.0.0.0\r\n[BasicConfig]\r\nGameProcessName=x.exe")", "1.0.0.3"},
        RefusedReplyCase{"SelfUpdateUserWithABlank", "self_update", R"("user": "to vrin")",
                         "1.0.0.3"},
        RefusedReplyCase{"SelfUpdatePasswordWithAColon", "self_update",
                         R"("password": "s3cr:et")", "1.0.0.3"},
        RefusedReplyCase{"SelfUpdateWithoutServer", "self_update", R"("ftp_server": "")", "1.0.0.3"},
        RefusedReplyCase{"SelfUpdateArchiveOfADevice", "self_update", R"("archive": "NUL")",
                         "1.0.0.3"},
        RefusedReplyCase{"SelfUpdateArchiveLeavingTheFolder", "self_update",
                         R"("archive": "..\\Loader.exe")", "1.0.0.3"}),
    [](const testing::TestParamInfo<RefusedReplyCase>& i) { return std::string(i.param.name); });

// The component's version note writes FileVersion only when its text is a version: a line break
// in it cannot add a key to UpdateConfig.ini.
TEST_F(LoaderE2E, VersionNoteThatIsNoVersionWritesNothing) {
    Layout s;
    s.skinXml = "without-click.xml";
    s.componentScript =
        "version 1 1.0.0.5\\r\\nGameProcessName=..\\x.exe\r\n"
        "version 1 1.0.0.5\\r\\n[Tovrin]\\r\\nUpdateProgramName=x.exe\r\n"
        "version 1 1.0.x\r\nsleep 400\r\nprobe refused\r\nwait go1\r\n"
        "version 1 1.0.0.4\r\nsleep 400\r\nprobe written\r\n"
        "notify 100 0 0 0\r\n";
    Prepare(s);
    const std::string ini = ReadAll(folder + "\\UpdateConfig.ini");
    Script("\"scenario\": \"patch\"");
    Start();
    Probe("refused");
    EXPECT_EQ(ini, ReadAll(folder + "\\UpdateConfig.ini"));
    Go("go1");
    Probe("written");
    EXPECT_EQ("1.0.0.4", Ini(folder, "BasicConfig", "FileVersion"));
    EXPECT_EQ(kGame, Ini(folder, "BasicConfig", "GameProcessName"));
    EXPECT_EQ("Loader.exe", Ini(folder, "Tovrin", "UpdateProgramName"));
    ExpectEnds(0);
    EXPECT_TRUE(run.boxes.empty());
}

// ---- Outside texts: web addresses, the distribution identifier, long server lists --------

// Replaces every `from` in text by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The game stand-in, copied into a folder of the test as browser.exe and registered in the test
// prefix as the program that opens http and https addresses, for as long as this object lives.
// Each start notes its whole command line in game-record.txt beside it. The command it replaces
// is kept beside ours in the key until it is put back, so that a run stopped before then (killed,
// timed out) has it put back by the next one instead of leaving the prefix on a program gone.
class StandInBrowser {
public:
    explicit StandInBrowser(const std::string& testFolder) : m_folder(testFolder + "\\browser") {
        CreateDirectoryA(m_folder.c_str(), nullptr);
        m_ok = CopyFileA((Tools() + "\\game_standin.exe").c_str(), Program().c_str(), FALSE) != 0;
        const std::string command = "\"" + Program() + "\" \"%1\"";
        for (const char* scheme : {"http", "https"}) {
            HKEY key = nullptr;
            const std::string path = std::string(scheme) + "\\shell\\open\\command";
            if (RegCreateKeyA(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) {
                m_ok = false;
                continue;
            }
            Saved saved{path, false, {}};
            if (!Read(key, kKept, saved.value, saved.had) && !Read(key, nullptr, saved.value, saved.had)) {
                RegCloseKey(key);
                m_ok = false;
                continue;
            }
            const std::string kept = saved.had ? "1" + saved.value : "0";
            m_ok = m_ok && Write(key, kKept, kept) && Write(key, nullptr, command);
            RegCloseKey(key);
            m_saved.push_back(saved);
        }
    }
    ~StandInBrowser() {
        for (const Saved& s : m_saved) {
            HKEY key = nullptr;
            if (!s.had) {
                RegDeleteKeyA(HKEY_CLASSES_ROOT, s.key.c_str());
            } else if (RegOpenKeyA(HKEY_CLASSES_ROOT, s.key.c_str(), &key) == ERROR_SUCCESS) {
                if (Write(key, nullptr, s.value)) RegDeleteValueA(key, kKept);
                RegCloseKey(key);
            }
        }
    }
    bool Ready() const { return m_ok; }
    std::string Program() const { return m_folder + "\\browser.exe"; }
    // The command line of the next start within `ms`, or empty when there was none; the record
    // is taken away, so that every start is seen once.
    std::string NextStart(DWORD ms) {
        const std::string record = m_folder + "\\game-record.txt";
        std::string note;
        if (!record::Wait(record, ms, &note)) return "";
        const std::string line = Field(note, "cmdline");
        // While the rename still holds the record, its deletion waits for that handle's close.
        DeleteFileA(record.c_str());
        WaitFor([&] { return !Exists(record); }, 5000);
        return line;
    }

private:
    // "1" and the command replaced, or "0" when there was none.
    static constexpr const char* kKept = "loader-e2e-replaced";
    struct Saved {
        std::string key;
        bool had;
        std::string value;
    };
    // With a null name the key's own value: true, `had` saying whether there is one. With kKept
    // the command kept by a run not yet ended: true when there is one, `had` and `value` as kept.
    // False when the value cannot be read.
    static bool Read(HKEY key, const char* name, std::string& value, bool& had) {
        char data[4096] = {};
        DWORD type = 0, size = sizeof(data) - 1;
        const LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        if (rc == ERROR_FILE_NOT_FOUND) {
            had = false;
            value.clear();
            return name == nullptr;
        }
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
        value.assign(data, strnlen(data, size));
        if (name == nullptr) {
            had = true;
            return true;
        }
        had = !value.empty() && value[0] == '1';
        value = had ? value.substr(1) : std::string();
        return true;
    }
    static bool Write(HKEY key, const char* name, const std::string& value) {
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
    }

    std::string m_folder;
    bool m_ok = false;
    std::vector<Saved> m_saved;
};

// Link buttons and panes whose skin addresses carry quotes, blanks or another scheme, and a
// DistributeID.dat with quotes: only the well-formed web addresses reach the shell, each as one
// argument, the identifier percent-encoded; the pane with the bad address loads nothing.
TEST_F(LoaderE2E, OnlyWellFormedWebAddressesReachTheShellAndThePanes) {
    Layout s;
    s.componentScript = "probe panes\r\nblock\r\n";
    Prepare(s);
    const std::string base = "http://127.0.0.1:9/";
    std::string xml = ReadAll(folder + "\\InterfaceConfig.xml");
    const std::pair<const char*, const char*> addresses[] = {
        {"link1025\"", "a&quot; --evil &quot;b\""},
        {"link1033\"", "ok?x=1&amp;y=%41\""},
        {"link1034\"", "a b\""},
        {"pane1028\"", "p&quot; --evil &quot;q\""},
    };
    for (const auto& a : addresses) xml = ReplaceAll(xml, base + a.first, base + a.second);
    xml = ReplaceAll(xml, "\"" + base + "link1035\"", "\"HTTPS://127.0.0.1:9/s?q=a+b#top\"");
    xml = ReplaceAll(xml, "\"" + base + "link1036\"", "\"file:///C:/windows/win.ini\"");
    ASSERT_TRUE(WriteAll(folder + "\\InterfaceConfig.xml", xml));
    ASSERT_TRUE(WriteAll(folder + "\\DistributeID.dat", "id\" --evil \"x"));
    StandInBrowser browser(folder);
    ASSERT_TRUE(browser.Ready());
    Script("\"scenario\": \"patch\"");
    Start();
    HWND main = MainWithServers();
    ASSERT_TRUE(main);

    const std::string program = "\"" + browser.Program() + "\" ";
    struct Case {
        int id;
        std::string opened;  // the stand-in's command line; empty: it must not start
    };
    const Case cases[] = {
        {1025, ""},
        {1033, program + "\"" + base + "ok?x=1&y=%41\""},
        {1034, ""},
        {1035, program + "\"HTTPS://127.0.0.1:9/s?q=a+b#top\""},
        {1036, ""},
        {1023, program + "\"" + base + "register?utm_medium=id%22%20--evil%20%22x\""},
    };
    for (const Case& c : cases) {
        Click(main, c.id);
        EXPECT_EQ(c.opened, browser.NextStart(c.opened.empty() ? 2500 : 10000)) << c.id;
    }
    EXPECT_EQ("", browser.NextStart(1000));  // no late start of a refused one
    EXPECT_TRUE(run.StaysQuiet(300));

    Click(main, 1022);
    const auto panes = Probe("panes");
    EXPECT_EQ(base + "pane1029", panes.count("url1029") ? panes.at("url1029") : "<none>");
    ASSERT_TRUE(panes.count("url1028"));
    EXPECT_EQ(std::string::npos, panes.at("url1028").find("pane1028")) << panes.at("url1028");
    EXPECT_EQ(std::string::npos, panes.at("url1028").find("evil")) << panes.at("url1028");
    Click(main, 1027);
    run.ExpectBox(Ansi("DownLoadNowSureQuit"), IDYES);
    ExpectEnds(0);
    EXPECT_FALSE(Exists(folder + "\\game-record.txt"));
}

// Seconds since 1970 by the system clock, as the peer stamps its records.
double UnixNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    return static_cast<double>(t.QuadPart - 116444736000000000ULL) / 1e7;
}

// A reply of 100,000 servers: the list holds all of them in order with the last match
// preselected, and the window answers again. How soon after the reply went out is printed (a
// measurement; scripts/bench-server-list repeats it, and can set another count through
// LOADER_E2E_SERVER_COUNT for comparison), not asserted.
TEST_F(LoaderE2E, AHundredThousandServersFillTheListAndTheWindowAnswers) {
    const int count = Env("LOADER_E2E_SERVER_COUNT").empty()
                          ? 100000
                          : std::max(8, std::atoi(Env("LOADER_E2E_SERVER_COUNT").c_str()));
    Prepare(Layout());
    std::string servers;
    servers.reserve(count * 48);
    auto name = [](int i) { return std::to_string(100000 + i).substr(1); };
    for (int i = 0; i < count; ++i) {
        // The preselected address (game_client_config.xml's) in the middle and at the end.
        const bool login = i == count / 2 || i == count - 1;
        servers += std::string(i ? "," : "") + "[\"" + u8"服务器" + name(i) + "\", \"" +
                   (login ? std::string("10.1.0.1") : "10.9." + std::to_string(i / 250) + "." +
                                                          std::to_string(i % 250)) +
                   ":7000\", \"x\"]";
    }
    Script("\"scenario\": \"up_to_date\", \"version_reply\": {\"servers\": [" + servers + "]}");
    Start();
    HWND main = run.WaitMain();
    ASSERT_TRUE(main);
    HWND list = GetDlgItem(main, 1047);
    std::vector<Record> sent;
    ASSERT_TRUE(WaitFor([&] {
        sent.clear();
        for (const auto& r : Records())
            if (r.at("event") == "sent") sent.push_back(r);
        return !sent.empty();
    }, 30000));
    const double sentAt = std::atof(sent[0].at("t").c_str());
    const int length = std::atoi(sent[0].at("length").c_str());
    // Until the reply has been handled the window answers nothing; give up only after minutes.
    bool filled = false;
    while (!filled && UnixNow() - sentAt < 300) {
        DWORD_PTR n = 0;
        filled = SendMessageTimeoutA(list, LB_GETCOUNT, 0, 0, 0, 50, &n) && n == DWORD_PTR(count);
        if (!filled) Sleep(10);
    }
    const double answered = UnixNow() - sentAt;
    ASSERT_TRUE(filled) << "the list was not filled within 300 s";
    std::printf("[ measure  ] %d servers (%d bytes): the window answered with the list filled "
                "%.0f ms after the reply went out\n",
                count, length, answered * 1000);
    RecordProperty("answered_ms", static_cast<int>(answered * 1000));

    EXPECT_EQ(count - 1, Ask(list, LB_GETCURSEL));
    for (int i : {0, 1, count / 2, count - 1}) {
        wchar_t wide[64] = {};
        DWORD_PTR got = 0;
        SendMessageTimeoutW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(wide),
                            SMTO_ABORTIFHUNG, 3000, &got);
        char text[128] = {};
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof(text), nullptr, nullptr);
        EXPECT_EQ(std::string("服务器") + name(i), text) << i;
    }
    // The player can still pick a server, start and quit.
    ASSERT_EQ(7, Ask(list, LB_SETCURSEL, 7));
    Click(main, 1022);
    ExpectEnds(0);
    ASSERT_TRUE(WaitGame());
    EXPECT_EQ("10.9.0.7:7000", Field(Game(), "address"));
}

// ---- A folder the player cannot write ---------------------------------------------------

// One box names the folder; the launcher then goes on as in a writable one. In a writable folder
// the check leaves nothing behind.
TEST_F(LoaderE2E, ReadOnlyFolderIsNamedInOneBoxAndTheLauncherGoesOn) {
    Prepare(Layout());
    Script("\"scenario\": \"up_to_date\"");
    ASSERT_TRUE(readonly::Lock(folder)) << "the folder could not be made read-only";
    struct Unlock {
        std::string folder;
        ~Unlock() { readonly::Unlock(folder); }
    } unlock{folder};
    Start();
    Box box;
    ASSERT_TRUE(run.WaitBox(box));
    EXPECT_EQ("游戏目录无法写入，更新将无法保存。\n" + folder, box.text);
    EXPECT_EQ("Loader", box.caption);
    run.Answer(box, IDOK);
    HWND main = MainWithServers();
    ASSERT_TRUE(main);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main, 1022)));
    EXPECT_TRUE(run.StaysQuiet(800));
    run.Kill();

    ASSERT_TRUE(readonly::Unlock(folder));
    Script("\"scenario\": \"up_to_date\"");
    LoaderRun again;
    ASSERT_TRUE(again.Start(folder, ""));
    ASSERT_TRUE(again.WaitMain());
    EXPECT_TRUE(again.StaysQuiet(500));
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\~write-check*").c_str(), &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, search) << "left behind: " << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

// ---- Game settings button ---------------------------------------------------------------

// The dialog reads and writes CorvaneQuorlin.ini of the launcher's folder, also when the launcher
// runs from another current folder that holds a file of that name.
TEST_F(LoaderE2E, TheSettingsButtonEditsTheGameSettingsOfTheLaunchersFolder) {
    Prepare(Layout());
    const std::string mine =
        "[RenderDevice]\r\nFullScreen=true\r\nFullScreenWidth=1280\r\nFullScreenHeight=1024\r\n"
        "WindowedWidth=800\r\nWindowedHeight=600\r\nTextureSizePercent=1\r\nHDREnabled=false\r\n";
    const std::string other =
        "[RenderDevice]\r\nFullScreen=false\r\nFullScreenWidth=1280\r\nFullScreenHeight=1024\r\n"
        "WindowedWidth=800\r\nWindowedHeight=600\r\nTextureSizePercent=3\r\nHDREnabled=false\r\n";
    ASSERT_TRUE(WriteAll(folder + "\\CorvaneQuorlin.ini", mine));
    const std::string current = folder + "\\elsewhere";
    CreateDirectoryA(current.c_str(), nullptr);
    ASSERT_TRUE(WriteAll(current + "\\CorvaneQuorlin.ini", other));
    Script("\"scenario\": \"up_to_date\"");
    ASSERT_TRUE(run.Start(folder, "", current));
    HWND main = MainWithServers();
    ASSERT_TRUE(main);

    Click(main, 1024);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (HWND d : run.Windows().dialogs)
            if (GetDlgItem(d, 1013) && IsWindowVisible(d)) dialog = d;
        return dialog != nullptr;
    }, 10000));
    // Shown from the launcher's file: full-screen mode, "HIGH".
    EXPECT_EQ(BST_CHECKED, Ask(GetDlgItem(dialog, 1011), BM_GETCHECK));
    EXPECT_EQ(BST_UNCHECKED, Ask(GetDlgItem(dialog, 1010), BM_GETCHECK));
    EXPECT_EQ(1, Ask(GetDlgItem(dialog, 1014), CB_GETCURSEL));

    // Window mode and OK: written into the launcher's file; the other one is left alone.
    PostMessageA(GetDlgItem(dialog, 1010), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return Ask(GetDlgItem(dialog, 1010), BM_GETCHECK) == BST_CHECKED; }, 5000));
    PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 10000));
    auto value = [](const std::string& file, const char* key) {
        char v[64] = {};
        GetPrivateProfileStringA("RenderDevice", key, "<none>", v, sizeof(v), file.c_str());
        return std::string(v);
    };
    EXPECT_EQ("false", value(folder + "\\CorvaneQuorlin.ini", "FullScreen"));
    EXPECT_EQ("1", value(folder + "\\CorvaneQuorlin.ini", "TextureSizePercent"));
    EXPECT_EQ("1280", value(folder + "\\CorvaneQuorlin.ini", "FullScreenWidth"));
    EXPECT_FALSE(Exists(folder + "\\CorvaneQuorlin_bak.ini"));
    EXPECT_EQ(other, ReadAll(current + "\\CorvaneQuorlin.ini"));
    EXPECT_FALSE(Exists(current + "\\CorvaneQuorlin_bak.ini"));

    EXPECT_TRUE(run.StaysQuiet(300));
    Click(main, 1027);
    run.ExpectBox(Ansi("SureQuit"), IDYES);
    ExpectEnds(0);
}

// ---- The background window's picture and mask failures ------------------------------------

// A loaded skin without one of its two background files: the box names the file's full path and
// the launcher goes on, showing nothing more.
class SkinFileMissing : public LoaderE2E {
protected:
    // The windows' size afterwards, and whether the background window has a shape of its own.
    void Check(const char* file, int width, int height, bool shaped) {
        Layout s;
        s.removeImages = {file};
        Prepare(s);
        Script("\"scenario\": \"up_to_date\"");
        Start();
        run.ExpectBox("读取文件" + folder + "\\skin\\" + file + "失败!");
        HWND main = MainWithServers();
        ASSERT_TRUE(main);
        HWND background = run.Background(main);
        ASSERT_TRUE(background);
        EXPECT_TRUE(run.StaysQuiet(800));
        EXPECT_EQ(1u, run.boxes.size());
        RECT b = {}, m = {};
        GetWindowRect(background, &b);
        GetWindowRect(main, &m);
        EXPECT_EQ(width, b.right - b.left);
        EXPECT_EQ(height, b.bottom - b.top);
        EXPECT_TRUE(EqualRect(&b, &m));
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(shaped, GetWindowRgn(background, region) != ERROR);
        DeleteObject(region);
    }
};

// Without its picture the windows have no size (and no visible area).
TEST_F(SkinFileMissing, PictureIsNamedAndTheWindowsHaveNoSize) { Check("background.png", 0, 0, true); }

// Without its mask the window keeps the picture's size with no shape cut from it.
TEST_F(SkinFileMissing, MaskIsNamedAndTheWindowKeepsThePicturesRectangle) {
    Check("mask.bmp", 600, 380, false);
}

// ---- The labels on the main window's colour key --------------------------------------------

// Whether the colour lies between the label's colour and the magenta key in every channel (and
// is not the label's colour), as smoothed glyph edges drawn onto the key are. The demo picture
// beneath the labels has no such colour: its red stays below 240 and its blue below 200.
bool BlendOfTheKey(COLORREF c, COLORREF text) {
    if (c == text) return false;
    const int channels[3][2] = {{GetRValue(c), GetRValue(text)},
                                {GetGValue(c), GetGValue(text)},
                                {GetBValue(c), GetBValue(text)}};
    const int key[3] = {255, 0, 255};
    for (int k = 0; k < 3; ++k) {
        const int lo = std::min(channels[k][1], key[k]) - 2, hi = std::max(channels[k][1], key[k]) + 2;
        if (channels[k][0] < lo || channels[k][0] > hi) return false;
    }
    return true;
}

// The demo skin's labels as the player sees them: their text in the skin's colours, with no pixel
// that mixes a colour with the key (seen before as a pink fringe on every glyph).
TEST_F(LoaderE2E, LabelsOnTheColourKeyShowNoPinkFringe) {
    Prepare(Layout());
    Script("\"scenario\": \"up_to_date\"");
    Start();
    HWND main = MainWithServers();
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(run.Background(main)) != FALSE; }, 5000));
    Sleep(500);  // painted
    const struct Label {
        int id;
        COLORREF text;  // demo/make-skin.py
    } labels[] = {{1017, RGB(255, 236, 170)}, {1018, RGB(220, 230, 255)}, {1019, RGB(220, 230, 255)}};
    for (const Label& l : labels) {
        SCOPED_TRACE(l.id);
        RECT r = {};
        GetWindowRect(GetDlgItem(main, l.id), &r);
        HDC screen = GetDC(nullptr);
        int text = 0, blended = 0;
        COLORREF first = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = GetPixel(screen, x, y);
                text += c == l.text;
                if (BlendOfTheKey(c, l.text) && !blended++) first = c;
            }
        ReleaseDC(nullptr, screen);
        EXPECT_GT(text, 40);
        EXPECT_EQ(0, blended) << "first: " << std::hex << first;
    }
}

// ---- The caption buttons of the message boxes ---------------------------------------------

// The close box of every message box (the launcher's and tovrin's) is drawn as the system's
// caption glyph, a cross from the caption buttons' font: without that font in the prefix the
// letter standing for it shows instead (a bare "r"). The cross is as wide as it is high and the
// same mirrored; a letter is neither.
TEST(CaptionButtons, CloseBoxShowsACross) {
    const int w = GetSystemMetrics(SM_CXSIZE), h = GetSystemMetrics(SM_CYSIZE);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT r = {0, 0, w, h};
    ASSERT_TRUE(DrawFrameControl(dc, &r, DFC_CAPTION, DFCS_CAPTIONCLOSE));
    const COLORREF glyph = GetSysColor(COLOR_BTNTEXT);
    // The glyph's pixels, inside the button's edge.
    std::vector<std::string> rows;
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 2; y < h - 2; ++y) {
        std::string row;
        for (int x = 2; x < w - 2; ++x) {
            const bool on = GetPixel(dc, x, y) == glyph;
            row += on ? '#' : '.';
            if (on) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        rows.push_back(row);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    std::string drawn;
    for (const std::string& row : rows) drawn += row + "\n";
    ASSERT_GE(right, left) << "no glyph";
    EXPECT_GE(right - left, 4) << drawn;
    EXPECT_EQ(right - left, bottom - top) << drawn;
    bool mirrored = true;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            mirrored = mirrored && rows[y - 2][x - 2] == rows[y - 2][left + right - x - 2];
    EXPECT_TRUE(mirrored) << drawn;
}

}  // namespace
