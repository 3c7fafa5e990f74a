#include "loader/link/ui_socket_win.h"

#include <cstring>
#include <memory>

#include "loader/core/loader_notify_win.h"
#include "loader/core/loader_settings.h"
#include "loader/link/link_phases.h"
#include "loader/link/link_timing.h"
#include "loader/link/machine_report_win.h"
#include "loader/link/packet.h"

std::atomic<bool> g_bStopLink{false};
CUISocket* g_pTimerSocket = nullptr;

namespace {

const char kRelayClass[] = "LoaderLinkRelay";
constexpr UINT WM_LINK_RELAY = WM_APP + 0x4C;
// Longest single wait inside a blocking call, so that the stop flag is seen soon.
constexpr uint32_t kSliceMs = 50;

// What the link thread hands to the UI thread: the message for the main window and its data.
struct HandOffRequest {
    HWND target;
    UINT message;
    WPARAM param;
    bool delivered;  // the relay passed it on to the window
};

// How many hand-offs the UI thread is inside (UI thread only).
int g_handOffDepth = 0;

// The code of WM_LOADER_NETERROR; not on the link thread's stack, so that it stays valid for a
// handler that was released early (see the destructor).
const int32_t kReceiveFailed = 1;

}  // namespace

// Phases 1 and 2 of the link thread on the real socket, name resolution and clock.
class LinkThreadOps : public LinkPhaseOps {
public:
    explicit LinkThreadOps(CUISocket& socket) : m_socket(socket) {}

    bool Stopped() override { return g_bStopLink; }
    void PostStatus(uint32_t message, int32_t code, int32_t value,
                    const std::string& text) override {
        if (g_bStopLink) return;
        PostLoaderNotify(m_socket.m_hNotifyWnd, message, code, value, text.c_str());
    }
    bool ResolveHost(const std::string& host, std::string& address) override {
        const hostent* h = gethostbyname(host.c_str());
        if (!h || h->h_addrtype != AF_INET || !h->h_addr_list || !h->h_addr_list[0]) return false;
        in_addr a;
        std::memcpy(&a, h->h_addr_list[0], sizeof(a));
        address = inet_ntoa(a);
        return true;
    }
    int ConnectAndLogin() override {
        return m_socket.ConnectAndLogin(m_socket.m_strUser, m_socket.m_strPassword);
    }
    void Wait(uint32_t ms) override {
        const uint32_t real = m_socket.m_timing.wait ? m_socket.m_timing.wait(ms) : ms;
        WaitForSingleObject(m_socket.m_hStopEvent, real);
    }

private:
    CUISocket& m_socket;
};

CUISocket::CUISocket() : m_bStopLoop(false) {
    g_bStopLink = false;
    m_hNetEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_hStopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

CUISocket::~CUISocket() {
    g_bStopLink = true;
    if (m_hStopEvent) SetEvent(m_hStopEvent);
    // Destroyed from inside a hand-off (the handler's own nested loop): the link thread waits in
    // that hand-off and would never end. Release it; it then keeps the packet instead of
    // destroying it under the handler.
    if (g_handOffDepth > 0) ReplyMessage(0);
    if (m_hThread) {
        // The link thread may be sending us a packet right now: take such sends in (the relay
        // refuses them once the stop flag is set) while waiting for the thread to end.
        for (;;) {
            const DWORD r = MsgWaitForMultipleObjects(1, &m_hThread, FALSE, INFINITE, QS_SENDMESSAGE);
            if (r != WAIT_OBJECT_0 + 1) break;
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    if (m_hRelay) DestroyWindow(m_hRelay);
    ReleaseMachineId();
    Close();
    if (m_hNetEvent) CloseHandle(m_hNetEvent);
    if (m_hStopEvent) CloseHandle(m_hStopEvent);
}

bool CUISocket::StartLinkThread(const std::string& user, const std::string& password) {
    if (m_hThread) return false;
    m_strUser = user;
    m_strPassword = password;
    if (!m_hRelay) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RelayProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kRelayClass;
        RegisterClassA(&wc);  // fails harmlessly when registered already
        m_hRelay = CreateWindowExA(0, kRelayClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   wc.hInstance, nullptr);
        if (!m_hRelay) return false;
    }
    m_hThread = CreateThread(nullptr, 0, LinkThreadProc, this, 0, &m_dwThreadId);
    return m_hThread != nullptr;
}

LRESULT CALLBACK CUISocket::RelayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_LINK_RELAY) return DefWindowProcA(window, message, wParam, lParam);
    // Once the socket's destruction has begun, no packet reaches the controller any more.
    if (g_bStopLink) return 0;
    auto* request = reinterpret_cast<HandOffRequest*>(wParam);
    request->delivered = true;
    ++g_handOffDepth;
    const LRESULT r = SendMessageA(request->target, request->message, request->param, 0);
    --g_handOffDepth;
    return r;
}

bool CUISocket::HandOff(UINT message, WPARAM param) {
    if (g_bStopLink || !m_hRelay) return false;
    HandOffRequest request = {m_hNotifyWnd, message, param, false};
    SendMessageA(m_hRelay, WM_LINK_RELAY, reinterpret_cast<WPARAM>(&request), 0);
    return request.delivered;
}

DWORD WINAPI CUISocket::LinkThreadProc(LPVOID param) {
    auto* self = static_cast<CUISocket*>(param);
    if (g_bStopLink) return 0;
    CLoaderSettings* settings = CLoaderSettings::Instance();
    LinkStatusTexts texts;
    texts.beginParseDomain = settings->m_strBeginParseDomain;
    texts.parseDomainSucess = settings->m_strParseDomainSucess;
    texts.parseDomainFail = settings->m_strParseDomainFail;
    texts.parseAfterSecond = settings->m_strParseAfterSecond;
    texts.beginConnectServer = settings->m_strBeginConnectServer;
    texts.connectServerFail = settings->m_strConnectServerFail;
    texts.reconnectAfterSecond = settings->m_strReconnectAfterSecond;
    texts.connectServerSucess = settings->m_strConnectServerSucess;
    LinkThreadOps ops(*self);
    if (!RunConnectPhases(ops, texts, settings->m_strPacketServerIp,
                          settings->m_strPacketServerAddr))
        return 0;
    self->RunMessageLoop();
    return 0;
}

void CUISocket::RunMessageLoop() {
    if (g_bStopLink) return;
    g_pTimerSocket = this;
    const UINT_PTR timer = SetTimer(nullptr, 0, RECONNECT_TIMER_MS, ReconnectTimerProc);
    m_dwLastConnectTick = Tick();
    while (!m_bStopLoop && !g_bStopLink) {
        HANDLE handles[2] = {m_hStopEvent, m_hNetEvent};
        const DWORD r = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) break;
        if (r == WAIT_OBJECT_0 + 1) {
            DispatchNetworkEvents();
            continue;
        }
        MSG msg;
        while (!m_bStopLoop && !g_bStopLink && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    if (timer) KillTimer(nullptr, timer);
    g_pTimerSocket = nullptr;
}

void CUISocket::DispatchNetworkEvents() {
    if (m_socket == INVALID_SOCKET) {
        ResetEvent(m_hNetEvent);
        return;
    }
    WSANETWORKEVENTS events = {};
    if (WSAEnumNetworkEvents(m_socket, m_hNetEvent, &events) != 0) {
        ResetEvent(m_hNetEvent);
        return;
    }
    const long bits = events.lNetworkEvents;
    // A notification can outlive the data that caused it (an earlier receive took it).
    if ((bits & FD_READ) && Available() > 0) OnReceive(events.iErrorCode[FD_READ_BIT]);
    if (bits & FD_CONNECT) OnConnect(events.iErrorCode[FD_CONNECT_BIT]);
    if (bits & FD_CLOSE) {
        // Whole packets that came before the close are still handed on.
        while (!g_bStopLink && !m_bStopLoop && IsOpen() && Available() > 0) OnReceive(0);
        if (!g_bStopLink && !m_bStopLoop) OnClose(events.iErrorCode[FD_CLOSE_BIT]);
    }
}

void CUISocket::OnReceive(int) {
    auto stream = ReceivePacket([this](unsigned char* buffer, int32_t length) {
        return Receive(buffer, length);
    });
    if (g_bStopLink) return;
    if (stream) {
        // Stopped while the window had it: its handler may still be reading the packet.
        if (HandOff(WM_LOADER_PACKET, reinterpret_cast<WPARAM>(stream.get())) && g_bStopLink)
            stream.release();
    } else {
        HandOff(WM_LOADER_NETERROR, reinterpret_cast<WPARAM>(&kReceiveFailed));
    }
}

void CUISocket::OnConnect(int) {}

void CUISocket::OnClose(int) { Close(); }

void CALLBACK CUISocket::ReconnectTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    CUISocket* self = g_pTimerSocket;
    if (!self || g_bStopLink) return;
    if (!ReconnectDue(self->Tick(), self->m_dwLastConnectTick)) return;
    self->Close();
    self->Reconnect();
    self->m_dwLastConnectTick = self->Tick();
}

int CUISocket::Reconnect() { return ConnectAndLogin(m_strUser, m_strPassword); }

int CUISocket::ConnectAndLogin(const std::string& user, const std::string& password) {
    Close();
    m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_socket == INVALID_SOCKET) return m_nLastError = WSAGetLastError();
    // Every kind of notification, as the loop expects; the socket is non-blocking from here on
    // and the blocking calls below wait themselves.
    if (WSAEventSelect(m_socket, m_hNetEvent,
                       FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE) != 0)
        return Fail(WSAGetLastError());
    const DWORD timeout = m_timing.receiveTimeoutMs;
    setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof(timeout));

    const CLoaderSettings* settings = CLoaderSettings::Instance();
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(settings->m_nServerPort));
    const std::string& host = settings->m_strPacketServerAddr;
    addr.sin_addr.s_addr = inet_addr(host.c_str());
    if (addr.sin_addr.s_addr == INADDR_NONE && host != "255.255.255.255") {
        const hostent* h = gethostbyname(host.c_str());
        if (!h || h->h_addrtype != AF_INET || !h->h_addr_list || !h->h_addr_list[0])
            return Fail(WSAGetLastError() ? WSAGetLastError() : WSAHOST_NOT_FOUND);
        std::memcpy(&addr.sin_addr, h->h_addr_list[0], sizeof(addr.sin_addr));
    }
    if (connect(m_socket, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        const int e = WSAGetLastError();
        if (e != WSAEWOULDBLOCK) return Fail(e);
        const int w = WaitReady(true, 0, true);
        if (w != 0) return Fail(w);
        int soError = 0;
        int len = sizeof(soError);
        if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len) != 0)
            return Fail(WSAGetLastError());
        if (soError != 0) return Fail(soError);
    }
    const int r = SendLogin(user, password);
    if (r != 0) Close();
    return r;
}

int CUISocket::SendLogin(const std::string& user, const std::string& password) {
    const int r = BuildAndSendPacket(
        PKT_LOGIN, LOGIN_CAPACITY,
        [&](Binary_Stream& s) { s.WriteString(user).WriteString(password); },
        [this](const unsigned char* data, int32_t length) { return Send(data, length); });
    if (r != 0) return r;
    m_bStopLoop = false;
    return 0;
}

bool CUISocket::ReceiveExactly(unsigned char* buffer, int32_t count) {
    return ::ReceiveExactly(
        [this](unsigned char* b, int32_t n) { return Receive(b, n); }, buffer, count);
}

int CUISocket::Send(const void* data, int32_t length) {
    const char* p = static_cast<const char*>(data);
    int32_t sent = 0;
    while (sent < length) {
        if (m_socket == INVALID_SOCKET) return m_nLastError = WSAENOTSOCK;
        const int n = send(m_socket, p + sent, length - sent, 0);
        if (n > 0) {
            sent += n;
            continue;
        }
        const int e = WSAGetLastError();
        if (n == 0 || e != WSAEWOULDBLOCK) return m_nLastError = (n == 0 ? WSAECONNRESET : e);
        const int w = WaitReady(true, m_timing.sendTimeoutMs, false);
        if (w != 0) return m_nLastError = w;
    }
    return 0;
}

int CUISocket::Receive(void* buffer, int32_t length) {
    for (;;) {
        if (g_bStopLink) {
            m_nLastError = WSAEINTR;
            return -1;
        }
        if (m_socket == INVALID_SOCKET) {
            m_nLastError = WSAENOTSOCK;
            return -1;
        }
        const int n = recv(m_socket, static_cast<char*>(buffer), length, 0);
        if (n >= 0) return n;
        const int e = WSAGetLastError();
        if (e != WSAEWOULDBLOCK) {
            m_nLastError = e;
            return -1;
        }
        const int w = WaitReady(false, m_timing.receiveTimeoutMs, false);
        if (w != 0) {
            m_nLastError = w;
            return -1;
        }
    }
}

int CUISocket::WaitReady(bool forWrite, uint32_t timeoutMs, bool forever) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (g_bStopLink) return WSAEINTR;
        if (m_socket == INVALID_SOCKET) return WSAENOTSOCK;
        uint32_t slice = kSliceMs;
        if (!forever) {
            const uint32_t elapsed = GetTickCount() - start;
            if (elapsed >= timeoutMs) return WSAETIMEDOUT;
            if (timeoutMs - elapsed < slice) slice = timeoutMs - elapsed;
        }
        fd_set ready, failed;
        FD_ZERO(&ready);
        FD_ZERO(&failed);
        FD_SET(m_socket, &ready);
        FD_SET(m_socket, &failed);
        timeval tv = {0, static_cast<long>(slice * 1000)};
        // A failed connect shows in the except set (only the connect waits forever); for a send
        // that set would also report pending urgent data from the peer and end no wait.
        const int r = select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr,
                             forWrite && forever ? &failed : nullptr, &tv);
        if (r == SOCKET_ERROR) return WSAGetLastError();
        if (r > 0) return 0;  // ready, or a connect that failed (its error is read next)
    }
}

void CUISocket::Close() {
    if (m_socket != INVALID_SOCKET) {
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    if (m_hNetEvent) ResetEvent(m_hNetEvent);
}

uint32_t CUISocket::Tick() const { return m_timing.tick ? m_timing.tick() : GetTickCount(); }

int32_t CUISocket::Available() const {
    u_long n = 0;
    if (m_socket == INVALID_SOCKET || ioctlsocket(m_socket, FIONREAD, &n) != 0) return 0;
    return n > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(n);
}

int CUISocket::Fail(int error) {
    Close();
    return m_nLastError = error;
}

bool CUISocket::SendMachineReport() {
    std::string& id = MachineId();
    std::string report = BuildMachineReport(id);
    report += "||";
    report += id;
    const int r = BuildAndSendPacket(
        PKT_MACHINE_REPORT, MACHINE_REPORT_CAPACITY,
        [&](Binary_Stream& s) { s.WriteString(report); },
        [this](const unsigned char* data, int32_t length) { return Send(data, length); });
    if (r != 0) return false;
    const std::string ini = CLoaderSettings::Instance()->m_strExeDir + "\\UpdateConfig.ini";
    WritePrivateProfileStringA("BasicConfig", "Run", "nofirst", ini.c_str());
    return true;
}
