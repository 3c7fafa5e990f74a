#pragma once
// The launcher's link to its packet server: a Winsock TCP socket whose connect, send and receive
// block until done, failed, timed out or stopped, and the link thread that resolves, connects,
// logs in and then runs its own message loop, in which the socket's notifications and the
// reconnect timer are handled. Packets are handed to the application's main window with a
// synchronous send.

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CUISocket;

// The link's stop flag: false when a socket is constructed, true once its destruction begins.
extern std::atomic<bool> g_bStopLink;
// The socket that the reconnect timer works on while the link thread's loop runs.
extern CUISocket* g_pTimerSocket;

class CUISocket {
public:
    // Clocks and waits of the link; tests put their own in before StartLinkThread.
    struct Timing {
        std::function<uint32_t()> tick;  // millisecond tick count; GetTickCount when empty
        // The time actually waited for a wait of `ms` between two attempts; the wait ends at once
        // when the link is stopped. Identity when empty.
        std::function<uint32_t(uint32_t ms)> wait;
        uint32_t receiveTimeoutMs = 30000;  // one receive call waits at most this long
        uint32_t sendTimeoutMs = 30000;     // a send gives up when no byte goes out this long
    };

    CUISocket();
    virtual ~CUISocket();
    CUISocket(const CUISocket&) = delete;
    CUISocket& operator=(const CUISocket&) = delete;

    // UI thread. The window that status records and packets go to (the application's main window).
    void SetNotifyWindow(HWND window) { m_hNotifyWnd = window; }
    void SetTiming(const Timing& timing) { m_timing = timing; }
    // UI thread, once per run: keeps the login and starts the link thread. False when a link
    // thread exists already or cannot be started.
    bool StartLinkThread(const std::string& user, const std::string& password);

    // Link thread.
    int ConnectAndLogin(const std::string& user, const std::string& password);
    int Reconnect();
    int SendLogin(const std::string& user, const std::string& password);
    bool ReceiveExactly(unsigned char* buffer, int32_t count);

    // Sends every byte or fails: 0, or the socket error. Waits while the connection takes no
    // more data, without help from the link thread.
    int Send(const void* data, int32_t length);
    // Like recv(): bytes read, 0 when the peer has closed, -1 on failure, time-out or stop.
    int Receive(void* buffer, int32_t length);
    void Close();
    bool IsOpen() const { return m_socket != INVALID_SOCKET; }
    // The error of the last failed socket call.
    int LastError() const { return m_nLastError; }

    // UI thread, inside the hand-off of an accepted login.
    bool SendMachineReport();
    void CollectCrashFiles();
    bool UploadCrashFiles();
    bool SendVersionReport();

    std::atomic<bool> m_bStopLoop;
    DWORD m_dwThreadId = 0;
    HANDLE m_hThread = nullptr;
    std::vector<std::string> m_uploadFiles;
    std::string m_strUser;
    std::string m_strPassword;
    uint32_t m_dwLastConnectTick = 0;

protected:
    // Called on the link thread from its message loop.
    virtual void OnReceive(int error);
    virtual void OnConnect(int error);
    virtual void OnClose(int error);

private:
    friend class LinkThreadOps;
    static DWORD WINAPI LinkThreadProc(LPVOID param);
    static void CALLBACK ReconnectTimerProc(HWND, UINT, UINT_PTR, DWORD);
    static LRESULT CALLBACK RelayProc(HWND, UINT, WPARAM, LPARAM);

    void RunMessageLoop();
    void DispatchNetworkEvents();
    // Hands one message to the main window through the UI thread's relay; nothing once stopped.
    // True when the window got it.
    bool HandOff(UINT message, WPARAM param);
    // Waits until the socket can be read (or written, or a connect has ended): 0, or the error
    // (WSAETIMEDOUT, or WSAEINTR when the link is stopped).
    int WaitReady(bool forWrite, uint32_t timeoutMs, bool forever);
    uint32_t Tick() const;
    int32_t Available() const;
    int Fail(int error);

    SOCKET m_socket = INVALID_SOCKET;
    HANDLE m_hNetEvent = nullptr;   // the socket's notifications
    HANDLE m_hStopEvent = nullptr;  // set with the stop flag: ends every wait of the link thread
    HWND m_hNotifyWnd = nullptr;
    HWND m_hRelay = nullptr;        // message-only window on the UI thread
    Timing m_timing;
    int m_nLastError = 0;
};
