#pragma once
// What the FTP client needs of the network and of the local disk. Failures are results, never
// exceptions.

#include <cstdint>
#include <memory>
#include <string>

namespace Ferrix_FTP_Client {

// A remote file opened for binary retrieval.
class FtpRemoteFile {
public:
    virtual ~FtpRemoteFile() = default;
    virtual std::uint64_t GetSize() = 0;
    // Fills up to `size` bytes; fewer only at the end of the file. False: the read failed.
    virtual bool Read(void* buffer, std::uint32_t size, std::uint32_t& got) = 0;
    virtual void Close() = 0;
};

// A logged-in FTP connection.
class FtpConnection {
public:
    virtual ~FtpConnection() = default;
    // Sends a raw command without expecting a data connection. False: the command failed.
    virtual bool Command(const std::string& command) = 0;
    // Null when the remote file cannot be opened.
    virtual std::unique_ptr<FtpRemoteFile> OpenFile(const std::string& path) = 0;
    virtual void Close() = 0;
};

class FtpSession {
public:
    virtual ~FtpSession() = default;
    // Passive-mode login; null when it fails. Port 0 means the FTP default.
    virtual std::unique_ptr<FtpConnection> GetFtpConnection(const std::string& server,
                                                            const std::string& user,
                                                            const std::string& password,
                                                            std::uint16_t port) = 0;
    virtual void Close() = 0;
};

// A local file opened for writing only, with no sharing.
class LocalFile {
public:
    virtual ~LocalFile() = default;
    virtual std::uint64_t Size() = 0;
    virtual bool SeekToEnd() = 0;
    // False or written < size: the write failed.
    virtual bool Write(const void* data, std::uint32_t size, std::uint32_t& written) = 0;
    // Writes out what Write may have held back. False: that write failed.
    virtual bool Flush() = 0;
    virtual void Close() = 0;
};

class LocalFiles {
public:
    virtual ~LocalFiles() = default;
    // Null when the file does not exist or cannot be opened.
    virtual std::unique_ptr<LocalFile> OpenExisting(const std::string& path) = 0;
    // Creates or truncates; null on failure.
    virtual std::unique_ptr<LocalFile> Create(const std::string& path) = 0;
    virtual bool Delete(const std::string& path) = 0;
};

}  // namespace Ferrix_FTP_Client
