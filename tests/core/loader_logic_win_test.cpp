// The controller's Windows side, on a main window that is constructed but not created: its
// controls keep what the controller gives them, the records it posts reach a window of the test,
// its message boxes are read and answered from a second thread, and the update component is the
// scripted stand-in of tests/peers (Pellmark.dll beside this program).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "loader/core/loader_logic_win.h"
#include "loader/core/loader_notify_win.h"
#include "loader/core/patch_plan_win.h"
#include "loader/core/update_component.h"
#include "loader/ui/z_window_dlg_win.h"
#include "tests/core/core_test_files.h"
#include "tests/peers/record_file_win.h"

namespace {

struct SeenBox {
    std::wstring caption;
    std::wstring text;
};

// Answers the next message boxes of this process, in order, with the given buttons, and keeps
// what each one said.
class BoxAnswerer {
public:
    // `whileOpen` runs on the answering thread while each box is open, before it is answered.
    explicit BoxAnswerer(std::vector<int> answers, std::function<void()> whileOpen = nullptr)
        : m_answers(std::move(answers)), m_whileOpen(std::move(whileOpen)) {
        m_thread = std::thread([this] { Run(); });
    }
    ~BoxAnswerer() { Join(); }
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    std::vector<SeenBox> seen;

private:
    static BOOL CALLBACK Find(HWND window, LPARAM param) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        char cls[16] = {};
        GetClassNameA(window, cls, sizeof(cls));
        if (pid == GetCurrentProcessId() && std::string(cls) == "#32770" &&
            IsWindowVisible(window) && GetDlgItem(window, 0xFFFF)) {
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        }
        return TRUE;
    }
    static std::wstring Text(HWND window) {
        wchar_t text[1024] = {};
        GetWindowTextW(window, text, 1024);
        return text;
    }
    void Run() {
        for (int answer : m_answers) {
            HWND box = nullptr;
            for (DWORD start = GetTickCount(); !box && GetTickCount() - start < 15000; Sleep(20))
                EnumWindows(Find, reinterpret_cast<LPARAM>(&box));
            if (!box) return;
            seen.push_back({Text(box), Text(GetDlgItem(box, 0xFFFF))});
            if (m_whileOpen) m_whileOpen();
            SendMessageA(GetDlgItem(box, answer), BM_CLICK, 0, 0);
            for (DWORD start = GetTickCount(); IsWindow(box) && GetTickCount() - start < 5000;)
                Sleep(10);
        }
    }
    std::vector<int> m_answers;
    std::function<void()> m_whileOpen;
    std::thread m_thread;
};

struct Posted {
    UINT message;
    int32_t code;
    int32_t value;
    std::string text;
};

// The framework's caption: the program's name without its folder and extension.
std::string AppNameForTest() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    name.erase(0, name.rfind('\\') + 1);
    return name.substr(0, name.rfind('.'));
}

DWORD WINAPI EndAtOnce(LPVOID) { return 0; }

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string IniValue(const std::string& path, const char* key) {
    char buf[64] = {};
    GetPrivateProfileStringA("BasicConfig", key, "<none>", buf, sizeof(buf), path.c_str());
    return buf;
}

class LogicWin : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Ok());
        CLoaderSettings::Destroy();
        s_ = CLoaderSettings::Instance();
        s_->m_strExeDir = dir_.Path();
        s_->m_strGameProcessName = "game.exe";
        s_->m_strNowVersion = "Now";
        s_->m_strLastVersion = "Last";
        s_->m_strInstallPhysXLib = "checking";
        s_->m_strClickToEnterGame = "click";
        s_->m_strPortalUrl = "https://portal.test/get";
        owner_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
        dlg_ = std::make_unique<CZWindowDlg>(owner_);
        exeDir_ = GetExeDir();
        for (const char* name : kComponentFiles) DeleteFileA(Beside(name).c_str());
    }
    void TearDown() override {
        TakePosted();
        TookQuit();
        dlg_.reset();
        s_forwardTo = nullptr;
        DestroyWindow(owner_);
        CLoaderSettings::Destroy();
        for (const char* name : kComponentFiles) DeleteFileA(Beside(name).c_str());
    }
    CLoaderLogic& Logic() { return dlg_->m_Logic; }

    LRESULT Send(UINT message, LoaderNotify* record) {
        bool handled = false;
        const LRESULT r =
            ForwardLoaderMessage(Logic(), message, reinterpret_cast<WPARAM>(record), handled);
        EXPECT_TRUE(handled);
        return r;
    }
    LRESULT Send(UINT message, int32_t code, int32_t file, int32_t total, const char* text) {
        LoaderNotify* record = AllocLoaderNotify(code, 0, text);
        record->fileProgress = file;
        record->totalProgress = total;
        return Send(message, record);
    }
    // The records posted to the application's main window so far, released.
    std::vector<Posted> TakePosted() {
        std::vector<Posted> out;
        MSG msg;
        while (PeekMessageA(&msg, owner_, WM_LOADER_NOTIFY, WM_LOADER_STATUS, PM_REMOVE)) {
            auto* r = reinterpret_cast<LoaderNotify*>(msg.wParam);
            out.push_back({msg.message, r->code, r->value, r->text});
            FreeLoaderNotify(r);
        }
        return out;
    }
    bool TookQuit() {
        MSG msg;
        return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && msg.wParam == 0;
    }
    std::wstring Status() const { return dlg_->m_ProgressInfo.m_strText; }

    // The update component's files beside this program.
    std::string Beside(const char* name) const { return exeDir_ + "\\" + name; }
    void ComponentScript(const std::string& script) {
        std::ofstream(Beside("pellmark-script.txt"), std::ios::binary | std::ios::trunc) << script;
    }
    std::string ComponentLog() const { return ReadFile(Beside("pellmark-log.txt")); }
    bool WaitComponentStarted() { return record::Wait(Beside("pellmark-received.txt"), 10000); }
    // From here on the main window hands the launcher messages that it receives to the
    // controller, as the real one does, so that a message box's loop dispatches them.
    void ForwardToController() {
        s_forwardTo = &Logic();
        SetWindowLongPtrA(owner_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Forwarding));
    }
    static LRESULT CALLBACK Forwarding(HWND window, UINT message, WPARAM w, LPARAM l) {
        bool handled = false;
        if (s_forwardTo) {
            const LRESULT r = ForwardLoaderMessage(*s_forwardTo, message, w, handled);
            if (handled) {
                ++s_forwarded;
                return r;
            }
        }
        return DefWindowProcA(window, message, w, l);
    }
    static constexpr const char* kComponentFiles[] = {"pellmark-script.txt", "pellmark-log.txt",
                                                      "pellmark-received.txt"};
    static inline CLoaderLogic* s_forwardTo = nullptr;
    static inline std::atomic<int> s_forwarded{0};

    coretest::TempDir dir_;
    CLoaderSettings* s_ = nullptr;
    HWND owner_ = nullptr;
    std::unique_ptr<CZWindowDlg> dlg_;
    std::string exeDir_;
};

TEST_F(LogicWin, ProgressRecordsMoveTheLabelAndBothBars) {
    s_->m_strDownLoadBegin = "Begin";
    s_->m_strDownLoadFile = "File";
    s_->m_strDownLoadProgress = "Prog";
    s_->m_strDownLoadAllProgress = "All";
    s_->m_strDownLoadAllFinnish = "AllDone";
    dlg_->m_NowProgress.m_nPos = 55;
    Send(WM_LOADER_NOTIFY, 2, 0, 0, "a.zip");
    EXPECT_EQ(Status(), L"Begin:a.zip");
    EXPECT_EQ(dlg_->m_NowProgress.m_nPos, 0);

    Send(WM_LOADER_NOTIFY, 3, 40, 75, "a.zip");
    EXPECT_EQ(Status(), L"File:a.zip,Prog:40");
    EXPECT_EQ(dlg_->m_NowProgress.m_nPos, 40);
    EXPECT_EQ(dlg_->m_TotalProgress.m_nPos, 75);
    EXPECT_EQ(dlg_->m_TotalProgress.m_strText, L"");  // no text unless the bar shows one

    dlg_->m_TotalProgress.m_bShowText = true;
    Send(WM_LOADER_NOTIFY, 6, 100, 100, "");
    EXPECT_EQ(Status(), L"AllDone!");
    EXPECT_EQ(dlg_->m_TotalProgress.m_nPos, 100);
    EXPECT_EQ(dlg_->m_TotalProgress.m_strText, L"All:100");

    // Unknown codes change nothing; both messages take them.
    Send(WM_LOADER_NOTIFY, 5, 1, 1, "x");
    Send(WM_LOADER_VERSION, 7, 1, 1, "x");
    EXPECT_EQ(Status(), L"AllDone!");
    EXPECT_EQ(dlg_->m_NowProgress.m_nPos, 100);
    EXPECT_FALSE(TookQuit());

    Send(WM_LOADER_NOTIFY, 100, 0, 0, "");
    EXPECT_TRUE(TookQuit());

    bool handled = true;
    ForwardLoaderMessage(Logic(), WM_USER + 9, 0, handled);
    EXPECT_FALSE(handled);
}

TEST_F(LogicWin, StatusRecordsSetLabelAndStateOnlyForTheirCodes) {
    Send(WM_LOADER_CONNECT_FAILED, 1, 0, 0, "failed");
    EXPECT_EQ(Logic().m_nState, STATE_CONNECT_FAILED);
    EXPECT_EQ(Status(), L"failed");
    Send(WM_LOADER_STATUS, 4, 0, 0, "ignored");
    Send(WM_LOADER_CONNECTED, 2, 0, 0, "ignored");
    EXPECT_EQ(Logic().m_nState, STATE_CONNECT_FAILED);
    EXPECT_EQ(Status(), L"failed");
    Send(WM_LOADER_CONNECTED, 1, 0, 0, "in");
    EXPECT_EQ(Logic().m_nState, STATE_CONNECTED);
    Send(WM_LOADER_STATUS, 3, 0, 0, "status");
    EXPECT_EQ(Logic().m_nState, STATE_CONNECTING);
    EXPECT_EQ(Status(), L"status");
}

// A version note writes FileVersion alone; completion writes the latest version over it, shows
// it, releases the update thread and refreshes the view into the ready state.
TEST_F(LogicWin, VersionNoteAndCompletionWriteFileVersion) {
    for (bool gameThere : {true, false}) {
        SCOPED_TRACE(gameThere);
        const std::string ini =
            dir_.Write("UpdateConfig.ini", "[BasicConfig]\r\nFileVersion=1.0.0.1\r\nRun=first\r\n");
        if (gameThere) dir_.Write("game.exe", "MZ");
        else DeleteFileA(dir_.File("game.exe").c_str());
        s_->m_strFileVersion = "1.0.0.1";
        s_->m_strLatestVersion = "1.0.0.2";
        Logic().m_hUpdateThread = CreateThread(nullptr, 0, EndAtOnce, nullptr, 0, nullptr);
        dlg_->m_StartGame.m_bBusy = true;
        dlg_->m_NowVersion.m_strText = L"Now:1.0.0.1";

        Send(WM_LOADER_VERSION, 1, 0, 0, "1.0.0.9");
        EXPECT_EQ(IniValue(ini, "FileVersion"), "1.0.0.9");
        EXPECT_EQ(s_->m_strFileVersion, "1.0.0.1");
        EXPECT_EQ(dlg_->m_NowVersion.m_strText, L"Now:1.0.0.1");
        Send(WM_LOADER_VERSION, 2, 0, 0, "note");
        EXPECT_EQ(Status(), L"note");

        Send(WM_LOADER_NOTIFY, 10, 0, 0, "complete");
        EXPECT_EQ(IniValue(ini, "FileVersion"), "1.0.0.2");
        EXPECT_EQ(IniValue(ini, "Run"), "first");
        EXPECT_EQ(s_->m_strFileVersion, "1.0.0.2");
        EXPECT_EQ(dlg_->m_NowVersion.m_strText, L"Now:1.0.0.2");
        EXPECT_EQ(dlg_->m_NewVersion.m_strText, L"Last:1.0.0.2");
        EXPECT_EQ(Logic().m_hUpdateThread, nullptr);
        EXPECT_TRUE(dlg_->m_StartGame.m_bReady);
        EXPECT_FALSE(dlg_->m_StartGame.m_bBusy);
        std::vector<Posted> posted = TakePosted();
        std::string texts;
        for (const Posted& p : posted) {
            EXPECT_EQ(p.message, WM_LOADER_STATUS);
            EXPECT_EQ(p.code, 1);
            texts += p.text + ";";
        }
        if (gameThere) {
            EXPECT_EQ(texts, "checking;checking;click;");
            EXPECT_EQ(Status(), L"complete");
        } else {
            EXPECT_EQ(texts, "checking;checking;game.exe cannt find!;");
            EXPECT_EQ(Status(), L"game.exe cannt find!");
        }
        // Handled later, in order, the posted records leave the label with the last word.
        for (const Posted& p : posted) Send(p.message, p.code, 0, 0, p.text.c_str());
        EXPECT_EQ(Status(), gameThere ? L"click" : L"game.exe cannt find!");
        EXPECT_EQ(Logic().m_nState, STATE_CONNECTING);
    }
}

TEST_F(LogicWin, ThePatchThreadHandsTheComponentTheSettingsObjectsAndUnloadsIt) {
    s_->m_strLatestVersion = "1.0.0.3";
    s_->m_strFileVersion = "1.0.0.1";
    s_->m_strPatchServer = "patch.test";
    s_->m_strPatchUser = "user";
    s_->m_strPatchPassword = "secret";
    s_->m_nPatchPort = 2121;
    s_->m_strPatchExtra = "x";
    s_->m_ftpFiles = {"1.0.0.1TO1.0.0.2.zip"};
    s_->m_httpFiles = {"1.0.0.2TO1.0.0.3.zip"};
    s_->m_patchJobs = {{"1.0.0.1TO1.0.0.2.zip", JOB_DOWNLOAD}, {"1.0.0.2TO1.0.0.3.zip", JOB_PRESENT}};
    s_->m_fileDigests["a.zip"] = Md5Digest{{7}};
    ComponentScript("notify 20 0 0 0 component running\r\n");

    EXPECT_EQ(CLoaderLogic::PatchThreadProc(owner_), 0u);
    EXPECT_EQ(ReadFile(Beside("pellmark-received.txt")),
              "class Static\r\nwindow " + std::to_string(reinterpret_cast<uintptr_t>(owner_)) +
                  "\r\nftp 1.0.0.1TO1.0.0.2.zip\r\nhttp 1.0.0.2TO1.0.0.3.zip\r\n"
                  "job 1.0.0.1TO1.0.0.2.zip 1\r\njob 1.0.0.2TO1.0.0.3.zip 2\r\n"
                  "info 1.0.0.3:1.0.0.1:patch.test:user:secret:2121:x\r\n"
                  "digest a.zip 07000000000000000000000000000000\r\nend\r\n");
    EXPECT_EQ(ComponentLog(), "start\r\nposted notify 20\r\nreturn\r\n");
    EXPECT_EQ(g_hUpdateDll, nullptr);
    EXPECT_EQ(GetModuleHandleA("Pellmark.dll"), nullptr);
    const std::vector<Posted> posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].code, 20);
    EXPECT_EQ(posted[0].text, "component running");
}

TEST_F(LogicWin, AComponentThatCannotBeLoadedIsNamedAndAsksToQuit) {
    const std::string dll = exeDir_ + "\\Pellmark.dll";
    const std::string away = exeDir_ + "\\Pellmark.dll.away";
    ASSERT_TRUE(MoveFileA(dll.c_str(), away.c_str()));
    {
        BoxAnswerer boxes({IDOK});
        std::thread update([this] { CLoaderLogic::PatchThreadProc(owner_); });
        update.join();
        boxes.Join();
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].text, Wide(dll));
    }
    MoveFileA(away.c_str(), dll.c_str());
    const std::vector<Posted> posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_LOADER_NOTIFY);
    EXPECT_EQ(posted[0].code, 100);
    EXPECT_EQ(posted[0].value, -1);
    EXPECT_EQ(posted[0].text, "Load DLL fail " + std::to_string(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(g_hUpdateDll, nullptr);
}

// The start button starts one update thread, and only once the reply has been handled; quitting
// during it asks, stops the component and waits for the thread with a bound of 6000 ms.
TEST_F(LogicWin, OneUpdateThreadAndABoundedWaitAtQuit) {
    s_->m_strFileVersion = "1.0.0.1";
    s_->m_strLatestVersion = "1.0.0.2";
    s_->m_strDownLoadNowSureQuit = L"still updating, quit?";
    s_->m_strQuitGame = L"Quit";
    ComponentScript("block\r\n");

    Logic().m_nState = STATE_CONNECTING;
    Logic().StartGameOrUpdate();
    EXPECT_EQ(Logic().m_hUpdateThread, nullptr);
    Logic().m_nState = STATE_REPLY_DONE;
    Logic().StartGameOrUpdate();
    const HANDLE thread = Logic().m_hUpdateThread;
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(Logic().m_bUpdateStarted);
    EXPECT_TRUE(dlg_->m_StartGame.m_bBusy);
    EXPECT_NE(GetFileAttributesA(dir_.File("temp").c_str()), INVALID_FILE_ATTRIBUTES);
    Logic().StartGameOrUpdate();
    EXPECT_EQ(Logic().m_hUpdateThread, thread);
    ASSERT_TRUE(WaitComponentStarted());

    // No: the update goes on, nothing is stopped.
    {
        BoxAnswerer boxes({IDNO});
        Logic().ConfirmQuit();
        boxes.Join();
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].caption, L"Quit");
        EXPECT_EQ(boxes.seen[0].text, L"still updating, quit?");
    }
    EXPECT_FALSE(TookQuit());
    EXPECT_EQ(WaitForSingleObject(thread, 200), WAIT_TIMEOUT);
    EXPECT_EQ(ComponentLog(), "start\r\n");

    // Yes, and the wait sees no end: the settings object stays, the launcher quits.
    s_->m_strMinVersion = "kept";
    std::vector<DWORD> bounds;
    Logic().m_waitUpdateThread = [&](HANDLE h, DWORD ms) {
        EXPECT_EQ(GetThreadId(h), GetThreadId(thread));
        bounds.push_back(ms);
        return DWORD(WAIT_TIMEOUT);
    };
    {
        BoxAnswerer boxes({IDYES});
        Logic().ConfirmQuit();
    }
    EXPECT_EQ(bounds, std::vector<DWORD>{6000});
    EXPECT_TRUE(TookQuit());
    EXPECT_EQ(CLoaderSettings::Instance()->m_strMinVersion, "kept");
    // OnStopExecute was called: the component returns and the thread ends by itself.
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(ComponentLog(), "start\r\nstop\r\nunblocked\r\nreturn\r\n");

    // Yes, and the thread has ended within the wait: the settings object is released.
    Logic().m_waitUpdateThread = [&](HANDLE h, DWORD ms) { return WaitForSingleObject(h, ms); };
    {
        BoxAnswerer boxes({IDYES});
        Logic().ConfirmQuit();
    }
    EXPECT_TRUE(TookQuit());
    EXPECT_EQ(CLoaderSettings::Instance()->m_strMinVersion, "");
    CloseHandle(Logic().m_hUpdateThread);
    Logic().m_hUpdateThread = nullptr;
}

TEST_F(LogicWin, TheGameStartsWithItsCommandLineAfterTheChosenServerIsWritten) {
    const std::string xml = exeDir_ + "\\game_client_config.xml";
    DeleteFileA(xml.c_str());
    // The game stands in as the command interpreter, found by the program search; its arguments
    // (the launcher's own) make it leave a mark, written aside and moved into place whole (a
    // redirection alone creates the file before the echo fills it).
    const std::string ran = dir_.File("ran.txt");
    s_->m_strGameProcessName = "cmd.exe";
    s_->m_strGameArgs = "/c echo ran>\"" + ran + ".part\"&&move \"" + ran + ".part\" \"" + ran + "\"";
    s_->m_strWelcomeMessage = "welcome";

    // Without game_client_config.xml: the parser's text in a box, no game, no quit.
    {
        BoxAnswerer boxes({IDOK});
        Logic().StartGameOrUpdate();
        boxes.Join();
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].caption, L"Load Xml Error");
        EXPECT_EQ(boxes.seen[0].text, L"Failed to open file");
    }
    EXPECT_FALSE(TookQuit());
    EXPECT_EQ(Status(), L"welcome");
    EXPECT_EQ(s_->m_strGameProcessName, "cmd.exe");

    // Nothing selected in the list: the file stays as it was, the game starts all the same.
    const std::string content = "<Config>\n<LoginServer Address=\"1.1.1.1\" />\n</Config>\n";
    std::ofstream(xml, std::ios::binary) << content;
    s_->m_servers = {{"A", "10.0.0.1", ""}};
    Logic().StartGameOrUpdate();
    EXPECT_TRUE(TookQuit());
    EXPECT_EQ(s_->m_strGameProcessName, "cmd.exe " + s_->m_strGameArgs);
    std::string mark;
    EXPECT_TRUE(record::Wait(ran, 10000, &mark));
    EXPECT_EQ(mark, "ran\r\n");
    EXPECT_EQ(ReadFile(xml), content);
    DeleteFileA(xml.c_str());
}

TEST_F(LogicWin, RefusalsAndAMissingUpdaterNameThePortalAndQuitWithoutRefresh) {
    struct Case {
        const char* name;
        std::string body;
        int32_t subtype;
        bool result;
        int boxes;
    };
    auto text = [](const std::string& s) {
        std::string out;
        const uint32_t n = uint32_t(s.size());
        for (int i = 0; i < 4; ++i) out += char((n >> (8 * i)) & 0xff);
        return out + s;
    };
    auto i32 = [](int32_t v) {
        std::string out;
        for (int i = 0; i < 4; ++i) out += char((uint32_t(v) >> (8 * i)) & 0xff);
        return out;
    };
    const std::string lists = i32(0) + i32(0) + i32(0) + i32(0);
    const Case cases[] = {
        {"too old", text("1.0.0.9") + text("1.0.0.5") + i32(21) + text("h") + text("u") +
                        text("secret") + text("") + lists, VERSION_PATCH, false, 1},
        {"newer", text("1.0.0.2") + text("1.0.0.1") + i32(21) + text("h") + text("u") +
                      text("secret") + text("") + lists, VERSION_PATCH, false, 1},
        {"no updater", text("2.0.0.0") + text("new.zip") + i32(21) + text("ftp.test") +
                           text("u") + text("secret"), VERSION_SELF_UPDATE, true, 2},
    };
    s_->m_strVersionErrorInfo = "too new";
    s_->m_strTovrinInfo = "updating the launcher";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_->m_strFileVersion = "1.0.0.3";
        s_->m_strLatestVersion = "1.0.0.3";
        dlg_->m_StartGame.m_bReady = false;
        dlg_->m_StartGame.m_bBusy = false;
        Binary_Stream stream(int32_t(c.body.size()));
        stream.WriteBytes(c.body.data(), int32_t(c.body.size()));
        BoxAnswerer boxes(std::vector<int>(size_t(c.boxes), IDOK));
        EXPECT_EQ(Logic().OnVersionReply(stream, PacketHeader{0, PKT_VERSION, c.subtype}),
                  c.result);
        boxes.Join();
        EXPECT_TRUE(TookQuit());
        ASSERT_EQ(boxes.seen.size(), size_t(c.boxes));
        for (const SeenBox& box : boxes.seen) {
            EXPECT_EQ(box.caption, Wide(AppNameForTest()));
            EXPECT_EQ(box.text.find(L"secret"), std::wstring::npos);
        }
        const std::wstring& last = boxes.seen.back().text;
        if (std::string(c.name) == "newer") EXPECT_EQ(last, L"too new");
        else EXPECT_NE(last.find(L"https://portal.test/get"), std::wstring::npos) << c.name;
        if (c.subtype == VERSION_SELF_UPDATE) {
            EXPECT_EQ(boxes.seen[0].text, L"updating the launcher");
        } else {
            EXPECT_FALSE(dlg_->m_StartGame.m_bReady);  // no refresh followed
            EXPECT_FALSE(dlg_->m_StartGame.m_bBusy);
        }
        TakePosted();
    }
}

// A reply with a text that may not be used stores nothing of itself, not even the labels' latest
// version, shows one box that names nothing of it, and quits without a refresh.
TEST_F(LogicWin, RefusedReplyStoresNothingAndQuitsWithOneBox) {
    auto text = [](const std::string& s) {
        std::string out;
        const uint32_t n = uint32_t(s.size());
        for (int i = 0; i < 4; ++i) out += char((n >> (8 * i)) & 0xff);
        return out + s;
    };
    auto i32 = [](int32_t v) {
        std::string out;
        for (int i = 0; i < 4; ++i) out += char((uint32_t(v) >> (8 * i)) & 0xff);
        return out;
    };
    const std::string injected = "1.0.0.6\r\nGameProcessName=..\\x.exe";
    const std::string servers = i32(1) + text("A") + text("10.0.0.9") + text("");
    const std::string digest = i32(1) + text("1.0.0.3TO1.0.0.6.zip") + std::string(16, 'm');
    const struct {
        const char* name;
        std::string body;
        int32_t subtype;
    } cases[] = {
        {"latest", text(injected) + text("1.0.0.1") + i32(21) + text("h") + text("u") +
                       text("secret") + text("") + i32(0) + i32(0) + servers + digest,
         VERSION_PATCH},
        {"digest name", text("1.0.0.6") + text("1.0.0.1") + i32(21) + text("h") + text("u") +
                            text("secret") + text("") + i32(0) + i32(0) + servers + i32(1) +
                            text("..\\Loader.exe") + std::string(16, 'm'),
         VERSION_PATCH},
        {"self-update user", text("2.0.0.0") + text("new.zip") + i32(21) + text("ftp.test") +
                                 text("to vrin") + text("secret"),
         VERSION_SELF_UPDATE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_->m_strFileVersion = "1.0.0.3";
        s_->m_strLatestVersion = "1.0.0.3";
        s_->m_strMinVersion = "";
        s_->m_servers = {{"old", "10.0.0.1", ""}};
        s_->m_fileDigests.clear();
        s_->m_patchJobs.clear();
        dlg_->m_StartGame.m_bReady = false;
        dlg_->m_StartGame.m_bBusy = false;
        Binary_Stream stream(int32_t(c.body.size()));
        stream.WriteBytes(c.body.data(), int32_t(c.body.size()));
        BoxAnswerer boxes({IDOK});
        EXPECT_FALSE(Logic().OnVersionReply(stream, PacketHeader{0, PKT_VERSION, c.subtype}));
        boxes.Join();
        EXPECT_TRUE(TookQuit());
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].text, Wide(UnusableReplyMessage()));
        EXPECT_EQ(boxes.seen[0].caption, Wide(AppNameForTest()));
        EXPECT_EQ(s_->m_strLatestVersion, "1.0.0.3");
        EXPECT_EQ(s_->m_strMinVersion, "");
        ASSERT_EQ(s_->m_servers.size(), 1u);
        EXPECT_EQ(s_->m_servers[0].name, "old");
        EXPECT_TRUE(s_->m_fileDigests.empty());
        EXPECT_TRUE(s_->m_patchJobs.empty());
        EXPECT_FALSE(dlg_->m_StartGame.m_bReady);  // no refresh followed
        EXPECT_FALSE(dlg_->m_StartGame.m_bBusy);
        TakePosted();
    }
}

}  // namespace

namespace {

std::string Word(int32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += char((uint32_t(v) >> (8 * i)) & 0xff);
    return out;
}

TEST_F(LogicWin, PacketsByTypeAndResult) {
    s_->m_strFileVersion = "1.0.0.1";
    struct Case {
        const char* name;
        std::string bytes;
        int32_t state;
        bool stopsLoop;
    };
    const Case cases[] = {
        // Shorter than its header: type 0, ignored.
        {"short", Word(8) + Word(PKT_VERSION), 0, false},
        {"login refused", Word(12) + Word(PKT_LOGIN) + Word(1), 0, false},
        {"other type", Word(12) + Word(7) + Word(0), 0, false},
        // A version reply of an unknown subtype: nothing more read, the view refreshed.
        {"subtype 3", Word(12) + Word(PKT_VERSION) + Word(3), STATE_REPLY_DONE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Logic().m_nState = 0;
        Logic().m_socket.m_bStopLoop = false;
        Binary_Stream stream(int32_t(c.bytes.size()));
        stream.WriteBytes(c.bytes.data(), int32_t(c.bytes.size()));
        bool handled = false;
        ForwardLoaderMessage(Logic(), WM_LOADER_PACKET, reinterpret_cast<WPARAM>(&stream), handled);
        EXPECT_EQ(Logic().m_nState, c.state);
        EXPECT_EQ(Logic().m_socket.m_bStopLoop.load(), c.stopsLoop);
    }
    EXPECT_TRUE(dlg_->m_StartGame.m_bBusy);  // the refresh of subtype 3: versions differ
}

// An accepted login on the first run whose machine report cannot be sent (no connection): the
// box, the failed state, and the first run still pending for the next login.
TEST_F(LogicWin, AFailedMachineReportKeepsTheFirstRun) {
    s_->m_bFirstRun = true;
    const std::string login = Word(12) + Word(PKT_LOGIN) + Word(0);
    Binary_Stream stream(int32_t(login.size()));
    stream.WriteBytes(login.data(), int32_t(login.size()));
    BoxAnswerer boxes({IDOK});
    bool handled = false;
    ForwardLoaderMessage(Logic(), WM_LOADER_PACKET, reinterpret_cast<WPARAM>(&stream), handled);
    boxes.Join();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, L"Check the Network Please!");
    EXPECT_EQ(Logic().m_nState, STATE_FAILED);
    EXPECT_TRUE(s_->m_bFirstRun);
}

}  // namespace

namespace {

std::string LinkText(const std::string& s) { return Word(int32_t(s.size())) + s; }

// A version reply of subtype 2 that the client may take: latest, minimum, the patch server's
// fields, and four empty lists.
std::string PatchReplyPacket(const std::string& latest, const std::string& minimum) {
    const std::string body = LinkText(latest) + LinkText(minimum) + Word(21) + LinkText("h") +
                             LinkText("u") + LinkText("pw") + LinkText("") + Word(0) + Word(0) +
                             Word(0) + Word(0);
    return Word(int32_t(12 + body.size())) + Word(PKT_VERSION) + Word(VERSION_PATCH) + body;
}

// The link thread posts its status records before it sends the version reply, and the UI thread
// handles a sent message before the posted ones: the records come after the reply.
TEST_F(LogicWin, StatusRecordsHandledAfterThePatchReplyLeaveTheClickToStartTheUpdate) {
    s_->m_strFileVersion = "1.0.0.1";
    ComponentScript("");
    PostLoaderNotify(owner_, WM_LOADER_CONNECTING, 1, 0, "connecting");
    PostLoaderNotify(owner_, WM_LOADER_STATUS, 2, 0, "logging in");
    PostLoaderNotify(owner_, WM_LOADER_CONNECTED, 1, 0, "connected");

    const std::string packet = PatchReplyPacket("1.0.0.2", "1.0.0.1");
    Binary_Stream stream(int32_t(packet.size()));
    stream.WriteBytes(packet.data(), int32_t(packet.size()));
    Send(WM_LOADER_PACKET, reinterpret_cast<LoaderNotify*>(&stream));
    ASSERT_EQ(Logic().m_nState, STATE_REPLY_DONE);
    const std::vector<Posted> late = TakePosted();
    ASSERT_EQ(late.size(), 3u);
    for (const Posted& p : late) Send(p.message, p.code, 0, 0, p.text.c_str());
    EXPECT_EQ(Status(), L"connected");  // still shown
    EXPECT_EQ(Logic().m_nState, STATE_REPLY_DONE);

    Logic().StartGameOrUpdate();
    const HANDLE thread = Logic().m_hUpdateThread;
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(ComponentLog(), "start\r\nreturn\r\n");
    CloseHandle(thread);
    Logic().m_hUpdateThread = nullptr;
}

// The update completes while DownLoadNowSureQuit is open: Yes still stops the component and waits
// for the thread that ran when the question was asked.
TEST_F(LogicWin, QuitAnsweredAfterTheUpdateCompletedWhileAskingWaitsForThatThread) {
    s_->m_strFileVersion = "1.0.0.1";
    s_->m_strLatestVersion = "1.0.0.2";
    s_->m_strDownLoadNowSureQuit = L"still updating, quit?";
    // The component reports completion and goes on until it is stopped.
    ComponentScript("block\r\n");
    ForwardToController();
    Logic().m_nState = STATE_REPLY_DONE;
    Logic().StartGameOrUpdate();
    ASSERT_NE(Logic().m_hUpdateThread, nullptr);
    const DWORD updateThread = GetThreadId(Logic().m_hUpdateThread);
    ASSERT_TRUE(WaitComponentStarted());

    std::vector<DWORD> waitedFor;
    Logic().m_waitUpdateThread = [&](HANDLE h, DWORD ms) {
        waitedFor.push_back(GetThreadId(h));
        return WaitForSingleObject(h, ms);
    };
    {
        BoxAnswerer boxes({IDYES}, [this] {
            const int before = s_forwarded;
            PostLoaderNotify(owner_, WM_LOADER_NOTIFY, NOTIFY_UPDATE_COMPLETE, 0, "complete");
            for (DWORD start = GetTickCount(); s_forwarded == before && GetTickCount() - start < 5000;)
                Sleep(10);
        });
        Logic().ConfirmQuit();
        boxes.Join();
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].text, L"still updating, quit?");
    }
    EXPECT_EQ(Logic().m_hUpdateThread, nullptr);  // released by the completion
    EXPECT_EQ(waitedFor, std::vector<DWORD>{updateThread});
    EXPECT_EQ(ComponentLog(), "start\r\nstop\r\nunblocked\r\nreturn\r\n");
    EXPECT_TRUE(TookQuit());
}

// A patch reply handled while SureQuit is open starts the update (without a click): Yes stops it
// and waits for it, as a quit during an update does.
TEST_F(LogicWin, QuitAnsweredAfterAnUpdateStartedWhileAskingStopsAndWaitsForIt) {
    s_->m_strFileVersion = "1.0.0.1";
    s_->m_strSureQuit = L"quit?";
    ComponentScript("block\r\n");
    ForwardToController();
    Logic().m_bUpdateWithoutClick = true;

    std::vector<DWORD> waitedFor;
    Logic().m_waitUpdateThread = [&](HANDLE h, DWORD ms) {
        waitedFor.push_back(GetThreadId(h));
        return WaitForSingleObject(h, ms);
    };
    {
        // Sent from another thread, as the link thread hands over the reply.
        const std::string packet = PatchReplyPacket("1.0.0.2", "1.0.0.1");
        BoxAnswerer boxes({IDYES}, [&] {
            Binary_Stream stream(int32_t(packet.size()));
            stream.WriteBytes(packet.data(), int32_t(packet.size()));
            SendMessageA(owner_, WM_LOADER_PACKET, reinterpret_cast<WPARAM>(&stream), 0);
            WaitComponentStarted();
        });
        Logic().ConfirmQuit();
        boxes.Join();
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].text, L"quit?");
    }
    ASSERT_NE(Logic().m_hUpdateThread, nullptr);
    EXPECT_EQ(waitedFor, std::vector<DWORD>{GetThreadId(Logic().m_hUpdateThread)});
    EXPECT_EQ(ComponentLog(), "start\r\nstop\r\nunblocked\r\nreturn\r\n");
    EXPECT_TRUE(TookQuit());
    CloseHandle(Logic().m_hUpdateThread);
    Logic().m_hUpdateThread = nullptr;
}

// What the component posts while it stops (after Yes, before its thread ends) waits in the queue
// behind the quit step; the main loop hands it to the controller before it sees the quit message.
// It is taken while the settings object is still there: the version it reached goes into the
// launcher's own UpdateConfig.ini, and nothing is started any more (no prerequisite installers).
TEST_F(LogicWin, RecordsPostedWhileTheComponentStopsAreTakenBeforeTheSettingsGo) {
    struct Case {
        const char* name;
        const char* script;
        const char* fileVersion;
    };
    const Case cases[] = {
        {"the version reached", "block\r\nversion 1 1.0.0.2\r\n", "1.0.0.2"},
        {"the update complete", "block\r\nnotify 10 0 100 100 complete\r\n", "1.0.0.3"},
    };
    char saved[MAX_PATH] = {0};
    GetCurrentDirectoryA(MAX_PATH, saved);
    // A write that misses the launcher's folder would land in the current drive's root.
    ASSERT_TRUE(SetCurrentDirectoryA(dir_.Path().c_str()));
    const std::string stray = dir_.Path().substr(0, 2) + "\\UpdateConfig.ini";
    DeleteFileA(stray.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_ = CLoaderSettings::Instance();
        s_->m_strExeDir = dir_.Path();
        s_->m_strGameProcessName = "game.exe";
        s_->m_strInstallPhysXLib = "checking";
        s_->m_strFileVersion = "1.0.0.1";
        s_->m_strLatestVersion = "1.0.0.3";
        s_->m_strDownLoadNowSureQuit = L"still updating, quit?";
        const std::string ini = dir_.File("UpdateConfig.ini");
        WritePrivateProfileStringA("BasicConfig", "FileVersion", "1.0.0.1", ini.c_str());
        ComponentScript(c.script);
        for (const char* name : {"pellmark-received.txt", "pellmark-log.txt"})
            DeleteFileA(Beside(name).c_str());
        ForwardToController();
        Logic().m_nState = STATE_REPLY_DONE;
        Logic().StartGameOrUpdate();
        // Our own handle: a completion releases the controller's.
        HANDLE thread = nullptr;
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), Logic().m_hUpdateThread,
                                    GetCurrentProcess(), &thread, 0, FALSE, DUPLICATE_SAME_ACCESS));
        ASSERT_TRUE(WaitComponentStarted());
        {
            BoxAnswerer boxes({IDYES});
            Logic().ConfirmQuit();
            boxes.Join();
            ASSERT_EQ(boxes.seen.size(), 1u);
        }
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
        // The main loop: what was posted before the quit message, then the quit message.
        std::vector<Posted> later;
        bool quit = false;
        for (DWORD start = GetTickCount(); !quit && GetTickCount() - start < 5000;) {
            MSG msg;
            if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                Sleep(10);
                continue;
            }
            if (msg.message == WM_QUIT) quit = true;
            else if (msg.message == WM_LOADER_STATUS)
                later.push_back({msg.message, 0, 0, reinterpret_cast<LoaderNotify*>(msg.wParam)->text});
            DispatchMessageA(&msg);
        }
        EXPECT_TRUE(quit);
        // A record that comes later still (a worker of the component that outlived its thread)
        // finds no settings object: it is dropped, and nothing is written anywhere.
        Send(WM_LOADER_VERSION, 1, 0, 0, "1.0.0.9");
        Send(WM_LOADER_NOTIFY, 10, 0, 100, "complete");
        EXPECT_EQ(IniValue(ini, "FileVersion"), c.fileVersion);
        EXPECT_EQ(GetFileAttributesA(stray.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(later.empty()) << later.front().text;
        EXPECT_EQ(ComponentLog(), "start\r\nstop\r\nunblocked\r\nposted " +
                                      std::string(c.script[7] == 'v' ? "version 1" : "notify 10") +
                                      "\r\nreturn\r\n");
        CloseHandle(thread);
        DeleteFileA(stray.c_str());
        // The next case runs a new launcher.
        s_forwardTo = nullptr;
        dlg_ = std::make_unique<CZWindowDlg>(owner_);
    }
    SetCurrentDirectoryA(saved);
}

// The settings object stays while a worker may still reach it: after code 10 the component may
// still be inside OnStartExecute, and before the version reply the link thread still retries.
TEST_F(LogicWin, QuitKeepsTheSettingsWhileAWorkerMayStillUseThem) {
    s_->m_strSureQuit = L"quit?";
    {
        SCOPED_TRACE("completed, the component still inside");
        s_->m_strFileVersion = "1.0.0.1";
        s_->m_strLatestVersion = "1.0.0.2";
        ComponentScript("notify 10 0 100 100 complete\r\nblock\r\n");
        Logic().m_nState = STATE_REPLY_DONE;
        Logic().StartGameOrUpdate();
        const HANDLE thread = Logic().m_hUpdateThread;
        ASSERT_NE(thread, nullptr);
        HANDLE own = nullptr;
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &own, 0,
                                    FALSE, DUPLICATE_SAME_ACCESS));
        MSG msg;
        for (DWORD start = GetTickCount(); Logic().m_hUpdateThread && GetTickCount() - start < 10000;)
            if (PeekMessageA(&msg, owner_, WM_LOADER_NOTIFY, WM_LOADER_NOTIFY, PM_REMOVE))
                Send(msg.message, reinterpret_cast<LoaderNotify*>(msg.wParam));
            else
                Sleep(10);
        ASSERT_EQ(Logic().m_hUpdateThread, nullptr);
        s_->m_strMinVersion = "kept";
        {
            BoxAnswerer boxes({IDYES});
            Logic().ConfirmQuit();
            boxes.Join();
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_EQ(boxes.seen[0].text, L"quit?");
        }
        EXPECT_TRUE(TookQuit());
        EXPECT_EQ(CLoaderSettings::Instance()->m_strMinVersion, "kept");
        EXPECT_EQ(WaitForSingleObject(own, 0), WAIT_TIMEOUT);
        OnStopExecuteFn stop = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_updateDllLock);
            if (g_hUpdateDll)
                stop = reinterpret_cast<OnStopExecuteFn>(
                    reinterpret_cast<void*>(GetProcAddress(g_hUpdateDll, UPDATE_STOP_EXPORT)));
            if (stop) stop();
        }
        EXPECT_NE(stop, nullptr);
        EXPECT_EQ(WaitForSingleObject(own, 10000), WAIT_OBJECT_0);
        CloseHandle(own);
        TakePosted();
    }
    {
        SCOPED_TRACE("before the version reply, the link thread retrying");
        Logic().m_bUpdateStarted = false;
        s_->m_strPacketServerIp = "127.0.0.1";
        s_->m_nServerPort = 9;  // nothing listens: the link thread retries
        Logic().StartServerLink();
        ASSERT_NE(Logic().m_socket.m_hThread, nullptr);
        s_->m_strMinVersion = "kept";
        {
            BoxAnswerer boxes({IDYES});
            Logic().ConfirmQuit();
        }
        EXPECT_TRUE(TookQuit());
        EXPECT_EQ(WaitForSingleObject(Logic().m_socket.m_hThread, 0), WAIT_TIMEOUT);
        EXPECT_EQ(CLoaderSettings::Instance()->m_strMinVersion, "kept");
    }
}

}  // namespace
