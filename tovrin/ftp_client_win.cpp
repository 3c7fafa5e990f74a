// The FTP client's platform side: WinInet in passive mode and the plain file calls.

#include "tovrin/ftp_client.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace Ferrix_FTP_Client {
namespace {

constexpr DWORD_PTR kContext = 1;
// A self-updater's download is fetched from the server every time and kept nowhere but in its
// own file: no copy in the system's internet cache.
constexpr DWORD kNoCache = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD;
constexpr std::size_t kReadAhead = 1024 * 1024;
// The local file's two halves of what it may hold back: one is written while the other fills.
constexpr std::size_t kWritePiece = kLocalFileHeldBack / 2;

// The program's own name without folder and extension, as a session's default agent text.
std::string ProgramStem() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH - 1);
    std::string name = path;
    const auto slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

class WinInetFile : public FtpRemoteFile {
public:
    WinInetFile(HINTERNET file, std::uint64_t knownSize) : m_file(file), m_knownSize(knownSize) {}
    ~WinInetFile() override { Close(); }

    std::uint64_t GetSize() override {
        DWORD high = 0;
        SetLastError(ERROR_SUCCESS);
        const DWORD low = FtpGetFileSize(m_file, &high);
        const DWORD error = GetLastError();
        const std::uint64_t size = (static_cast<std::uint64_t>(high) << 32) | low;
        // Wine answers 0 without an error; the size learnt before the file was opened is right.
        if (size == 0 || (low == INVALID_FILE_SIZE && error != ERROR_SUCCESS)) return m_knownSize;
        return size;
    }

    bool Read(void* buffer, std::uint32_t size, std::uint32_t& got) override {
        // A synchronous read fills the buffer unless the file ends. Each receive costs a trip
        // through the system here, so the file reads ahead in large pieces and hands them out
        // block by block.
        got = 0;
        auto* out = static_cast<unsigned char*>(buffer);
        while (got < size) {
            if (m_aheadPos == m_aheadEnd) {
                if (m_ended) break;
                DWORD n = 0;
                if (!InternetReadFile(m_file, m_ahead.data(), static_cast<DWORD>(m_ahead.size()),
                                      &n))
                    return false;
                m_aheadPos = 0;
                m_aheadEnd = n;
                if (n == 0) {
                    m_ended = true;
                    break;
                }
            }
            const std::size_t take = std::min<std::size_t>(size - got, m_aheadEnd - m_aheadPos);
            std::memcpy(out + got, m_ahead.data() + m_aheadPos, take);
            m_aheadPos += take;
            got += static_cast<std::uint32_t>(take);
        }
        return true;
    }

    void Close() override {
        if (m_file) {
            InternetCloseHandle(m_file);
            m_file = nullptr;
        }
    }

private:
    HINTERNET m_file;
    std::uint64_t m_knownSize;
    std::vector<unsigned char> m_ahead = std::vector<unsigned char>(kReadAhead);
    std::size_t m_aheadPos = 0;
    std::size_t m_aheadEnd = 0;
    bool m_ended = false;
};

class WinInetConnection : public FtpConnection {
public:
    explicit WinInetConnection(HINTERNET connection) : m_connection(connection) {}
    ~WinInetConnection() override { Close(); }

    bool Command(const std::string& command) override {
        if (command.compare(0, 5, "REST ") == 0) {
            // Some servers refuse a restart offset in ASCII mode.
            if (!EnsureBinary()) return false;
            m_pendingRestart = command;
        }
        return Send(command);
    }

    std::unique_ptr<FtpRemoteFile> OpenFile(const std::string& path) override {
        // Wine's FtpGetFileSize answers 0 without an error; the size is asked for before the
        // retrieval, when the connection is still free for other commands.
        std::uint64_t knownSize = 0;
        if (!AskSize(path, knownSize)) ListSize(path, knownSize);
        // The restart offset must come right before the retrieval.
        if (!m_pendingRestart.empty()) {
            const std::string restart = m_pendingRestart;
            m_pendingRestart.clear();
            if (!EnsureBinary() || !Send(restart)) return nullptr;
        }
        HINTERNET file = FtpOpenFileA(m_connection, path.c_str(), GENERIC_READ,
                                      FTP_TRANSFER_TYPE_BINARY | kNoCache, kContext);
        // A binary retrieval leaves the connection in binary mode; after a failed one the mode
        // is not known.
        m_binary = file != nullptr;
        if (!file) return nullptr;
        return std::make_unique<WinInetFile>(file, knownSize);
    }

    void Close() override {
        if (m_connection) {
            InternetCloseHandle(m_connection);
            m_connection = nullptr;
        }
    }

private:
    // The server's "213 <size>" reply to SIZE, which it gives only in binary mode.
    bool AskSize(const std::string& path, std::uint64_t& size) {
        if (!EnsureBinary() || !Send("SIZE " + path)) return false;
        char reply[256] = {};
        DWORD length = sizeof(reply) - 1;
        DWORD error = 0;
        if (!InternetGetLastResponseInfoA(&error, reply, &length)) return false;
        const char* p = reply;
        while (*p == '\r' || *p == '\n') ++p;
        if (std::strncmp(p, "213 ", 4) != 0) return false;
        p += 4;
        if (*p < '0' || *p > '9') return false;
        std::uint64_t value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<std::uint64_t>(*p - '0');
        size = value;
        return true;
    }

    // For servers without SIZE: the listing of the name.
    void ListSize(const std::string& path, std::uint64_t& size) {
        WIN32_FIND_DATAA found = {};
        // A listing is an ASCII transfer.
        m_binary = false;
        HINTERNET find = FtpFindFirstFileA(m_connection, path.c_str(), &found, kNoCache,
                                           kContext);
        if (!find) return;
        size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        InternetCloseHandle(find);
    }

    // Wine's WinInet reads each reply byte by byte, a trip through the system each, so "TYPE I"
    // is sent only when the connection may not be in binary mode already.
    bool EnsureBinary() {
        if (!m_binary) m_binary = Send("TYPE I");
        return m_binary;
    }

    bool Send(const std::string& command) {
        SetLastError(ERROR_SUCCESS);
        if (!FtpCommandA(m_connection, FALSE, FTP_TRANSFER_TYPE_BINARY, command.c_str(), kContext,
                         nullptr))
            return false;
        return GetLastError() == ERROR_SUCCESS;
    }

    HINTERNET m_connection;
    std::string m_pendingRestart;
    bool m_binary = false;  // a new connection is in ASCII mode
};

class WinInetSession : public FtpSession {
public:
    WinInetSession()
        : m_session(InternetOpenA(ProgramStem().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                                  nullptr, 0)) {}
    ~WinInetSession() override { Close(); }

    std::unique_ptr<FtpConnection> GetFtpConnection(const std::string& server,
                                                    const std::string& user,
                                                    const std::string& password,
                                                    std::uint16_t port) override {
        if (!m_session) return nullptr;
        HINTERNET connection =
            InternetConnectA(m_session, server.c_str(), port, user.c_str(), password.c_str(),
                             INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE | kNoCache, kContext);
        if (!connection) return nullptr;
        return std::make_unique<WinInetConnection>(connection);
    }

    void Close() override {
        if (m_session) {
            InternetCloseHandle(m_session);
            m_session = nullptr;
        }
    }

private:
    HINTERNET m_session;
};

// Blocks are gathered and written in large pieces, since every write is a trip through the
// system here. Once a file has filled one piece, a writer thread writes each full piece while
// the next one fills, so that writing overlaps receiving; the next hand-over waits for that
// write. So no more than the piece being written and the one filling (kLocalFileHeldBack in
// all) is ever missing from the disk, and a failed write shows at the next hand-over or at
// Flush.
class Win32LocalFile : public LocalFile {
public:
    explicit Win32LocalFile(HANDLE file)
        : m_file(file),
          m_filling(std::make_unique<unsigned char[]>(kWritePiece)),
          m_writing(std::make_unique<unsigned char[]>(kWritePiece)) {}
    ~Win32LocalFile() override { Close(); }

    std::uint64_t Size() override {
        Settle();
        DWORD high = 0;
        const DWORD low = GetFileSize(m_file, &high);
        if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
        return (static_cast<std::uint64_t>(high) << 32) | low;
    }

    bool SeekToEnd() override {
        Settle();
        LARGE_INTEGER zero = {};
        return SetFilePointerEx(m_file, zero, nullptr, FILE_END) != 0;
    }

    bool Write(const void* data, std::uint32_t size, std::uint32_t& written) override {
        written = 0;
        if (m_filled > 0 && m_filled + size > kWritePiece && !HandOver()) return false;
        if (size > kWritePiece) {
            if (!Settle() || !WriteWhole(data, size)) return false;
        } else {
            std::memcpy(m_filling.get() + m_filled, data, size);
            m_filled += size;
        }
        written = size;
        return true;
    }

    bool Flush() override {
        if (!m_writer.joinable()) {
            // Nothing went to the writer: a small file is written here.
            const bool whole = m_filled == 0 || WriteWhole(m_filling.get(), m_filled);
            m_filled = 0;
            return whole;
        }
        if (m_filled > 0 && !HandOver()) return false;
        return Settle();
    }

    void Close() override {
        if (m_file == INVALID_HANDLE_VALUE) return;
        Flush();
        if (m_writer.joinable()) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_stop = true;
            }
            m_changed.notify_all();
            m_writer.join();
        }
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }

private:
    bool WriteWhole(const void* data, std::size_t size) {
        DWORD n = 0;
        return WriteFile(m_file, data, static_cast<DWORD>(size), &n, nullptr) && n == size;
    }

    // Gives the filled piece to the writer once it is done with the one before.
    bool HandOver() {
        if (!m_writer.joinable()) {
            try {
                m_writer = std::thread([this] { WriterLoop(); });
            } catch (...) {
                const bool whole = WriteWhole(m_filling.get(), m_filled);
                m_filled = 0;
                return whole;
            }
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_toWrite == 0; });
        if (m_failed) return false;
        std::swap(m_filling, m_writing);
        m_toWrite = m_filled;
        m_filled = 0;
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

    // Waits until the writer is idle. False: one of its writes failed.
    bool Settle() {
        if (!m_writer.joinable()) return true;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_toWrite == 0; });
        return !m_failed;
    }

    void WriterLoop() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_toWrite != 0 || m_stop; });
            if (m_toWrite == 0) return;
            const std::size_t size = m_toWrite;
            lock.unlock();
            const bool whole = WriteWhole(m_writing.get(), size);
            lock.lock();
            if (!whole) m_failed = true;
            m_toWrite = 0;
            m_changed.notify_all();
        }
    }

    HANDLE m_file;
    std::unique_ptr<unsigned char[]> m_filling;  // owned by the caller's thread
    std::size_t m_filled = 0;
    std::unique_ptr<unsigned char[]> m_writing;  // the writer's while m_toWrite is not 0
    std::thread m_writer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_toWrite = 0;  // guarded by m_mutex, as are the two below
    bool m_failed = false;
    bool m_stop = false;
};

class Win32LocalFiles : public LocalFiles {
public:
    std::unique_ptr<LocalFile> OpenExisting(const std::string& path) override {
        return Open(path, OPEN_EXISTING);
    }
    // Truncating makes the file system here write the whole new content out when the file is
    // closed, which costs as long as a large download's writes; a file that does not exist yet is
    // created as new instead.
    std::unique_ptr<LocalFile> Create(const std::string& path) override {
        if (auto file = Open(path, CREATE_NEW)) return file;
        return Open(path, CREATE_ALWAYS);
    }
    bool Delete(const std::string& path) override { return DeleteFileA(path.c_str()) != 0; }

private:
    static std::unique_ptr<LocalFile> Open(const std::string& path, DWORD disposition) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return nullptr;
        return std::make_unique<Win32LocalFile>(file);
    }
};

}  // namespace

FTP_Client::FTP_Client(FTP_CallBack* callBack)
    : FTP_Client(callBack, std::make_unique<WinInetSession>(),
                 std::make_unique<Win32LocalFiles>()) {}

}  // namespace Ferrix_FTP_Client
