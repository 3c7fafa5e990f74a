// tovrin.exe end to end: started as the launcher starts it, against the local FTP server, with
// the real 7-Zip. Its dialog and message boxes are found by process, read and answered.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/peers/read_only_folder_win.h"
#include "tests/peers/record_file_win.h"
#include "tests/tovrin/live_env_win.h"

namespace {

const char kCaption[] = "程序正在更新，请稍候";
const char kUnsigned[] = "更新包没有本客户端密钥的有效签名,更新已取消!";

struct RunResult {
    bool exited = false;
    DWORD exitCode = 0;
    std::string dialogCaption;
    std::vector<int> positions;  // distinct bar positions in the order seen
    std::vector<std::string> boxTexts;
    std::vector<std::string> boxCaptions;
};

struct Found {
    DWORD pid;
    HWND dialog = nullptr;
    HWND box = nullptr;
};

BOOL CALLBACK FindWindows(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<Found*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != found->pid) return TRUE;
    char cls[64] = {};
    GetClassNameA(window, cls, sizeof(cls));
    if (std::string(cls) != "#32770") return TRUE;
    if (GetDlgItem(window, 1001)) found->dialog = window;
    else if (GetDlgItem(window, 0xFFFF) && IsWindowVisible(window)) found->box = window;
    return TRUE;
}

std::string Text(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

class TovrinLive : public testing::Test {
protected:
    void SetUp() override {
        Prepare(testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // An installation folder with the updater, an old launcher (the peer) and the settings.
    void Prepare(const std::string& name) {
        folder = live::NewFolder(name);
        const std::string tools = live::Env("TOVRIN_TOOLS");
        ASSERT_TRUE(CopyFileA((tools + "\\tovrin.exe").c_str(), (folder + "\\tovrin.exe").c_str(),
                              FALSE));
        ASSERT_TRUE(CopyFileA((tools + "\\next_peer.exe").c_str(),
                              (folder + "\\Loader.exe").c_str(), FALSE));
        ASSERT_TRUE(live::WriteFile(folder + "\\UpdateConfig.ini",
                                    "[BasicConfig]\r\nFileVersion=1.0.0.1\r\n"
                                    "UpdateExeVersion=1.0.0\r\nPacketServerIp=127.0.0.1\r\n"
                                    "[Tovrin]\r\nUpdateProgramName=Loader.exe\r\n"));
    }

    void With7Zip() {
        ASSERT_TRUE(CopyFileA((live::Env("TOVRIN_TOOLS") + "\\7z.exe").c_str(),
                              (folder + "\\7z.exe").c_str(), FALSE));
    }

    std::string CommandLine(const std::string& archive, const std::string& password) {
        return "2.0.0.0:" + archive + ":127.0.0.1:" + live::Env("TOVRIN_FTP_USER") + ":" +
               password + ":" + live::Env("TOVRIN_FTP_PORT");
    }

    // Starts tovrin.exe from another folder with only the six fields, watches it until it ends,
    // and presses OK on every box it shows.
    RunResult Run(const std::string& commandLine) {
        RunResult result;
        const std::string exe = folder + "\\tovrin.exe";
        std::string line = commandLine;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                            live::Env("TOVRIN_WORK").c_str(), &startup, &process)) {
            ADD_FAILURE() << "tovrin.exe did not start: " << GetLastError();
            return result;
        }
        const DWORD deadline = GetTickCount() + 60000;
        while (GetTickCount() < deadline) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
                result.exited = true;
                break;
            }
            Found found{process.dwProcessId};
            EnumWindows(&FindWindows, reinterpret_cast<LPARAM>(&found));
            if (found.dialog) {
                if (result.dialogCaption.empty()) result.dialogCaption = Text(found.dialog);
                DWORD_PTR pos = 0;
                if (SendMessageTimeoutA(GetDlgItem(found.dialog, 1001), PBM_GETPOS, 0, 0,
                                        SMTO_ABORTIFHUNG, 200, &pos)) {
                    const int p = static_cast<int>(pos);
                    if (result.positions.empty() || result.positions.back() != p)
                        result.positions.push_back(p);
                }
            }
            if (found.box) {
                result.boxTexts.push_back(Text(GetDlgItem(found.box, 0xFFFF)));
                result.boxCaptions.push_back(Text(found.box));
                PostMessageA(found.box, WM_COMMAND, IDOK, 0);
                // Wait for this box to go before looking for the next one.
                for (int i = 0; i < 500 && IsWindow(found.box) && IsWindowVisible(found.box); ++i)
                    Sleep(10);
            }
            Sleep(1);
        }
        if (!result.exited) {
            ADD_FAILURE() << "tovrin.exe did not end";
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, 5000);
        }
        GetExitCodeProcess(process.hProcess, &result.exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        return result;
    }

    void WithKey(const std::string& key) {
        ASSERT_TRUE(WritePrivateProfileStringA("Tovrin", "UpdatePublicKey", key.c_str(),
                                               (folder + "\\UpdateConfig.ini").c_str()));
    }

    // Every file of the installation but the updater's temp folder, with its bytes.
    std::map<std::string, std::string> Files(const std::string& under = "") {
        std::map<std::string, std::string> files;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + under + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return files;
        do {
            const std::string name = found.cFileName;
            const std::string relative = under + "\\" + name;
            if (name == "." || name == ".." || relative == "\\temp") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                const auto inner = Files(relative);
                files.insert(inner.begin(), inner.end());
                files[relative + "\\"] = "";
            } else {
                files[relative] = live::ReadFile(folder + relative);
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return files;
    }

    std::string Ini(const char* section, const char* key) {
        char value[64] = {};
        GetPrivateProfileStringA(section, key, "<none>", value, sizeof(value),
                                 (folder + "\\UpdateConfig.ini").c_str());
        return value;
    }

    // The next program writes its note before it ends; give it the time a process start takes.
    bool NextProgramRan() { return record::Wait(folder + "\\next-ran.txt", 10000); }

    // A failed update shows exactly one box with `text`, starts nothing, keeps the version.
    void ExpectFailure(const RunResult& run, const std::string& text) {
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(0u, run.exitCode);
        ASSERT_EQ(1u, run.boxTexts.size());
        EXPECT_EQ(text, run.boxTexts[0]);
        EXPECT_EQ("tovrin", run.boxCaptions[0]);
        EXPECT_EQ("1.0.0", Ini("BasicConfig", "UpdateExeVersion"));
        EXPECT_FALSE(live::Exists(folder + "\\next-ran.txt"));
        EXPECT_FALSE(live::Exists(folder + "\\data\\new.txt"));
    }

    std::string folder;
};

TEST_F(TovrinLive, UpdatesUnpacksRecordsAndStartsTheNextProgram) {
    With7Zip();
    const RunResult run = Run(CommandLine("update.7z", live::Env("TOVRIN_FTP_PASSWORD")));
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_TRUE(run.boxTexts.empty()) << run.boxTexts[0];
    EXPECT_EQ(kCaption, run.dialogCaption);

    EXPECT_EQ("new data 2.0.0\n", live::ReadFile(folder + "\\data\\new.txt"));
    EXPECT_EQ(60000u, live::ReadFile(folder + "\\data\\blob.bin").size());
    EXPECT_EQ("2.0.0.0", Ini("BasicConfig", "UpdateExeVersion"));
    EXPECT_EQ("1.0.0.1", Ini("BasicConfig", "FileVersion"));  // the launcher's keys stay
    EXPECT_EQ("Loader.exe", Ini("Tovrin", "UpdateProgramName"));
    EXPECT_TRUE(live::Exists(folder + "\\temp"));
    EXPECT_FALSE(live::Exists(folder + "\\temp\\update.7z"));
    ASSERT_TRUE(NextProgramRan());
    // Started by its full path and nothing else.
    EXPECT_EQ("ran\r\n" + folder + "\\Loader.exe\r\n", live::ReadFile(folder + "\\next-ran.txt"));

    // The bar only moves forward, through whole-block percentages of the archive, to 100.
    const std::string archive = live::ReadFile(live::Env("TOVRIN_FTP_ROOT") + "\\update.7z");
    const double total = static_cast<double>(archive.size());
    std::set<int> possible = {0, 100};
    for (double received = 5120; received <= total; received += 5120)
        possible.insert(static_cast<int>(received / total * 100));
    ASSERT_FALSE(run.positions.empty());
    EXPECT_EQ(100, run.positions.back());
    for (std::size_t i = 0; i < run.positions.size(); ++i) {
        EXPECT_TRUE(possible.count(run.positions[i])) << run.positions[i];
        if (i > 0) {
            EXPECT_LT(run.positions[i - 1], run.positions[i]);
        }
    }
    std::string seen;
    for (int p : run.positions) seen += std::to_string(p) + " ";
    RecordProperty("positions", seen);
    std::printf("bar positions seen: %s\n", seen.c_str());
}

TEST_F(TovrinLive, ZipArchiveAndAnArchiveShorterThanOneBlock) {
    With7Zip();
    RunResult run = Run(CommandLine("update.zip", live::Env("TOVRIN_FTP_PASSWORD")));
    EXPECT_TRUE(run.boxTexts.empty());
    EXPECT_EQ("new data 2.0.0\n", live::ReadFile(folder + "\\data\\new.txt"));
    EXPECT_TRUE(NextProgramRan());

    DeleteFileA((folder + "\\next-ran.txt").c_str());
    run = Run(CommandLine("tiny.7z", live::Env("TOVRIN_FTP_PASSWORD")));
    EXPECT_TRUE(run.boxTexts.empty());
    EXPECT_EQ("tiny\n", live::ReadFile(folder + "\\tiny.txt"));
    ASSERT_FALSE(run.positions.empty());
    // No full block: the bar goes from 0 straight to 100.
    for (int p : run.positions) EXPECT_TRUE(p == 0 || p == 100) << p;
    EXPECT_EQ(100, run.positions.back());
    EXPECT_TRUE(NextProgramRan());
}

TEST_F(TovrinLive, EmptyProgramNameStartsNothingAndStillCloses) {
    With7Zip();
    ASSERT_TRUE(WritePrivateProfileStringA("Tovrin", "UpdateProgramName", "",
                                           (folder + "\\UpdateConfig.ini").c_str()));
    const RunResult run = Run(CommandLine("tiny.7z", live::Env("TOVRIN_FTP_PASSWORD")));
    EXPECT_TRUE(run.exited);
    EXPECT_TRUE(run.boxTexts.empty());
    EXPECT_EQ("2.0.0.0", Ini("BasicConfig", "UpdateExeVersion"));
    EXPECT_EQ("tiny\n", live::ReadFile(folder + "\\tiny.txt"));
    EXPECT_FALSE(live::Exists(folder + "\\next-ran.txt"));
}

TEST_F(TovrinLive, FolderWithABlankStartsTheNamedProgramOnly) {
    // Unquoted, "...\\Game Dir\\Loader.exe" would first be tried as "...\\Game.exe".
    const std::string decoyFolder = live::NewFolder("decoy");
    Prepare("decoy\\Game Dir");
    With7Zip();
    ASSERT_TRUE(CopyFileA((folder + "\\Loader.exe").c_str(), (decoyFolder + "\\Game.exe").c_str(),
                          FALSE));
    const RunResult run = Run(CommandLine("tiny.7z", live::Env("TOVRIN_FTP_PASSWORD")));
    EXPECT_TRUE(run.boxTexts.empty());
    EXPECT_TRUE(NextProgramRan());
    EXPECT_FALSE(live::Exists(decoyFolder + "\\next-ran.txt"));
}

// The name is a command line in the folder: the system adds ".exe" to a name without an
// extension, and what follows a blank is the program's arguments.
TEST_F(TovrinLive, ProgramNamedWithoutExtensionOrWithArguments) {
    struct Case {
        const char* folder;
        const char* name;
    };
    const Case cases[] = {{"Named bare", "Loader"}, {"Named with arguments", "Loader.exe -x"}};
    for (const Case& c : cases) {
        const std::string name = c.name;
        SCOPED_TRACE(name);
        Prepare(c.folder);
        With7Zip();
        ASSERT_TRUE(WritePrivateProfileStringA("Tovrin", "UpdateProgramName", c.name,
                                               (folder + "\\UpdateConfig.ini").c_str()));
        const RunResult run = Run(CommandLine("tiny.7z", live::Env("TOVRIN_FTP_PASSWORD")));
        EXPECT_TRUE(run.boxTexts.empty());
        ASSERT_TRUE(NextProgramRan());
        EXPECT_EQ("ran\r\n" + folder + "\\" + name + "\r\n",
                  live::ReadFile(folder + "\\next-ran.txt"));
    }
}

TEST_F(TovrinLive, FailureTable) {
    struct Case {
        const char* name;
        bool with7Zip;
        std::string archive;
        bool rightPassword;
        std::string text;
        bool archiveStays;
    };
    const Case cases[] = {
        {"bad login", true, "update.7z", false, "登录FTP服务器错误:错误码:980006", false},
        {"missing archive", true, "nothere.7z", true, "下载文件时错误,错误码:980003", true},
        {"7-Zip missing", false, "update.7z", true, "创建解压失败错误码:2", true},
        {"corrupt archive", true, "corrupt.7z", true, "解压失败，请确认下载界面已经关闭!", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare("FailureTable" + std::to_string(++n));
        if (c.with7Zip) With7Zip();
        const RunResult run = Run(
            CommandLine(c.archive, c.rightPassword ? live::Env("TOVRIN_FTP_PASSWORD") : "wrong"));
        ExpectFailure(run, c.text);
        EXPECT_EQ(c.archiveStays, live::Exists(folder + "\\temp\\" + c.archive));
        // Nothing was fetched to the place the refused name points at.
        EXPECT_FALSE(live::Exists(folder + "\\update.7z"));
    }
}

// With the operator's key set, a package signed by it is unpacked as before; an empty key asks
// for no signature.
TEST_F(TovrinLive, SignedPackagesOfBothKindsAreUnpacked) {
    struct Case {
        const char* archive;
        std::string key;
    };
    const Case cases[] = {
        {"update.7z", live::Env("TOVRIN_PUBLIC_KEY")},   // BLAKE2b-hashed, minisign's default
        {"legacy.zip", live::Env("TOVRIN_PUBLIC_KEY")},  // legacy, over the file itself
        {"unsigned.7z", ""},
    };
    for (const Case& c : cases) {
        const std::string archive = c.archive;
        SCOPED_TRACE(archive);
        Prepare(std::string("Signed ") + c.archive);
        With7Zip();
        WithKey(c.key);
        const RunResult run = Run(CommandLine(archive, live::Env("TOVRIN_FTP_PASSWORD")));
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_TRUE(run.boxTexts.empty()) << run.boxTexts[0];
        EXPECT_EQ("new data 2.0.0\n", live::ReadFile(folder + "\\data\\new.txt"));
        EXPECT_EQ("2.0.0.0", Ini("BasicConfig", "UpdateExeVersion"));
        EXPECT_TRUE(NextProgramRan());
        EXPECT_FALSE(live::Exists(folder + "\\temp\\" + archive));
        EXPECT_FALSE(live::Exists(folder + "\\temp\\" + archive + ".minisig"));
        ASSERT_FALSE(run.positions.empty());
        EXPECT_EQ(100, run.positions.back());
    }
}

// A package that its signature does not vouch for, one box that names no value, the archive gone,
// the installation as it was byte for byte, nothing started, an exit code of its own.
TEST_F(TovrinLive, PackagesNotSignedByTheKeyAreRefusedAndChangeNothing) {
    const std::string key = live::Env("TOVRIN_PUBLIC_KEY");
    struct Case {
        const char* why;
        const char* archive;
        std::string key;
    };
    const Case cases[] = {
        {"one byte changed", "changed.7z", key},
        {"another archive's signature", "swapped.7z", key},
        {"signed by another key", "otherkey.7z", key},
        {"the installation has another key", "update.7z", live::Env("TOVRIN_OTHER_PUBLIC_KEY")},
        {"trusted comment names another file", "renamed.7z", key},
        {"no signature file", "unsigned.7z", key},
        {"truncated signature file", "truncated.7z", key},
        {"garbled signature file", "garbled.7z", key},
        {"signature file far too large", "huge.7z", key},
        {"key that cannot be read", "update.7z", "RWQ-this-is-no-key"},
        {"key cut short", "update.7z", key.substr(0, key.size() - 4)},
    };
    std::vector<std::string> folders;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string archive = c.archive;
        Prepare("Unsigned" + std::to_string(++n));
        folders.push_back(folder);
        With7Zip();
        WithKey(c.key);
        // A key that cannot be read refuses before anything is fetched: a download would
        // overwrite this left-over of an earlier run.
        const bool keyUnreadable = c.key != key && c.key != live::Env("TOVRIN_OTHER_PUBLIC_KEY");
        if (keyUnreadable) {
            CreateDirectoryA((folder + "\\temp").c_str(), nullptr);
            ASSERT_TRUE(live::WriteFile(folder + "\\temp\\" + archive, "left over"));
        }
        const auto before = Files();
        const RunResult run = Run(CommandLine(archive, live::Env("TOVRIN_FTP_PASSWORD")));
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(3u, run.exitCode);
        EXPECT_EQ(1u, run.boxTexts.size());
        if (!run.boxTexts.empty()) {
            EXPECT_EQ(kUnsigned, run.boxTexts[0]);
            EXPECT_EQ("tovrin", run.boxCaptions[0]);
        }
        EXPECT_TRUE(before == Files());
        EXPECT_EQ("1.0.0", Ini("BasicConfig", "UpdateExeVersion"));
        if (keyUnreadable) EXPECT_EQ("left over", live::ReadFile(folder + "\\temp\\" + archive));
        else EXPECT_FALSE(live::Exists(folder + "\\temp\\" + archive));
        EXPECT_FALSE(live::Exists(folder + "\\temp\\" + archive + ".minisig"));
    }
    // Time for a started program to leave its note; none may.
    Sleep(2000);
    for (const std::string& f : folders) EXPECT_FALSE(live::Exists(f + "\\next-ran.txt")) << f;
}

// A command line whose version is no version or whose archive name would not stay a file of temp
// is refused before anything is created or fetched; the box names none of its fields.
TEST_F(TovrinLive, RefusedCommandLines) {
    const std::string user = live::Env("TOVRIN_FTP_USER");
    const std::string password = live::Env("TOVRIN_FTP_PASSWORD");
    const std::string port = live::Env("TOVRIN_FTP_PORT");
    const auto line = [&](const std::string& version, const std::string& archive,
                          const std::string& who) {
        return version + ":" + archive + ":127.0.0.1:" + who + ":" + password + ":" + port;
    };
    const std::string badVersion = "更新版本号不合法!";
    const std::string badName = "更新包名称不合法!";
    const struct {
        const char* name;
        std::string commandLine;
        std::string text;
    } cases[] = {
        {"version with a new line", line("2.0.0.0\r\n[BasicConfig]", "update.7z", user), badVersion},
        {"version that moves GameProcessName",
         line("2.0.0.0\r\nGameProcessName=..\\x.exe", "update.7z", user), badVersion},
        {"version of three parts", line("2.0.0", "update.7z", user), badVersion},
        {"empty version", line("", "update.7z", user), badVersion},
        // The blank drops what comes before it: the password would be the archive name.
        {"user with a blank", line("2.0.0.0", "update.7z", "to vrin"), badVersion},
        {"archive leaving the folder", line("2.0.0.0", "..\\update.7z", user), badName},
        {"empty archive", line("2.0.0.0", "", user), badName},
        {"archive naming the null device", line("2.0.0.0", "NUL", user), badName},
        {"archive naming the console", line("2.0.0.0", "CONOUT$", user), badName},
        {"archive naming a port", line("2.0.0.0", "com1.7z", user), badName},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare("RefusedCommandLines" + std::to_string(++n));
        With7Zip();
        const std::string ini = live::ReadFile(folder + "\\UpdateConfig.ini");
        const RunResult run = Run(c.commandLine);
        ExpectFailure(run, c.text);
        EXPECT_EQ(std::string::npos, run.boxTexts[0].find(password));
        EXPECT_EQ(ini, live::ReadFile(folder + "\\UpdateConfig.ini"));
        EXPECT_FALSE(live::Exists(folder + "\\temp"));
        EXPECT_FALSE(live::Exists(folder + "\\update.7z"));
    }
}

// A folder that cannot be written could keep nothing of the update: one box names it, and the
// updater ends before it makes its download folder or fetches anything.
TEST_F(TovrinLive, ReadOnlyFolderStopsBeforeTheDownload) {
    With7Zip();
    ASSERT_TRUE(readonly::Lock(folder)) << "the folder could not be made read-only";
    const RunResult run = Run(CommandLine("update.7z", live::Env("TOVRIN_FTP_PASSWORD")));
    EXPECT_TRUE(readonly::Unlock(folder));
    ExpectFailure(run, "游戏目录无法写入，更新将无法保存。\n" + folder);
    EXPECT_FALSE(live::Exists(folder + "\\temp"));
}

}  // namespace
