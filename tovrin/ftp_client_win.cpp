// The FTP client's platform side: WinInet in passive mode and the plain file calls.

#include "tovrin/ftp_client.h"

#include <windows.h>
#include <wininet.h>

namespace Ferrix_FTP_Client {
namespace {

constexpr DWORD_PTR kContext = 1;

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
    WinInetFile(HINTERNET file, std::uint64_t listedSize) : m_file(file), m_listedSize(listedSize) {}
    ~WinInetFile() override { Close(); }

    std::uint64_t GetSize() override {
        DWORD high = 0;
        SetLastError(ERROR_SUCCESS);
        const DWORD low = FtpGetFileSize(m_file, &high);
        const DWORD error = GetLastError();
        if (low == INVALID_FILE_SIZE && error != ERROR_SUCCESS) return 0;
        const std::uint64_t size = (static_cast<std::uint64_t>(high) << 32) | low;
        // Wine answers 0 without an error; the listing taken before the file was opened knows.
        if (size == 0) return m_listedSize;
        return size;
    }

    bool Read(void* buffer, std::uint32_t size, std::uint32_t& got) override {
        // A synchronous read fills the buffer unless the file ends; some WinInet versions hand
        // back what one receive brought, so keep reading until the block is full.
        got = 0;
        auto* bytes = static_cast<unsigned char*>(buffer);
        while (got < size) {
            DWORD n = 0;
            if (!InternetReadFile(m_file, bytes + got, size - got, &n)) return false;
            if (n == 0) break;
            got += n;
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
    std::uint64_t m_listedSize;
};

class WinInetConnection : public FtpConnection {
public:
    explicit WinInetConnection(HINTERNET connection) : m_connection(connection) {}
    ~WinInetConnection() override { Close(); }

    bool Command(const std::string& command) override {
        if (command.compare(0, 5, "REST ") == 0) {
            // Some servers refuse a restart offset in ASCII mode.
            if (!Send("TYPE I")) return false;
            m_pendingRestart = command;
        }
        return Send(command);
    }

    std::unique_ptr<FtpRemoteFile> OpenFile(const std::string& path) override {
        std::uint64_t listedSize = 0;
        WIN32_FIND_DATAA found = {};
        HINTERNET find = FtpFindFirstFileA(m_connection, path.c_str(), &found,
                                           INTERNET_FLAG_RELOAD, kContext);
        if (find) {
            listedSize = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) |
                         found.nFileSizeLow;
            InternetCloseHandle(find);
        }
        // The listing used a data connection of its own; the restart offset must come right
        // before the retrieval.
        if (!m_pendingRestart.empty()) {
            const std::string restart = m_pendingRestart;
            m_pendingRestart.clear();
            if (!Send("TYPE I") || !Send(restart)) return nullptr;
        }
        HINTERNET file = FtpOpenFileA(m_connection, path.c_str(), GENERIC_READ,
                                      FTP_TRANSFER_TYPE_BINARY, kContext);
        if (!file) return nullptr;
        return std::make_unique<WinInetFile>(file, listedSize);
    }

    void Close() override {
        if (m_connection) {
            InternetCloseHandle(m_connection);
            m_connection = nullptr;
        }
    }

private:
    bool Send(const std::string& command) {
        SetLastError(ERROR_SUCCESS);
        if (!FtpCommandA(m_connection, FALSE, FTP_TRANSFER_TYPE_BINARY, command.c_str(), kContext,
                         nullptr))
            return false;
        return GetLastError() == ERROR_SUCCESS;
    }

    HINTERNET m_connection;
    std::string m_pendingRestart;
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
                             INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, kContext);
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

class Win32LocalFile : public LocalFile {
public:
    explicit Win32LocalFile(HANDLE file) : m_file(file) {}
    ~Win32LocalFile() override { Close(); }

    std::uint64_t Size() override {
        DWORD high = 0;
        const DWORD low = GetFileSize(m_file, &high);
        if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
        return (static_cast<std::uint64_t>(high) << 32) | low;
    }

    bool SeekToEnd() override {
        LARGE_INTEGER zero = {};
        return SetFilePointerEx(m_file, zero, nullptr, FILE_END) != 0;
    }

    bool Write(const void* data, std::uint32_t size, std::uint32_t& written) override {
        DWORD n = 0;
        const BOOL ok = WriteFile(m_file, data, size, &n, nullptr);
        written = n;
        return ok != 0;
    }

    void Close() override {
        if (m_file != INVALID_HANDLE_VALUE) {
            CloseHandle(m_file);
            m_file = INVALID_HANDLE_VALUE;
        }
    }

private:
    HANDLE m_file;
};

class Win32LocalFiles : public LocalFiles {
public:
    std::unique_ptr<LocalFile> OpenExisting(const std::string& path) override {
        return Open(path, OPEN_EXISTING);
    }
    std::unique_ptr<LocalFile> Create(const std::string& path) override {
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
