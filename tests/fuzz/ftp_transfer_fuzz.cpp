// The FTP client's transfer logic through its public interface, against a fake connection and a
// fake disk whose every answer comes from the input: the remote size it reports, full, short and
// failed reads, stop requests, failed opens, writes, flushes, deletes and the owner's verdicts.
// Like the program's, the fake file holds written blocks back until it is flushed or closed, and
// a failed flush loses them.
// Checked: the result is a code of the table and leaves the local file as the table says; the
// file holds what it held plus exactly the bytes received (less those a failed flush lost), and
// a complete file equals the remote one; the owner is asked only about a file whose bytes are all
// on disk; a failed write is the write code, a stop the stop code; progress counts the bytes
// received; the resume command carries the local size; every file opened is closed; after a stop
// request nothing more is read and the owner is asked nothing.
//
// Input: a flags byte (1 resume, 2 a local file exists, 4 the login fails), the local file's and
// the remote file's sizes (two bytes each), then one byte per decision; a missing decision byte
// reads as 0, which is the answer of a transfer that goes well.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "tests/fuzz/fuzz_ref.h"
#include "tovrin/ftp_client.h"

using namespace Ferrix_FTP_Client;

namespace {

constexpr uint32_t kBlock = 5120;

char RemoteByte(size_t i) { return static_cast<char>(i * 31 + 7); }

struct World {
    explicit World(InputCursor s) : script(s) {}
    InputCursor script;
    FTP_Client* client = nullptr;
    std::string remote;  // the remote file
    // The disk: one local file.
    bool exists = false;
    std::string content;  // what is on disk
    std::string pending;  // written, held back by the open file
    // The transfer under way.
    bool fresh = true;  // the next open starts a transfer
    bool snapExists = false;
    std::string snapContent;  // the disk when the transfer began
    std::string prefix;       // the file's content once opened
    std::string delivered;    // bytes the remote file handed out
    size_t restOffset = 0;
    int commands = 0;
    std::string command;
    int deletes = 0;
    bool deleteFailed = false;
    bool started = false;
    bool writeFailed = false;  // a write failed or wrote short
    bool flushFailed = false;  // the held-back bytes were lost
    uint64_t total = 0;
    // Over the whole run.
    int localOpen = 0, remoteOpen = 0;
    bool stopRequested = false;
    bool lastVerdictAccept = false;

    uint8_t Decide() { return script.Byte(); }
    void BeginTransfer() {
        if (!fresh) return;
        fresh = false;
        snapExists = exists;
        snapContent = content;
        prefix.clear();
        delivered.clear();
        restOffset = 0;
        commands = 0;
        deletes = 0;
        deleteFailed = false;
        started = false;
        writeFailed = false;
        flushFailed = false;
    }
};

class FakeLocalFile : public LocalFile {
public:
    explicit FakeLocalFile(World& w) : m_w(w) { ++m_w.localOpen; }
    ~FakeLocalFile() override { Check(m_closed); }
    std::uint64_t Size() override { return m_w.content.size(); }
    bool SeekToEnd() override {
        if (m_w.Decide() % 16 == 15) return false;
        m_pos = m_w.content.size();
        return true;
    }
    bool Write(const void* data, std::uint32_t size, std::uint32_t& written) override {
        Check(!m_closed);
        const uint8_t d = m_w.Decide() % 16;
        written = d == 14 && size > 0 ? size - 1 : size;
        if (d == 15 || written < size) m_w.writeFailed = true;
        if (d == 15) return false;
        m_w.pending.append(static_cast<const char*>(data), written);
        return true;
    }
    bool Flush() override {
        Check(!m_closed);
        return WriteOut();
    }
    void Close() override {
        Check(!m_closed);
        // As the program's file does, closing writes out what is held back, and a failure to do
        // so goes unseen.
        if (!m_w.pending.empty()) WriteOut();
        m_closed = true;
        --m_w.localOpen;
    }

private:
    bool WriteOut() {
        if (m_w.Decide() % 16 == 15) {
            m_w.flushFailed = true;
            m_w.pending.clear();
            return false;
        }
        if (m_pos > m_w.content.size()) m_w.content.resize(m_pos);
        m_w.content.replace(m_pos, m_w.pending.size(), m_w.pending);
        m_pos += m_w.pending.size();
        m_w.pending.clear();
        return true;
    }

    World& m_w;
    size_t m_pos = 0;
    bool m_closed = false;
};

class FakeLocalFiles : public LocalFiles {
public:
    explicit FakeLocalFiles(World& w) : m_w(w) {}
    std::unique_ptr<LocalFile> OpenExisting(const std::string&) override {
        m_w.BeginTransfer();
        if (!m_w.exists || m_w.Decide() % 8 == 7) return nullptr;
        m_w.prefix = m_w.content;
        return std::make_unique<FakeLocalFile>(m_w);
    }
    std::unique_ptr<LocalFile> Create(const std::string&) override {
        m_w.BeginTransfer();
        if (m_w.Decide() % 8 == 7) return nullptr;
        m_w.exists = true;
        m_w.content.clear();
        m_w.prefix.clear();
        return std::make_unique<FakeLocalFile>(m_w);
    }
    bool Delete(const std::string&) override {
        Check(m_w.localOpen == 0);  // never deleted while open
        ++m_w.deletes;
        m_w.deleteFailed = m_w.Decide() % 8 == 7;
        if (m_w.deleteFailed) return false;
        const bool was = m_w.exists;
        m_w.exists = false;
        m_w.content.clear();
        return was;
    }

private:
    World& m_w;
};

class FakeRemoteFile : public FtpRemoteFile {
public:
    explicit FakeRemoteFile(World& w) : m_w(w) { ++m_w.remoteOpen; }
    ~FakeRemoteFile() override { Check(m_closed); }
    std::uint64_t GetSize() override {
        const uint8_t d = m_w.Decide();
        return m_w.remote.size() + (d % 8 == 7 ? (d >> 3) + 1 : 0);
    }
    bool Read(void* buffer, std::uint32_t size, std::uint32_t& got) override {
        Check(!m_closed && !m_w.stopRequested && size == kBlock);
        const uint8_t d = m_w.Decide() % 8;
        if (d == 6) return false;
        const size_t at = m_w.restOffset + m_w.delivered.size();
        const size_t left = at < m_w.remote.size() ? m_w.remote.size() - at : 0;
        size_t n = left < size ? left : size;
        if (d == 5 && n > 0) n = m_w.Decide() % n;  // short before the end
        if (d == 7) {
            m_w.stopRequested = true;
            m_w.client->RequestStop();
        }
        if (n > 0) {
            m_w.remote.copy(static_cast<char*>(buffer), n, at);
            m_w.delivered.append(m_w.remote, at, n);
        }
        got = static_cast<std::uint32_t>(n);
        return true;
    }
    void Close() override {
        Check(!m_closed);
        m_closed = true;
        --m_w.remoteOpen;
    }

private:
    World& m_w;
    bool m_closed = false;
};

class FakeConnection : public FtpConnection {
public:
    explicit FakeConnection(World& w) : m_w(w) {}
    bool Command(const std::string& command) override {
        ++m_w.commands;
        m_w.command = command;
        if (m_w.Decide() % 8 == 7) return false;
        m_w.restOffset = m_w.content.size();
        return true;
    }
    std::unique_ptr<FtpRemoteFile> OpenFile(const std::string&) override {
        if (m_w.Decide() % 8 == 7) return nullptr;
        return std::make_unique<FakeRemoteFile>(m_w);
    }
    void Close() override {}

private:
    World& m_w;
};

class FakeSession : public FtpSession {
public:
    FakeSession(World& w, bool fail) : m_w(w), m_fail(fail) {}
    std::unique_ptr<FtpConnection> GetFtpConnection(const std::string&, const std::string&,
                                                    const std::string&, std::uint16_t) override {
        if (m_fail) return nullptr;
        return std::make_unique<FakeConnection>(m_w);
    }
    void Close() override {}

private:
    World& m_w;
    bool m_fail;
};

class Owner : public FTP_CallBack {
public:
    explicit Owner(World& w) : m_w(w) {}
    void OnDownloadStart(const char*, std::uint64_t total, std::uint64_t resumed) override {
        Check(!m_w.started && m_w.remoteOpen == 1 && resumed == m_w.prefix.size());
        m_w.started = true;
        m_w.total = total;
    }
    void OnDownloadProgress(const char*, std::uint64_t received, std::uint64_t blockSize) override {
        Check(m_w.started && blockSize == kBlock &&
              received == m_w.prefix.size() + m_w.delivered.size());
        if (m_w.Decide() % 16 == 15) {
            m_w.stopRequested = true;
            m_w.client->RequestStop();
        }
    }
    void OnDownloadDone(const char*) override { Check(m_w.lastVerdictAccept && m_w.exists); }
    int CheckDownload(const char*) override {
        Check(m_w.started && !m_w.stopRequested && m_w.localOpen == 0 && m_w.remoteOpen == 0 &&
              m_w.prefix.size() + m_w.delivered.size() == m_w.total);
        // Every byte received is on disk when the owner judges the file.
        Check(!m_w.writeFailed && !m_w.flushFailed && m_w.exists &&
              m_w.content == m_w.prefix + m_w.delivered);
        static const int verdicts[] = {1, 0, 2, -1, 3};
        const int v = verdicts[m_w.Decide() % 5];
        m_w.lastVerdictAccept = v == 1;
        if (v == 2) m_w.fresh = true;
        return v;
    }

private:
    World& m_w;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputCursor in{data, size};
    const uint8_t flags = in.Byte();
    const size_t localSize = in.Byte() | size_t(in.Byte()) << 8;
    const size_t remoteSize = in.Byte() | size_t(in.Byte()) << 8;
    const bool resume = flags & 1;

    static const std::string pattern = [] {
        std::string p(0x10000, '\0');
        for (size_t i = 0; i < p.size(); ++i) p[i] = RemoteByte(i);
        return p;
    }();
    World w(in);
    w.remote = pattern.substr(0, remoteSize);
    if (flags & 2) {
        w.exists = true;
        // A partial copy: the start of the remote file, then anything.
        w.content = w.remote.substr(0, localSize);
        w.content.resize(localSize, 'x');
    }
    const bool startExists = w.exists;
    const std::string startContent = w.content;

    Owner owner(w);
    int result = 0;
    {
        FTP_Client client(&owner, std::make_unique<FakeSession>(w, flags & 4),
                          std::make_unique<FakeLocalFiles>(w));
        w.client = &client;
        const int connected = client.Connect("server", "user", "password", 21);
        Check(connected == ((flags & 4) ? FTP_ERR_CONNECT : 0));
        result = client.Download("remote.zip", "temp\\remote.zip", resume);
        Check(client.Stopped() == (result == FTP_ERR_STOPPED));
    }
    Check(w.localOpen == 0 && w.remoteOpen == 0);
    if (flags & 4) {
        Check(result == FTP_ERR_NOT_CONNECTED && w.exists == startExists && w.content == startContent);
        return 0;
    }
    static const std::set<int> codes = {0,
                                        FTP_ERR_LOCAL_FILE,
                                        FTP_ERR_RESUME,
                                        FTP_ERR_OPEN_REMOTE,
                                        FTP_ERR_INCOMPLETE,
                                        FTP_ERR_WRITE,
                                        FTP_ERR_STOPPED,
                                        FTP_ERR_CHECK_FAILED,
                                        FTP_ERR_CHECK_DELETED};
    Check(codes.count(result) == 1);
    // A stop keeps its code, also when the held-back bytes could not be written out; only a
    // failed write of a block is the write code.
    if (w.stopRequested) Check(result == (w.writeFailed ? FTP_ERR_WRITE : FTP_ERR_STOPPED));
    // The resume command: once, with the local size, exactly when a non-empty file is resumed.
    const bool resumes = resume && !w.prefix.empty() && w.snapExists;
    if (result != FTP_ERR_LOCAL_FILE) {
        Check(w.commands == (resumes ? 1 : 0));
        if (resumes) Check(w.command == "REST " + std::to_string(w.prefix.size()));
    }
    const std::string all = w.prefix + w.delivered;
    const bool received = w.exists && w.content == all;
    // Kept with what could be written: all of it, or what reached the disk before a failed flush.
    const bool kept = w.exists && (w.flushFailed ? all.compare(0, w.content.size(), w.content) == 0 &&
                                                       w.content.size() >= w.prefix.size()
                                                 : received);
    const bool whole = all.size() == w.total;
    switch (result) {
    case FTP_ERR_LOCAL_FILE:
    case FTP_ERR_RESUME:
        Check(w.exists == w.snapExists && w.content == w.snapContent);
        break;
    case FTP_ERR_OPEN_REMOTE:
        Check(w.exists && w.delivered.empty() && received);
        break;
    case FTP_ERR_INCOMPLETE:
    case FTP_ERR_STOPPED:
        Check(kept && w.deletes == 0);
        break;
    case FTP_ERR_WRITE:  // deleted, unless the deletion itself failed
        Check(w.deletes == 1 && w.exists == w.deleteFailed);
        Check(w.writeFailed || (w.flushFailed && whole));
        break;
    case FTP_ERR_CHECK_DELETED:
        Check(w.deletes == 1 && !w.exists);
        break;
    case FTP_ERR_CHECK_FAILED:
        Check(w.deletes == 1 && w.deleteFailed && w.exists);
        break;
    case 0:
        Check(received && w.lastVerdictAccept && w.content.size() == w.total);
        if (w.total == w.remote.size()) Check(w.content == w.remote);
        break;
    }
    return 0;
}
