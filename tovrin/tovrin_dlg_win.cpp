/*
 * Runs the update behind a small progress dialog. OnInitDialog reads the command line and starts a
 * worker thread, which checks the input and the folder, downloads the archive, verifies it when a
 * key is configured, unpacks it with 7z, records the new version and starts the next program.
 * Download progress reaches the dialog as messages that carry a heap-allocated count. A failing
 * step shows a message box and then ends the dialog, and the worker goes no further.
 */
#include "tovrin/tovrin_dlg_win.h"

#include <commctrl.h>

#include <cstdio>
#include <memory>

#include "loader/core/outside_text.h"
#include "tovrin/package_signature_win.h"
#include "tovrin/resource.h"
#include "tovrin/tovrin_command_line.h"
#include "tovrin/tovrin_update.h"
#include "win/folder_check_win.h"

namespace {

std::string ModulePath() {
    char path[MAX_PATH] = {};
    // The buffer starts zeroed and its last byte is never offered, so the path is terminated even
    // when it is cut.
    GetModuleFileNameA(nullptr, path, MAX_PATH - 1);
    return path;
}

}  // namespace

// The path without its last backslash: "C:\App\tovrin.exe" gives "C:\App". Callers add the
// separator themselves.
std::string ExecutableFolder() {
    std::string path = ModulePath();
    const auto slash = path.find_last_of('\\');
    if (slash != std::string::npos) path.erase(slash);
    return path;
}

// The file name without folder and extension, so "C:\App\tovrin.exe" gives "tovrin". The message
// boxes use it as their title.
std::string ApplicationName() {
    std::string name = ModulePath();
    const auto slash = name.find_last_of('\\');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

CTovrin1Dlg::CTovrin1Dlg()
    : m_hIcon(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME))) {}

CTovrin1Dlg::~CTovrin1Dlg() = default;

INT_PTR CTovrin1Dlg::DoModal() {
    return win::Dialog::DoModal(GetModuleHandleA(nullptr), IDD_TOVRIN1_DIALOG, nullptr);
}

BOOL CTovrin1Dlg::OnInitDialog() {
    m_ctrlProgress = GetDlgItem(m_hWnd, IDC_PROGRESS);
    SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    // The launcher that started us needs a moment to end and release its files.
    Sleep(1000);
    SendMessageA(m_ctrlProgress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));

    m_strAppDir = ExecutableFolder();
    // The archive is addressed as "temp\\..." relative to the working directory, which the
    // starting process may have set to another folder.
    SetCurrentDirectoryA(m_strAppDir.c_str());

    TovrinCommandLine commandLine;
    commandLine.Read(GetCommandLineA());
    m_strVersion = commandLine.m_strVersion;
    m_strPackage = commandLine.m_strPackage;
    m_strServer = commandLine.m_strServer;
    m_strUser = commandLine.m_strUser;
    m_strPassword = commandLine.m_strPassword;
    m_nPort = commandLine.m_nPort;

    // The worker reads this handle and the fields above as soon as it runs, so all of them must be
    // set before StartUpdate.
    m_workerWindow = m_hWnd;
    StartUpdate();
    return TRUE;
}

void CTovrin1Dlg::StartUpdate() {
    HANDLE thread = CreateThread(nullptr, 0, &UpdateThreadProc, this, 0, nullptr);
    // Closing the handle does not end the thread; it only gives up a reference that nobody waits
    // on.
    if (thread) CloseHandle(thread);
}

bool CTovrin1Dlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_UPDATE_PROGRESS:
        result = OnUpdateProgress(wParam, lParam);
        return true;
    case WM_PAINT:
        return OnPaint();
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<LRESULT>(m_hIcon);
        return true;
    case WM_COMMAND:
        // Enter and Esc end the dialog, and the program with it, at any time.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            End(LOWORD(wParam));
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool CTovrin1Dlg::OnPaint() {
    // Only a minimized window gets the icon drawn by hand; false leaves normal painting to the
    // default handling.
    if (!IsIconic(m_hWnd)) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT rect;
    GetClientRect(m_hWnd, &rect);
    // Centres the icon, rounding up: a client width of 100 and an icon of 32 give (100 - 32 + 1) /
    // 2 = 34.
    const int x = (rect.right - rect.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (rect.bottom - rect.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &ps);
    return true;
}

// Takes ownership of the count that SendCount allocated and frees it here. A null wParam keeps the
// last count and just sets the bar again.
LRESULT CTovrin1Dlg::OnUpdateProgress(WPARAM wParam, LPARAM) {
    auto* count = reinterpret_cast<std::int64_t*>(wParam);
    if (count) {
        m_dReceived = static_cast<double>(*count);
        delete count;
    }
    SendMessageA(m_ctrlProgress, PBM_SETPOS, ProgressPosition(m_dReceived, m_dTotal), 0);
    return 0;
}

void CTovrin1Dlg::FailText(const char* text) {
    MessageBoxA(m_workerWindow, text, ApplicationName().c_str(), MB_OK);
    // The box returns only when the user has closed it, so the dialog stays up until then. The
    // quit message is posted to the dialog's window because this runs on the worker, where
    // PostQuitMessage would reach the worker's own queue.
    PostMessageA(m_workerWindow, WM_QUIT, 0, 0);
}

// The format must hold exactly one %lld, since the value is always passed as a long long.
void CTovrin1Dlg::Fail(const char* format, long long value) {
    char text[200] = {};
    std::snprintf(text, sizeof(text) - 1, format, value);
    FailText(text);
}

bool CTovrin1Dlg::CheckCommandLine() {
    // The boxes name no field: the command line carries the FTP password as well.
    if (!IsVersionText(m_strVersion)) {
        FailText("更新版本号不合法!");
        return false;
    }
    if (!IsSafeArchiveName(m_strPackage)) {
        FailText("更新包名称不合法!");
        return false;
    }
    return true;
}

bool CTovrin1Dlg::CheckFolderWritable() {
    const std::string folder = ExecutableFolder();
    if (win::CanWriteFolder(folder)) return true;
    FailText(win::FolderNotWritableText(folder).c_str());
    return false;
}

// An existing temp folder is kept with whatever it contains.
void CTovrin1Dlg::PrepareTempFolder() {
    const std::string folder = ExecutableFolder();
    SetCurrentDirectoryA(folder.c_str());
    const std::string temp = folder + "\\temp";
    if (GetFileAttributesA(temp.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryA(temp.c_str(), nullptr);
}

void CTovrin1Dlg::FailUnsigned() {
    // Set before the box and the quit message: once the dialog ends, the exit code is read and the
    // process finishes.
    m_exitCode = kExitUnsignedPackage;
    FailText("更新包没有本客户端密钥的有效签名,更新已取消!");
}

bool CTovrin1Dlg::DownloadPackage() {
    // With the operator's key set, only an archive signed by it is unpacked; a key that cannot
    // be read refuses the update before anything is fetched.
    MinisignPublicKey key;
    const UpdateKeySetting keySetting = ReadUpdateKeySetting(
        ReadUpdatePublicKeyText(m_strAppDir + "\\UpdateConfig.ini"), key);
    if (keySetting == UpdateKeySetting::Unreadable) {
        FailUnsigned();
        return false;
    }
    // Declared before the client, which is given its address, so that it is destroyed after the
    // client.
    Tovrin_CallBack callBack(this);
    auto client = std::make_unique<Ferrix_FTP_Client::FTP_Client>(&callBack);
    // Keeps the low 16 bits, so 65557 becomes 21.
    const std::uint16_t port = static_cast<std::uint16_t>(m_nPort & 0xFFFF);
    int code = client->Connect(m_strServer, m_strUser, m_strPassword, port);
    if (code != 0) {
        Fail("登录FTP服务器错误:错误码:%lld", code);
        return false;
    }
    code = client->Download(m_strPackage, "temp\\" + m_strPackage, false);
    if (code != 0) {
        Fail("下载文件时错误,错误码:%lld", code);
        return false;
    }
    if (keySetting == UpdateKeySetting::Key) {
        // While bound, the callback leaves the bar alone and asks the client to stop once more
        // than the limit has arrived. The archive's own download above runs unbound.
        callBack.Bound(client.get(), kSignatureFileLimit);
        const SignatureCheck check =
            CheckPackageSignature(*client, m_strPackage, key, m_heldArchive);
        callBack.Bound(nullptr, 0);
        if (check != SignatureCheck::Good) {
            // A failed check has left no handle open on the archive, so it can be deleted, and
            // nothing unverified stays behind for a later unpacking.
            DeleteFileA(("temp\\" + m_strPackage).c_str());
            FailUnsigned();
            return false;
        }
    }
    return true;
}

void CTovrin1Dlg::InstallPackage() {
    const std::string ini = m_strAppDir + "\\" + "UpdateConfig.ini";
    const std::string archive = "temp\\" + m_strPackage;

    // The x command unpacks with the stored folders, and -y answers every question with yes, which
    // matters because the window is hidden and nobody could reply.
    std::string command = "7z x -y " + archive;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &startup, &process)) {
        Fail("创建解压失败错误码:%lld", static_cast<long long>(GetLastError()));
        return;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    // The archive had to stay held until 7z was done reading it. It must be released before the
    // deletion below, because the handle does not share delete access.
    m_heldArchive.Reset();
    DWORD exitCode = 1;
    // If the exit code cannot be read, the unpacking counts as failed.
    if (!GetExitCodeProcess(process.hProcess, &exitCode)) exitCode = 1;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    if (exitCode != 0) {
        FailText("解压失败，请确认下载界面已经关闭!");
        return;
    }

    DeleteFileA(archive.c_str());
    // The version is written only after a successful unpacking, so a failed update leaves the
    // recorded version as it was.
    WritePrivateProfileStringA("BasicConfig", "UpdateExeVersion", m_strVersion.c_str(),
                               ini.c_str());
    char program[20] = {};
    GetPrivateProfileStringA("Tovrin", "UpdateProgramName", "", program, sizeof(program),
                             ini.c_str());

    // The executable is given by its full path, so that a blank in the folder cannot make the
    // system try a shorter path first; the command line is still the folder and the name alone.
    std::string next = m_strAppDir + "\\" + program;
    // The lambda accepts a path only when it exists and is not a folder.
    const std::string module =
        NextProgramModule(m_strAppDir, program, [](const std::string& path) {
            const DWORD attributes = GetFileAttributesA(path.c_str());
            return attributes != INVALID_FILE_ATTRIBUTES &&
                   (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        });
    STARTUPINFOA nextStartup = {};
    nextStartup.cb = sizeof(nextStartup);
    PROCESS_INFORMATION nextProcess = {};
    if (CreateProcessA(module.c_str(), &next[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &nextStartup, &nextProcess)) {
        // Closing both handles leaves the new program running; it only drops this process's
        // references to it.
        CloseHandle(nextProcess.hProcess);
        CloseHandle(nextProcess.hThread);
    }
    SendMessageA(m_workerWindow, WM_CLOSE, 0, 0);
}

// The order goes from cheap to costly: command line, folder, download, installation. Each step
// that fails has already told the user, so the worker simply returns.
DWORD WINAPI UpdateThreadProc(LPVOID parameter) {
    auto* dialog = static_cast<CTovrin1Dlg*>(parameter);
    if (!dialog->CheckCommandLine()) return 0;
    // Nothing of an update could be kept: stop before anything is downloaded.
    if (!dialog->CheckFolderWritable()) return 0;
    dialog->PrepareTempFolder();
    if (dialog->DownloadPackage()) dialog->InstallPackage();
    return 0;
}

void Tovrin_CallBack::OnDownloadStart(const char*, std::uint64_t total, std::uint64_t resumed) {
    // A signature fetch must not replace the archive's totals, or the bar would jump to the scale
    // of a tiny file.
    if (m_pBounded) return;
    m_pDlg->m_dTotal = static_cast<double>(total);
    m_pDlg->m_dReceived = static_cast<double>(resumed);
}

void Tovrin_CallBack::OnDownloadProgress(const char*, std::uint64_t received, std::uint64_t) {
    if (m_pBounded) {
        // A file of exactly the limit still passes; the first count above it requests the stop.
        if (received > m_nLimit) m_pBounded->RequestStop();
        return;
    }
    SendCount(static_cast<std::int64_t>(received));
}

void Tovrin_CallBack::OnDownloadDone(const char*) {
    if (m_pBounded) return;
    // Sends the announced total, so that the bar ends on the full size whatever the last progress
    // count was.
    SendCount(static_cast<std::int64_t>(m_pDlg->m_dTotal));
}

int Tovrin_CallBack::CheckDownload(const char*) { return 1; }

// The count lives on the heap because the message carries only a pointer. When the message is
// delivered, OnUpdateProgress frees it; when sending fails, it is freed here, so exactly one side
// releases it. The call waits until the dialog has handled the message.
void Tovrin_CallBack::SendCount(std::int64_t count) {
    auto* heapCount = new std::int64_t(count);
    // A dialog that is already gone cannot release it.
    if (!SendMessageTimeoutA(m_pDlg->WorkerWindow(), WM_UPDATE_PROGRESS,
                             reinterpret_cast<WPARAM>(heapCount), 0, SMTO_NORMAL, INFINITE,
                             nullptr))
        delete heapCount;
}
