#pragma once
// Download of one file by passive FTP, with resume, progress callbacks and numbered errors.
// The transfer logic runs against the narrow interfaces of ftp_transfer.h: WinInet and the plain
// file calls in the program, fakes in the tests.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "tovrin/ftp_transfer.h"

namespace Ferrix_FTP_Client {

enum : int {
    FTP_ERR_NOT_CONNECTED = -1,
    FTP_ERR_LOCAL_FILE = 980001,
    FTP_ERR_RESUME = 980002,
    FTP_ERR_OPEN_REMOTE = 980003,
    FTP_ERR_INCOMPLETE = 980005,
    FTP_ERR_CONNECT = 980006,
    FTP_ERR_WRITE = 980007,
    FTP_ERR_STOPPED = 980008,
    FTP_ERR_CHECK_FAILED = 980009,
    FTP_ERR_CHECK_DELETED = 980010,
};

// The program's local file gathers blocks and writes them in large pieces: at most this many
// of the bytes received are not in the file on disk yet.
constexpr std::uint32_t kLocalFileHeldBack = 1024 * 1024;

// The owner's side of a transfer; every call comes on the thread that runs Download.
class FTP_CallBack {
public:
    virtual ~FTP_CallBack() = default;
    virtual void OnDownloadStart(const char* localPath, std::uint64_t total,
                                 std::uint64_t resumed) = 0;
    virtual void OnDownloadProgress(const char* localPath, std::uint64_t received,
                                    std::uint64_t blockSize) = 0;
    virtual void OnDownloadDone(const char* localPath) = 0;
    // 0: reject (delete), 1: accept, 2: delete and fetch again.
    virtual int CheckDownload(const char* localPath) = 0;
};

class FTP_Client {
public:
    // WinInet session and the plain file calls (Windows build only, ftp_client_win.cpp).
    explicit FTP_Client(FTP_CallBack* callBack);
    FTP_Client(FTP_CallBack* callBack, std::unique_ptr<FtpSession> session,
               std::unique_ptr<LocalFiles> files);
    FTP_Client(const FTP_Client&) = delete;
    FTP_Client& operator=(const FTP_Client&) = delete;
    ~FTP_Client();

    int Connect(const std::string& server, const std::string& user, const std::string& password,
                std::uint16_t port);
    int Download(const std::string& remotePath, const std::string& localPath, bool resume);

    // May be called from any thread: the running transfer ends before its next read.
    void RequestStop() { m_bStopRequest = 1; }
    bool Stopped() const { return m_bStopped != 0; }

private:
    enum class Verdict { Done, Again };
    Verdict Transfer(const std::string& remotePath, const std::string& localPath, bool resume,
                     int& result);

    std::unique_ptr<FtpConnection> m_pConnection;
    std::unique_ptr<FtpSession> m_pSession;
    FTP_CallBack* m_pCallBack;
    std::uint32_t m_nBufferSize;
    unsigned char* m_pBuffer;
    std::atomic<std::int32_t> m_bStopRequest{0};
    std::atomic<std::int32_t> m_bStopped{0};
    std::unique_ptr<LocalFiles> m_pFiles;
};

}  // namespace Ferrix_FTP_Client
