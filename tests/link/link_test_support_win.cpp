/*
 * Supplies what the link tests share: a window that receives the link's messages, a message pump
 * with a time limit, file helpers and access to the packet server peer. The window records what
 * arrives and answers a good login as the loader would, with the machine report on a first run,
 * then the crash files, then the version report; the version reply ends the loop. Scripts go to
 * the peer through one file and its records come back through another, as one JSON object per
 * line. The environment names both files and the port.
 */
#include "tests/link/link_test_support_win.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "loader/core/loader_notify_win.h"
#include "loader/core/loader_settings.h"
#include "loader/link/packet.h"

namespace linktest {

bool ReceivingWindow::Create() {
    // HWND_MESSAGE makes a message-only window: it is never shown, yet it receives messages while
    // its thread pumps.
    return win::Window::Create("LinkTestReceivingWindow", "", 0, 0, 0, 0, 0, 0, HWND_MESSAGE,
                               nullptr);
}

LRESULT ReceivingWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LOADER_STATUS:
    case WM_LOADER_CONNECTING:
    case WM_LOADER_CONNECT_FAILED:
    case WM_LOADER_CONNECTED: {
        // wParam carries a record that this handler must free; its fields are copied first because
        // they are gone afterwards.
        auto* record = reinterpret_cast<LoaderNotify*>(wParam);
        statuses.push_back({message, record->code, record->value, record->text});
        FreeLoaderNotify(record);
        return 0;
    }
    case WM_LOADER_NETERROR:
        // Here wParam points to the error code, and the handler only reads it.
        netErrors.push_back(*reinterpret_cast<const int32_t*>(wParam));
        m_socket.Close();
        return 0;
    case WM_LOADER_PACKET: {
        // A hook that returns true swallows the packet: it is neither recorded nor answered.
        if (beforePacket && beforePacket()) return 0;
        auto* stream = reinterpret_cast<Binary_Stream*>(wParam);
        PacketHeader h;
        // A packet shorter than the header reads as all zeros, so its type is 0 and no branch
        // below answers it. Its length is still recorded, from the capacity.
        stream->ReadBytes(&h, sizeof(h));
        packets.push_back({stream->Capacity(), h.type, h.result});
        if (h.type == PKT_VERSION) {
            m_socket.m_bStopLoop = true;
            ++versionReplies;
        } else if (h.type == PKT_LOGIN && h.result == 0) {
            ++logins;
            CLoaderSettings* settings = CLoaderSettings::Instance();
            // The flag is cleared only once the report has been sent, so after a failure the next
            // login tries again.
            if (settings->m_bFirstRun) {
                if (!m_socket.SendMachineReport()) {
                    ++reportFailures;
                    return 0;
                }
                ++reportsSent;
                settings->m_bFirstRun = false;
            }
            m_socket.CollectCrashFiles();
            // Copied before the upload, so it holds the list as it was collected.
            uploadLists.push_back(m_socket.m_uploadFiles);
            // A failed upload ends the sequence here, with no version report.
            if (!m_socket.UploadCrashFiles()) {
                ++uploadFailures;
                return 0;
            }
            ++uploadsDone;
            if (m_socket.SendVersionReport())
                ++versionReports;
            else
                ++versionFailures;
        }
        return 0;
    }
    default:
        return Default(message, wParam, lParam);
    }
}

// Returns true as soon as the condition holds and false on a time-out. Messages are handled on the
// calling thread, so a window created there gets its calls from inside this loop.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Tested after the queue is emptied and before the time check, so a condition met in the
        // last round still counts.
        if (done()) return true;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
        // gives 32 ms.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) return false;
        // Wakes on a new message or after 20 ms, so conditions that no message announces are
        // looked at too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

std::string MakeTempDir(const char* prefix) {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    static unsigned counter = 0;
    for (;;) {
        char dir[MAX_PATH];
        std::snprintf(dir, sizeof(dir), "%s%s_%lu_%lu_%u", base, prefix, GetCurrentProcessId(),
                      GetTickCount(), ++counter);
        // Creation fails if the name exists, and the next round tries another counter value. A
        // folder returned here is therefore new and empty.
        if (CreateDirectoryA(dir, nullptr)) return dir;
    }
}

void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = data.cFileName;
            // These two entries are the folder itself and its parent; following them would leave
            // the tree. In a do-while, continue still goes on to FindNextFileA.
            if (name == "." || name == "..") continue;
            const std::string path = dir + "\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(find, &data));
        // The search handle has to be closed before the removal below, because an open one keeps
        // the folder in use.
        FindClose(find);
    }
    // Works only on an empty folder, which is why the contents go first.
    RemoveDirectoryA(dir.c_str());
}

// The same seed and size give the same bytes, and they are returned so that a test can compare
// them with what the peer received. An existing file is replaced.
std::vector<unsigned char> WriteTestFile(const std::string& path, size_t size, unsigned seed) {
    std::vector<unsigned char> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after a short
        // period.
        b = static_cast<unsigned char>(x >> 16);
    }
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (size) WriteFile(f, bytes.data(), static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(f);
    return bytes;
}

bool FileExists(const std::string& path) {
    // True for folders as well as files.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The common reflected CRC-32, as used by zlib, worked out bit by bit; empty data gives 0.
uint32_t Crc32(const std::vector<unsigned char>& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : data) {
        crc ^= b;
        // The mask is all ones when the lowest bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PrepareSettings(const std::string& exeDir, int port) {
    // The settings are one object for the whole process, so values a previous test changed are set
    // again here.
    CLoaderSettings* s = CLoaderSettings::Instance();
    s->m_strExeDir = exeDir;
    s->m_strPacketServerIp = "127.0.0.1";
    s->m_strPacketServerAddr.clear();
    s->m_nServerPort = port;
    s->m_strLoginUser = "ozavbl";
    s->m_strLoginPassword = "730918";
    s->m_strFileVersion = "1.0.0.5";
    s->m_strUpdateExeVersion = "1.0.0.2";
    // A login therefore sends no machine report unless the test sets this flag after the call.
    s->m_bFirstRun = false;
    s->m_strBeginParseDomain = "BPD:";
    s->m_strParseDomainSucess = "PDS";
    s->m_strParseDomainFail = "PDF";
    s->m_strParseAfterSecond = "s";
    s->m_strBeginConnectServer = "BCS";
    s->m_strConnectServerFail = "CSF";
    s->m_strReconnectAfterSecond = "s";
    s->m_strConnectServerSucess = "CSS";
}

namespace {

// Flat JSON objects only: string, number, true/false/null values.
bool ParseObject(const std::string& line, Record& out) {
    size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    // Expects i at the opening quote and leaves it just past the closing one. It shares i with the
    // code below, so a false return ends the whole parse.
    auto string = [&](std::string& s) {
        if (i >= line.size() || line[i] != '"') return false;
        ++i;
        while (i < line.size() && line[i] != '"') {
            char c = line[i++];
            if (c != '\\') {
                s += c;
                continue;
            }
            if (i >= line.size()) return false;
            c = line[i++];
            switch (c) {
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'b': s += '\b'; break;
            case 'f': s += '\f'; break;
            case 'u': {
                if (i + 4 > line.size()) return false;
                const unsigned v = std::stoul(line.substr(i, 4), nullptr, 16);
                i += 4;
                s += static_cast<char>(v & 0xff);  // the peer writes bytes as code points 0-255
                break;
            }
            // Covers the escaped quote, backslash and slash, which stand for themselves.
            default: s += c;
            }
        }
        if (i >= line.size()) return false;
        ++i;
        return true;
    };
    skip();
    if (i >= line.size() || line[i] != '{') return false;
    ++i;
    for (;;) {
        skip();
        if (i < line.size() && line[i] == '}') return true;
        std::string key, value;
        if (!string(key)) return false;
        skip();
        if (i >= line.size() || line[i] != ':') return false;
        ++i;
        skip();
        // Values are kept as text: 10 becomes "10" and true becomes "true". A bare value ends at
        // the next comma or brace, so nested objects and arrays do not fit.
        if (i < line.size() && line[i] == '"') {
            if (!string(value)) return false;
        } else {
            while (i < line.size() && line[i] != ',' && line[i] != '}') value += line[i++];
            while (!value.empty() && value.back() == ' ') value.pop_back();
        }
        out[key] = value;
        skip();
        if (i < line.size() && line[i] == ',') {
            ++i;
            continue;
        }
        return i < line.size() && line[i] == '}';
    }
}

std::string Env(const char* name) {
    char buf[1024];
    const DWORD n = GetEnvironmentVariableA(name, buf, sizeof(buf));
    // On success n leaves out the final zero; for a buffer that is too small it is the size
    // needed. Unset, empty and too long values all give an empty string.
    return n > 0 && n < sizeof(buf) ? std::string(buf, n) : std::string();
}

}  // namespace

std::vector<Record> ParseRecords(const std::string& jsonLines) {
    std::vector<Record> records;
    std::istringstream in(jsonLines);
    std::string line;
    while (std::getline(in, line)) {
        Record r;
        // A line that does not parse is dropped, such as a last one the peer has only half
        // written.
        if (ParseObject(line, r)) records.push_back(r);
    }
    return records;
}

bool Peer::Available() { return !Env("LINK_PEER_PORT").empty(); }
int Peer::Port() { return std::atoi(Env("LINK_PEER_PORT").c_str()); }

void Peer::WriteScript(const std::string& json) {
    const std::string path = Env("LINK_PEER_SCRIPT");
    const std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the file is moved.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << json;
    }
    // Replacing the script by a rename keeps a half-written one from appearing under the real
    // name.
    MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::vector<Record> Peer::Records(const std::string& tag) {
    std::ifstream in(Env("LINK_PEER_RECORD"), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<Record> mine;
    for (auto& r : ParseRecords(all.str()))
        if (r["tag"] == tag) mine.push_back(r);
    return mine;
}

std::vector<Record> Peer::WaitRecords(const std::string& tag,
                                      const std::function<bool(const std::vector<Record>&)>& done,
                                      DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        auto records = Records(tag);
        // The last list read is returned on a time-out too, so the caller still has to check it.
        if (done(records) || GetTickCount() - start >= timeoutMs) return records;
        Sleep(20);
    }
}

std::vector<Record> Packets(const std::vector<Record>& records, int type, int conn) {
    std::vector<Record> out;
    for (const auto& r : records) {
        auto e = r.find("event");
        auto t = r.find("type");
        if (e == r.end() || e->second != "packet" || t == r.end()) continue;
        if (std::atoi(t->second.c_str()) != type) continue;
        // A conn of 0 accepts every connection; any other value needs records that have a "conn"
        // member, as at() throws without one.
        if (conn && std::atoi(r.at("conn").c_str()) != conn) continue;
        out.push_back(r);
    }
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    // Reading the bytes as unsigned keeps the index within the table: 0xAB gives 10 and 11, so
    // "ab".
    for (unsigned char c : bytes) {
        s += kHex[c >> 4];
        s += kHex[c & 15];
    }
    return s;
}

}  // namespace linktest

namespace {
// The application starts Windows sockets; the test programs do it here.
struct WinsockStartup {
    // Runs before main, as g_winsock is a global object, so sockets are ready for the first test;
    // the destructor gives the matching cleanup at exit.
    WinsockStartup() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockStartup() { WSACleanup(); }
} g_winsock;
}  // namespace
