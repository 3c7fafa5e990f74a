#pragma once
// The launcher's controller: embedded in the main window, it makes the launcher's decisions on the
// UI thread. It works on the main window's controls directly, through its owner; what it decides
// from plain values lives in loader_logic.h.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <mutex>

#include "loader/core/loader_logic.h"
#include "loader/link/binary_stream.h"
#include "loader/link/packet.h"
#include "loader/link/ui_socket_win.h"

class CZWindowDlg;

// The update component's module while it is loaded, and the lock that guards it: the update
// thread loads, unloads and clears it under the lock; the quit step holds the lock while it calls
// OnStopExecute, which keeps the component loaded during that call.
extern HMODULE g_hUpdateDll;
extern std::mutex g_updateDllLock;

class CLoaderLogic {
public:
    explicit CLoaderLogic(CZWindowDlg* owner);
    virtual ~CLoaderLogic();
    CLoaderLogic(const CLoaderLogic&) = delete;
    CLoaderLogic& operator=(const CLoaderLogic&) = delete;

    // The start-up step; false makes the main window quit.
    bool Init();
    void StartServerLink();
    // Brings the view and the start button in line with the versions.
    void Refresh();
    // The latest version becomes the installed one, in memory and in UpdateConfig.ini.
    void OnUpdateComplete();
    void ShowVersions();

    // The bodies of the eight launcher messages, given the first message parameter; each returns
    // 0. Posted records are released here whatever their code.
    LRESULT HandleUpdateNotify(WPARAM wParam);
    LRESULT HandleNetError(WPARAM wParam);
    LRESULT HandlePacket(WPARAM wParam);
    LRESULT HandleVersionNote(WPARAM wParam);
    LRESULT HandleConnecting(WPARAM wParam);
    LRESULT HandleConnectFailed(WPARAM wParam);
    LRESULT HandleConnected(WPARAM wParam);
    LRESULT HandleStatus(WPARAM wParam);

    // The server's version reply: the stream is read from just behind the header. False for the
    // two refusals of a patch reply and for a reply refused for one of its texts.
    bool OnVersionReply(Binary_Stream& stream, const PacketHeader& header);

    // The start button: the pending update, or the game with the chosen login server.
    void StartGameOrUpdate();
    // Creates the temp folder and starts the update thread unless one is held.
    void StartUpdate();
    // The settings button: the game settings dialog, modal.
    void ShowGameSettings();
    // Both quit buttons: asks, stops a running update, ends the launcher.
    void ConfirmQuit();
    // The update thread: loads the update component and runs it. Its parameter is the window the
    // component and the thread post to (the application's main window).
    static DWORD WINAPI PatchThreadProc(LPVOID mainWindow);

    CZWindowDlg* m_pOwner;
    CUISocket m_socket;
    int32_t m_nState = 0;
    HANDLE m_hUpdateThread = nullptr;
    DWORD m_dwUpdateThreadId = 0;
    bool m_bUpdateWithoutClick = false;
    bool m_bUpdateStarted = false;

    // The quit step's wait for the update thread (WaitForSingleObject when empty); tests put in
    // their own to see the bound and to decide whether the thread ended.
    std::function<DWORD(HANDLE thread, DWORD ms)> m_waitUpdateThread;

private:
    // The application's main window: where records are posted and the component reports.
    HWND MainWindow() const;
    HWND OwnerWindow() const;
    // The framework's message box of the main window: the application's name, OK.
    void ShowOwnedMessage(const std::string& ansiText) const;
    void SetStatus(const std::string& utf8);
    // The four status bodies alike: label and state, for the codes their message knows.
    LRESULT HandleStatusMessage(UINT message, WPARAM wParam);
    void ApplyView(const NotifyView& view);
    void RepaintStartButton();
    // Writes FileVersion into BasicConfig of UpdateConfig.ini in the executable's folder.
    void WriteFileVersion(const std::string& version) const;
    void StartTovrin(const std::string& commandLine);
    // After Yes at quit, before the settings object is released: the update component's records
    // that are still queued, handled while the settings object is there.
    void TakeQueuedComponentRecords();
    // A reply with a text that may not be used: one box that names none of them, the quit
    // message, and nothing stored, written or started.
    bool RefuseReply();

    // Set by Yes at quit: the view's refresh starts nothing more (no installers, no update).
    bool m_bQuitting = false;
    // Set once the quit step has released the settings object: later records are dropped.
    bool m_bSettingsReleased = false;
};

// The one routine through which both windows hand the eight launcher messages to the controller.
// Sets `handled` and returns the body's result for those messages; other messages are left alone.
LRESULT ForwardLoaderMessage(CLoaderLogic& logic, UINT message, WPARAM wParam, bool& handled);
