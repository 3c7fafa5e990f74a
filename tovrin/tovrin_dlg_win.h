#pragma once
// The self-updater's progress dialog and the worker that downloads, unpacks and starts the next
// program.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "tovrin/ftp_client.h"
#include "win/handle_win.h"
#include "win/window_win.h"

// wParam: a heap-allocated std::int64_t byte count, released by the dialog; lParam: 0. Sent, not
// posted, so the worker waits until the bar has moved.
constexpr UINT WM_UPDATE_PROGRESS = WM_USER + 1;

// The program's exit code when the settings hold a key and the update package is not signed by
// it (or the key cannot be read); every other end is 0.
constexpr int kExitUnsignedPackage = 3;

class CTovrin1Dlg : public win::Dialog {
public:
    CTovrin1Dlg();
    ~CTovrin1Dlg() override;

    INT_PTR DoModal();

    // Worker steps; each shows its own failure and ends the program.
    // The command line's version and archive name, checked before anything is created or fetched.
    bool CheckCommandLine();
    bool CheckFolderWritable();
    void PrepareTempFolder();
    bool DownloadPackage();
    void InstallPackage();

    HICON m_hIcon;
    std::string m_strVersion;
    std::string m_strPackage;
    std::string m_strServer;
    std::string m_strUser;
    std::string m_strPassword;
    std::int32_t m_nPort = 0;
    std::string m_strAppDir;
    HWND m_ctrlProgress = nullptr;
    double m_dTotal = 0;
    double m_dReceived = 0;

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // Starts UpdateThreadProc on the dialog.
    virtual void StartUpdate();

public:
    // The dialog's window as the worker knows it, fixed before the worker starts.
    HWND WorkerWindow() const { return m_workerWindow; }
    int ExitCode() const { return m_exitCode; }

private:
    HWND m_workerWindow = nullptr;
    std::atomic<int> m_exitCode{0};
    // The checked archive, held against changes until it is unpacked.
    win::Handle m_heldArchive;
    // The package is not taken: the box says so (and nothing else), the program ends with its
    // own code.
    void FailUnsigned();
    LRESULT OnUpdateProgress(WPARAM wParam, LPARAM lParam);
    bool OnPaint();
    // Shows the text in a box owned by the dialog, then ends the modal loop.
    void Fail(const char* format, long long value);
    void FailText(const char* text);
};

DWORD WINAPI UpdateThreadProc(LPVOID dialog);

class Tovrin_CallBack : public Ferrix_FTP_Client::FTP_CallBack {
public:
    explicit Tovrin_CallBack(CTovrin1Dlg* dialog) : m_pDlg(dialog) {}
    void OnDownloadStart(const char* localPath, std::uint64_t total,
                         std::uint64_t resumed) override;
    void OnDownloadProgress(const char* localPath, std::uint64_t received,
                            std::uint64_t blockSize) override;
    void OnDownloadDone(const char* localPath) override;
    int CheckDownload(const char* localPath) override;

    // While a client is given, its transfers are the signature file's: the bar stays as it is
    // and a file past `limit` bytes is stopped. Null: the bar's transfers again.
    void Bound(Ferrix_FTP_Client::FTP_Client* client, std::uint64_t limit) {
        m_pBounded = client;
        m_nLimit = limit;
    }

private:
    void SendCount(std::int64_t count);
    CTovrin1Dlg* m_pDlg;
    Ferrix_FTP_Client::FTP_Client* m_pBounded = nullptr;
    std::uint64_t m_nLimit = 0;
};

// The folder of the running executable, without the trailing backslash.
std::string ExecutableFolder();
// The name the message boxes carry: the executable's name without extension.
std::string ApplicationName();
