/*
 * Drives the launcher from loading its settings to quitting. The server link and the update thread
 * post messages to the main window, and ForwardLoaderMessage passes them to handlers that change
 * the labels, the bars and m_nState. An accepted version reply leads to Refresh, which compares
 * the installed and latest versions and either readies the start button or leaves the way to
 * StartUpdate. The update component runs on its own thread, and its completion record leads back
 * to Refresh. The settings object is shared with that thread, so ConfirmQuit releases it only once
 * the threads are known to have ended.
 */
#include "loader/core/loader_logic_win.h"

#include <cstdio>
#include <exception>
#include <string>

#include "loader/core/game_set_dialog_win.h"
#include "loader/core/loader_notify_win.h"
#include "loader/core/loader_settings.h"
#include "loader/core/outside_text.h"
#include "loader/core/patch_plan_win.h"
#include "loader/core/prerequisites_win.h"
#include "loader/core/update_component.h"
#include "loader/core/version_reply.h"
#include "loader/ui/z_window_dlg_win.h"
#include "win/code_page_win.h"

HMODULE g_hUpdateDll = nullptr;
// Guards g_hUpdateDll between the patch thread, which loads and frees the module, and ConfirmQuit,
// which calls into it.
std::mutex g_updateDllLock;

namespace {

// The longest time, 6 seconds, that quitting holds up the main thread for the update thread.
constexpr DWORD kQuitWaitMs = 6000;

CLoaderSettings& Settings() { return *CLoaderSettings::Instance(); }

// The framework names the application after its executable when it is given no name.
std::string AppName() {
    char path[MAX_PATH] = {0};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, n < MAX_PATH ? n : MAX_PATH);
    const size_t slash = name.rfind('\\');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// Converts by way of UTF-16, since Windows has no direct conversion from one code page to another.
std::string AnsiToUtf8(const std::string& ansi) {
    if (ansi.empty()) return std::string();
    const std::wstring wide = win::AnsiToWideText(ansi);
    return wide.empty() ? std::string() : Settings().WideToUtf8(wide.c_str());
}

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Null for null, or when the handle cannot be duplicated.
HANDLE DuplicateThreadHandle(HANDLE thread) {
    HANDLE copy = nullptr;
    if (!thread || !DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &copy, 0,
                                    FALSE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

// Null when the module lacks the export, so callers test the result before calling it. Fn must
// match the export's real signature, because the casts check nothing.
template <typename Fn>
Fn ExportOf(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

CLoaderLogic::CLoaderLogic(CZWindowDlg* owner) : m_pOwner(owner) {}

CLoaderLogic::~CLoaderLogic() {
    // This gives up the handle only; it neither stops the thread nor waits for it.
    if (m_hUpdateThread) CloseHandle(m_hUpdateThread);
}

// Records are posted to this window, while message boxes and the settings dialog belong to
// OwnerWindow(). Both are null without an owner.
HWND CLoaderLogic::MainWindow() const { return m_pOwner ? m_pOwner->GetOwnerHwnd() : nullptr; }

HWND CLoaderLogic::OwnerWindow() const { return m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr; }

void CLoaderLogic::ShowOwnedMessage(const std::string& ansiText) const {
    MessageBoxA(OwnerWindow(), ansiText.c_str(), AppName().c_str(), MB_OK);
}

void CLoaderLogic::SetStatus(const std::string& utf8) { m_pOwner->m_ProgressInfo.SetText(utf8, true); }

void CLoaderLogic::RepaintStartButton() {
    const HWND button = m_pOwner->m_StartGame.Handle();
    // The test matters: InvalidateRect with a null window repaints every window on the screen.
    if (button) InvalidateRect(button, nullptr, TRUE);
}

// Changes the file only; m_strFileVersion in memory is left to the caller.
void CLoaderLogic::WriteFileVersion(const std::string& version) const {
    const std::string ini = Settings().m_strExeDir + "\\UpdateConfig.ini";
    WritePrivateProfileStringA("BasicConfig", "FileVersion", version.c_str(), ini.c_str());
}

bool CLoaderLogic::Init() {
    CLoaderSettings& s = Settings();
    // Nothing else starts without settings, since the link takes its login from them.
    if (!s.Load()) {
        char text[64];
        std::snprintf(text, sizeof(text), "Read Config File error,error code:%d", 0);
        ShowOwnedMessage(text);
        return false;
    }
    bool ok = CheckOsVersion();
    if (s.m_bFirstRun) ok = CheckDirectDraw();
    StartServerLink();
    Refresh();
    return ok;
}

void CLoaderLogic::StartServerLink() {
    CLoaderSettings& s = Settings();
    // Set before the thread starts, so that its first record already has a window to go to.
    m_socket.SetNotifyWindow(MainWindow());
    m_socket.StartLinkThread(s.m_strLoginUser, s.m_strLoginPassword);
}

void CLoaderLogic::Refresh() {
    // After a confirmed quit nothing new may start. A completion record taken by
    // TakeQueuedComponentRecords still gets here through OnUpdateComplete.
    if (m_bQuitting) return;
    CLoaderSettings& s = Settings();
    CZStartButton& start = m_pOwner->m_StartGame;
    // Any difference counts, not only an older installed version; OnVersionReply has already
    // turned away versions outside the server's range.
    if (s.m_strFileVersion != s.m_strLatestVersion) {
        start.m_bReady = false;
        start.m_bBusy = true;
        RepaintStartButton();
        // An empty latest version means none is known yet, so there is nothing to update to.
        // Without m_bUpdateWithoutClick the update waits for the start button.
        if (m_bUpdateWithoutClick && !s.m_strLatestVersion.empty()) StartUpdate();
        return;
    }
    PostLoaderNotify(MainWindow(), WM_LOADER_STATUS, 1, 0, s.m_strInstallPhysXLib.c_str());
    if (!IsMsiVersion3()) InstallWindowsInstaller();
    PostLoaderNotify(MainWindow(), WM_LOADER_STATUS, 1, 0, s.m_strInstallPhysXLib.c_str());
    // Value 1 removes PhysX before installing it, 2 only installs it, and any other value leaves
    // it alone.
    switch (GetPhysXState()) {
        case 1:
            UninstallPhysX();
            InstallPhysX();
            break;
        case 2:
            InstallPhysX();
            break;
        default:
            break;
    }
    start.m_bReady = true;
    start.m_bBusy = false;
    if (FileExists(s.m_strExeDir + "\\" + s.m_strGameProcessName)) {
        PostLoaderNotify(MainWindow(), WM_LOADER_STATUS, 1, 0, s.m_strClickToEnterGame.c_str());
    } else {
        if (start.Handle()) EnableWindow(start.Handle(), FALSE);
        // The name is ANSI as read from UpdateConfig.ini; the label takes UTF-8. Posted as well,
        // behind the status records above, so that their handling does not cover it.
        const std::string missing = MissingGameText(AnsiToUtf8(s.m_strGameProcessName));
        SetStatus(missing);
        PostLoaderNotify(MainWindow(), WM_LOADER_STATUS, 1, 0, missing.c_str());
    }
    RepaintStartButton();
}

void CLoaderLogic::OnUpdateComplete() {
    // Clearing the handle is what allows a later update, because StartUpdate creates a thread only
    // while it is null.
    if (m_hUpdateThread) {
        CloseHandle(m_hUpdateThread);
        m_hUpdateThread = nullptr;
    }
    CLoaderSettings& s = Settings();
    // Made equal before Refresh runs, which would otherwise see two different versions and take
    // the update path again.
    s.m_strFileVersion = s.m_strLatestVersion;
    ShowVersions();
    WriteFileVersion(s.m_strFileVersion);
    Refresh();
}

void CLoaderLogic::ShowVersions() {
    CLoaderSettings& s = Settings();
    m_pOwner->m_NowVersion.SetText(s.m_strNowVersion + ":" + s.m_strFileVersion, true);
    m_pOwner->m_NewVersion.SetText(s.m_strLastVersion + ":" + s.m_strLatestVersion, true);
}

// Parts without their flag are not touched and keep what an earlier record set.
void CLoaderLogic::ApplyView(const NotifyView& view) {
    if (view.setStatus) SetStatus(view.status);
    if (view.setNowBar) m_pOwner->m_NowProgress.SetPos(view.nowBar);
    if (view.setTotalBar) m_pOwner->m_TotalProgress.SetPos(view.totalBar);
    if (view.setTotalText) m_pOwner->m_TotalProgress.SetText(view.totalText, true);
}

LRESULT CLoaderLogic::HandleUpdateNotify(WPARAM wParam) {
    auto* record = reinterpret_cast<LoaderNotify*>(wParam);
    if (!record) return 0;
    // Without settings there are no texts to build a view from, but the record still has to be
    // freed here.
    if (m_bSettingsReleased) {
        FreeLoaderNotify(record);
        return 0;
    }
    const NotifyView view =
        DecideUpdateNotify(*record, Settings(), m_pOwner->m_TotalProgress.m_bShowText);
    // The view has its own copies of the texts, so the record can go before the view is applied.
    FreeLoaderNotify(record);
    ApplyView(view);
    // Follows ApplyView, so the component's final text and the new versions are shown in that
    // order.
    if (view.then == NotifyView::Then::UpdateComplete) OnUpdateComplete();
    if (view.then == NotifyView::Then::Quit) PostQuitMessage(0);
    return 0;
}

LRESULT CLoaderLogic::HandleVersionNote(WPARAM wParam) {
    auto* record = reinterpret_cast<LoaderNotify*>(wParam);
    if (!record) return 0;
    if (m_bSettingsReleased) {
        FreeLoaderNotify(record);
        return 0;
    }
    const int32_t code = record->code;
    const std::string text = RecordText(*record);
    FreeLoaderNotify(record);
    // Memory and labels keep the installed version; the file takes only a version, so that no
    // line of the component's text reaches UpdateConfig.ini.
    if (code == 1 && IsVersionText(text)) WriteFileVersion(text);
    else if (code == 2) SetStatus(text);
    return 0;
}

LRESULT CLoaderLogic::HandleStatusMessage(UINT message, WPARAM wParam) {
    auto* record = reinterpret_cast<LoaderNotify*>(wParam);
    if (!record) return 0;
    // State and text are both taken before the record is freed. A state of 0 leaves the label and
    // m_nState alone.
    const int32_t state = StateAfterStatus(m_nState, message, record->code);
    const std::string text = RecordText(*record);
    FreeLoaderNotify(record);
    if (state != 0) {
        SetStatus(text);
        m_nState = state;
    }
    return 0;
}

LRESULT CLoaderLogic::HandleConnecting(WPARAM wParam) {
    return HandleStatusMessage(WM_LOADER_CONNECTING, wParam);
}

LRESULT CLoaderLogic::HandleConnectFailed(WPARAM wParam) {
    return HandleStatusMessage(WM_LOADER_CONNECT_FAILED, wParam);
}

LRESULT CLoaderLogic::HandleConnected(WPARAM wParam) {
    return HandleStatusMessage(WM_LOADER_CONNECTED, wParam);
}

LRESULT CLoaderLogic::HandleStatus(WPARAM wParam) {
    return HandleStatusMessage(WM_LOADER_STATUS, wParam);
}

LRESULT CLoaderLogic::HandleNetError(WPARAM wParam) {
    // Here wParam points to a bare number rather than a record, and values other than 1 are
    // ignored.
    const auto* code = reinterpret_cast<const int32_t*>(wParam);
    if (!code || *code != 1) return 0;
    // The box below dispatches messages while it is open, so the link is closed and the state set
    // beforehand.
    m_socket.Close();
    m_nState = STATE_FAILED;
    ShowOwnedMessage("Network Error!Check Network Please!");
    PostQuitMessage(0);
    return 0;
}

LRESULT CLoaderLogic::HandlePacket(WPARAM wParam) {
    auto* stream = reinterpret_cast<Binary_Stream*>(wParam);
    if (!stream) return 0;
    // A packet shorter than its header is of type 0: nothing of it is taken.
    PacketHeader header = {0, 0, 0};
    if (int64_t(stream->Capacity()) - stream->ReadPos() < PACKET_HEADER_SIZE) return 0;
    // The order of the reads is the order in the packet. Afterwards the stream stands at the body,
    // where OnVersionReply reads on.
    stream->ReadInt32(header.length).ReadInt32(header.type).ReadInt32(header.result);
    if (header.type == PKT_VERSION) {
        // Set before the reply is handled, because handling it can open message boxes and lasts as
        // long as they stay open.
        m_socket.m_bStopLoop = true;
        m_nState = OnVersionReply(*stream, header) ? STATE_REPLY_DONE : STATE_FAILED;
        return 0;
    }
    if (header.type != PKT_LOGIN || header.result != 0) return 0;
    // After a login come the machine report (first run only), the crash files and the version
    // report. A step that fails sets STATE_FAILED, and the later ones are not sent.
    CLoaderSettings& s = Settings();
    if (s.m_bFirstRun) {
        if (!m_socket.SendMachineReport()) {
            m_nState = STATE_FAILED;
            ShowOwnedMessage("Check the Network Please!");
            return 0;
        }
        // Cleared only after the report was sent, so a failed one is tried again at the next
        // login.
        s.m_bFirstRun = false;
    }
    m_socket.CollectCrashFiles();
    if (!m_socket.UploadCrashFiles()) {
        m_nState = STATE_FAILED;
        return 0;
    }
    if (!m_socket.SendVersionReport()) m_nState = STATE_FAILED;
    return 0;
}

// The header's result tells how the body is laid out, so the body is read only inside the matching
// case. A false result makes HandlePacket set STATE_FAILED, from which the start button starts no
// update.
bool CLoaderLogic::OnVersionReply(Binary_Stream& stream, const PacketHeader& header) {
    CLoaderSettings& s = Settings();
    switch (header.result) {
        case VERSION_UP_TO_DATE: {
            const UpToDateReply reply = ReadUpToDateReply(stream);
            StoreUpToDate(reply, s);
            m_pOwner->FillServerList(s.m_servers);
            ShowVersions();
            Refresh();
            return true;
        }
        case VERSION_SELF_UPDATE: {
            const SelfUpdateReply reply = ReadSelfUpdateReply(stream);
            // Checked before the command line is built, because the reply's texts become arguments
            // of another program.
            if (!SelfUpdateReplyUsable(reply)) return RefuseReply();
            const std::string commandLine = BuildTovrinCommandLine(reply);
            ShowOwnedMessage(s.m_strTovrinInfo);
            StartTovrin(commandLine);
            PostQuitMessage(0);
            Refresh();
            return true;
        }
        case VERSION_PATCH: {
            // Both parts are read and checked before anything is stored, so a refused reply leaves
            // the settings and the server list as they were.
            const PatchReplyHead head = ReadPatchReplyHead(stream);
            const PatchReplyLists lists = ReadPatchReplyLists(stream);
            if (!PatchReplyUsable(head, lists, s.m_strFileVersion)) return RefuseReply();
            StorePatchReplyHead(head, s);
            ShowVersions();
            CopyDigests(lists.digests, s.m_fileDigests);
            const PatchVersionCheck check =
                CheckPatchVersions(s.m_strFileVersion, s.m_strMinVersion, s.m_strLatestVersion);
            s.m_servers = lists.servers;
            m_pOwner->FillServerList(s.m_servers);
            if (check == PatchVersionCheck::OlderThanMinimum) {
                ShowOwnedMessage(TooOldClientMessage(s.m_strPortalUrl));
                PostQuitMessage(0);
                return false;
            }
            if (check == PatchVersionCheck::NewerThanLatest) {
                ShowOwnedMessage(s.m_strVersionErrorInfo);
                PostQuitMessage(0);
                return false;
            }
            // Comes before Refresh, which may start the patch thread at once; that thread hands
            // the job lists in the settings to the component.
            PlanPatches(lists.digests, lists.directPatches, lists.chain, s);
            Refresh();
            return true;
        }
        default:
            Refresh();
            return true;
    }
}

// The fixed false lets a case return this call directly as its own result.
bool CLoaderLogic::RefuseReply() {
    ShowOwnedMessage(UnusableReplyMessage());
    PostQuitMessage(0);
    return false;
}

void CLoaderLogic::StartTovrin(const std::string& commandLine) {
    const std::string path = GetExeDir() + "\\tovrin.exe";
    // CreateProcessA takes the command line as a writable buffer, so it gets a copy of the const
    // argument.
    std::string mutableLine = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    // Without this flag Windows ignores wShowWindow and the updater's window would not be hidden.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(path.c_str(), &mutableLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return;
    }
    // Read directly after the failed call, before another call can replace the error code.
    if (GetLastError() == ERROR_FILE_NOT_FOUND)
        ShowOwnedMessage(UpdaterMissingMessage(Settings().m_strPortalUrl));
}

void CLoaderLogic::StartGameOrUpdate() {
    CLoaderSettings& s = Settings();
    if (s.m_strFileVersion != s.m_strLatestVersion) {
        // Until a version reply has been handled, a click does nothing.
        if (m_nState == STATE_REPLY_DONE) StartUpdate();
        return;
    }
    SetStatus(s.m_strWelcomeMessage);
    const std::string selection = m_pOwner->GetSelectedServer();
    const ServerEntry* chosen = FindChosenServer(
        s.m_servers, selection, [&s](const std::string& name) { return s.Utf8ToAnsi(name); });
    std::string error;
    // Only a file that cannot be loaded stops the start. With no server chosen, or no LoginServer
    // element, the game starts with its file unchanged.
    if (WriteLoginServer(GetExeDir() + "\\game_client_config.xml", chosen, error) ==
        GameConfigResult::LoadFailed) {
        MessageBoxA(nullptr, error.c_str(), "Load Xml Error", MB_OK);
        return;
    }
    s.m_strGameProcessName = BuildGameCommandLine(s.m_strGameProcessName, s.m_strGameArgs);
    std::string commandLine = s.m_strGameProcessName;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    PostQuitMessage(0);
}

void CLoaderLogic::StartUpdate() {
    const std::string temp = Settings().m_strExeDir + "\\temp";
    if (GetFileAttributesA(temp.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryA(temp.c_str(), nullptr);
    // While a thread handle is held, a second call starts nothing and only marks the button busy.
    if (!m_hUpdateThread) {
        Sleep(1);
        DWORD id = 0;
        // The thread is given the window handle, not this object, so it reports back through
        // posted messages alone.
        const HANDLE thread = CreateThread(nullptr, 0, PatchThreadProc, MainWindow(), 0, &id);
        if (thread) {
            m_hUpdateThread = thread;
            m_dwUpdateThreadId = id;
            // Unlike the handle, this stays true after OnUpdateComplete, so ConfirmQuit can tell
            // that an update has run.
            m_bUpdateStarted = true;
        }
    }
    m_pOwner->m_StartGame.m_bBusy = true;
    RepaintStartButton();
}

DWORD WINAPI CLoaderLogic::PatchThreadProc(LPVOID mainWindow) {
    const HWND window = static_cast<HWND>(mainWindow);
    // An exception leaving a thread's start routine would end the whole process.
    try {
        CLoaderSettings& s = Settings();
        // A local whose address goes to the component, valid only until this function returns.
        std::string info = BuildUpdateInfoText(s);
        const std::string path = GetExeDir() + "\\" + UPDATE_COMPONENT_FILE;
        HMODULE module = nullptr;
        DWORD error = 0;
        {
            // The lock covers the loading only. If it were held while the component runs,
            // ConfirmQuit would wait for it and could not call the stop export.
            std::lock_guard<std::mutex> lock(g_updateDllLock);
            module = LoadLibraryA(path.c_str());
            error = GetLastError();
            g_hUpdateDll = module;
        }
        if (module) {
            const auto start = ExportOf<OnStartExecuteFn>(module, UPDATE_START_EXPORT);
            if (start)
                start(window, &s.m_ftpFiles, &s.m_httpFiles, &s.m_patchJobs, &info,
                      &s.m_fileDigests);
            // Freed under the lock, so the module cannot disappear while ConfirmQuit is inside its
            // stop export.
            std::lock_guard<std::mutex> lock(g_updateDllLock);
            FreeLibrary(g_hUpdateDll);
            g_hUpdateDll = nullptr;
            return 0;
        }
        char text[64];
        std::snprintf(text, sizeof(text), "Load DLL fail %lu", static_cast<unsigned long>(error));
        LoaderNotify* record = AllocLoaderNotify(NOTIFY_QUIT, -1, text);
        MessageBoxA(nullptr, path.c_str(), AppName().c_str(), MB_OK);
        // Posted only after the box is dismissed, because handling this record quits the launcher.
        PostLoaderNotify(window, WM_LOADER_NOTIFY, record);
    } catch (const std::exception&) {
        // Out of memory before the component was reached: the launcher stays busy, as with a
        // component that returns without a word.
    }
    return 0;
}

void CLoaderLogic::ShowGameSettings() {
    CGameSetDialog dialog(OwnerWindow());
    dialog.DoModal();
}

void CLoaderLogic::ConfirmQuit() {
    CLoaderSettings& s = Settings();
    // The question dispatches messages while it is open: a completion may release
    // m_hUpdateThread meanwhile, and a patch reply may start an update. The thread that runs when
    // the question is asked is held through a handle of our own.
    HANDLE running = DuplicateThreadHandle(m_hUpdateThread);
    const bool updating = m_hUpdateThread != nullptr;
    const std::wstring& question = updating ? s.m_strDownLoadNowSureQuit : s.m_strSureQuit;
    if (MessageBoxW(nullptr, question.c_str(), s.m_strQuitGame.c_str(), MB_YESNO) != IDYES) {
        if (running) CloseHandle(running);
        return;
    }
    // Set before the stop and the wait, so that a completion handled from here on makes Refresh
    // return at once.
    m_bQuitting = true;
    // None ran at the question, but one may have been started while it was open.
    if (!running) running = DuplicateThreadHandle(m_hUpdateThread);
    bool updateEnded = false;
    if (running) {
        {
            std::lock_guard<std::mutex> lock(g_updateDllLock);
            // Null before the component is loaded and after it is freed; then there is nothing to
            // stop and only the wait remains.
            if (g_hUpdateDll) {
                const auto stop = ExportOf<OnStopExecuteFn>(g_hUpdateDll, UPDATE_STOP_EXPORT);
                if (stop) stop();
            }
        }
        const DWORD waited = m_waitUpdateThread ? m_waitUpdateThread(running, kQuitWaitMs)
                                                : WaitForSingleObject(running, kQuitWaitMs);
        // After a timeout this stays false, which keeps the settings alive for the thread that is
        // still running.
        updateEnded = waited == WAIT_OBJECT_0;
        CloseHandle(running);
    }
    // A timeout of 0 only asks whether the link thread has ended; it does not wait.
    const bool linkEnded =
        !m_socket.m_hThread || WaitForSingleObject(m_socket.m_hThread, 0) == WAIT_OBJECT_0;
    // The settings go only when no thread can still be reading them. If an update completed
    // earlier, its handle is gone: running is null, updateEnded stays false, m_bUpdateStarted is
    // true, and the settings are kept until the process ends.
    if ((!m_bUpdateStarted || updateEnded) && linkEnded) {
        // What the component posted until it ended (the version it reached, its completion)
        // would otherwise be handled after the release, by the main loop before the quit.
        TakeQueuedComponentRecords();
        CLoaderSettings::Destroy();
        m_bSettingsReleased = true;
    }
    PostQuitMessage(0);
}

void CLoaderLogic::TakeQueuedComponentRecords() {
    const HWND window = MainWindow();
    // With a null window PeekMessageA would take messages of every window of this thread.
    if (!window) return;
    MSG msg;
    // One range, so that they are taken in the order they were posted.
    while (PeekMessageA(&msg, window, WM_LOADER_NOTIFY, WM_LOADER_VERSION, PM_REMOVE)) {
        bool handled = false;
        // PeekMessageA can return a quit message whatever range it is given; it is passed over
        // here, and ConfirmQuit posts its own afterwards.
        if (msg.message == WM_LOADER_NOTIFY || msg.message == WM_LOADER_VERSION)
            ForwardLoaderMessage(*this, msg.message, msg.wParam, handled);
    }
}

// handled becomes false for a message number that is not listed, and the 0 returned then means
// nothing. Record handlers free what wParam points to, so a message must be forwarded only once.
LRESULT ForwardLoaderMessage(CLoaderLogic& logic, UINT message, WPARAM wParam, bool& handled) {
    handled = true;
    switch (message) {
        case WM_LOADER_NOTIFY: return logic.HandleUpdateNotify(wParam);
        case WM_LOADER_NETERROR: return logic.HandleNetError(wParam);
        case WM_LOADER_PACKET: return logic.HandlePacket(wParam);
        case WM_LOADER_VERSION: return logic.HandleVersionNote(wParam);
        case WM_LOADER_CONNECTING: return logic.HandleConnecting(wParam);
        case WM_LOADER_CONNECT_FAILED: return logic.HandleConnectFailed(wParam);
        case WM_LOADER_CONNECTED: return logic.HandleConnected(wParam);
        case WM_LOADER_STATUS: return logic.HandleStatus(wParam);
        default: handled = false; return 0;
    }
}
