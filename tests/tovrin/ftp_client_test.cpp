// Every path of FTP_Client::Download against a scripted connection and an in-memory disk.

#include "tovrin/ftp_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Ferrix_FTP_Client;

namespace {

using Bytes = std::vector<unsigned char>;

// Runs FTP_Client::Download with its session, connection, remote file, local files and callback
// replaced by fakes. A test scripts Server, Disk and Recorder after Reset and before the transfer,
// then reads the same three objects to see what happened. Bytes go from Server::files through
// FakeRemoteFile::Read into the client, and out through FakeLocalFile::Write into Disk::files,
// where Local finds them. The fakes hold references to Server and Disk, so both must outlive the
// client. Progress is expected once per full block of 5120 bytes, so most sizes here are built
// from that number.
Bytes Pattern(std::size_t size, unsigned seed = 7) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<unsigned char>((i * 31 + seed) & 0xFF);
    return b;
}

struct Disk {
    // A missing key is a missing file, an empty vector an existing empty one. Lookups through
    // operator[] create the key, so a file object that still writes after Delete would bring its
    // entry back.
    std::map<std::string, Bytes> files;
    bool failCreate = false;
    bool failDelete = false;
    // Total bytes the disk accepts before a write fails (or comes up short).
    std::size_t writeBudget = SIZE_MAX;
    bool shortWrite = false;  // the failing write reports success with fewer bytes
    // Honoured only while latePiece is 0; with gathered writes, Flush fails through an exhausted
    // writeBudget instead.
    bool failFlush = false;
    // Like the program's file: writes are gathered in pieces of this many bytes (0: written at
    // once); a full piece is written when the next one begins, and a failure shows only at the
    // following hand-over or at Flush.
    std::size_t latePiece = 0;
    // Raised by the FakeLocalFile constructor, while closed rises at the first Close of each
    // object. Equal counts after a transfer mean that no local file was left open.
    int opened = 0;
    int closed = 0;
};

class FakeLocalFile : public LocalFile {
public:
    FakeLocalFile(Disk& disk, const std::string& path) : m_disk(disk), m_path(path) {
        ++m_disk.opened;
    }
    // Covers a file that was dropped without Close. After an explicit Close this second call
    // changes nothing, because m_closed is already set.
    ~FakeLocalFile() override { Close(); }
    std::uint64_t Size() override { return m_disk.files[m_path].size(); }
    // A new file object starts at position 0, so a resumed transfer that skipped this call would
    // overwrite the partial file from its first byte and show up as wrong content. Gathered writes
    // ignore the position and append.
    bool SeekToEnd() override {
        m_pos = m_disk.files[m_path].size();
        return true;
    }
    bool Write(const void* data, std::uint32_t size, std::uint32_t& written) override {
        if (m_disk.latePiece > 0) return WriteLate(data, size, written);
        written = 0;
        std::uint32_t take = size;
        bool ok = true;
        // With a budget of 5130, the first block of 5120 leaves 10. The second block then either
        // stores those 10 bytes and returns true with written at 10 (shortWrite), or stores
        // nothing and returns false.
        if (size > m_disk.writeBudget) {
            take = static_cast<std::uint32_t>(m_disk.writeBudget);
            ok = m_disk.shortWrite;
            if (!ok) take = 0;
        }
        m_disk.writeBudget -= take;
        Bytes& f = m_disk.files[m_path];
        const auto* p = static_cast<const unsigned char*>(data);
        // Grows the file but does not shrink it, so writing inside existing content replaces bytes
        // and keeps the tail.
        if (f.size() < m_pos + take) f.resize(m_pos + take);
        std::copy(p, p + take, f.begin() + static_cast<std::ptrdiff_t>(m_pos));
        m_pos += take;
        written = take;
        return ok;
    }
    bool Flush() override {
        if (m_disk.latePiece > 0) {
            if (!Settle()) return false;
            // The first Settle left m_inFlight empty, so the swap hands over the part-filled piece
            // and empties m_filling at once. The second Settle then writes that last piece, and
            // its result is the one Flush reports.
            m_inFlight.swap(m_filling);
            return Settle();
        }
        return !m_disk.failFlush;
    }
    void Close() override {
        // Whatever is still gathered reaches the disk here even when the client closes without
        // flushing. The result is dropped, so a failure at this point shows only as a shorter
        // file.
        if (m_disk.latePiece > 0 && !m_closed) Flush();
        if (!m_closed) ++m_disk.closed;
        m_closed = true;
    }

private:
    // Reports the full size as written although nothing may have reached the disk yet. With pieces
    // of 3 blocks, the fourth write hands over blocks 1 to 3 and the seventh settles them, so a
    // disk that is too small is first noticed at the seventh write.
    bool WriteLate(const void* data, std::uint32_t size, std::uint32_t& written) {
        written = 0;
        if (!m_filling.empty() && m_filling.size() + size > m_disk.latePiece) {
            if (!Settle()) return false;
            m_inFlight.swap(m_filling);
        }
        const auto* p = static_cast<const unsigned char*>(data);
        m_filling.insert(m_filling.end(), p, p + size);
        written = size;
        return true;
    }
    // Writes the piece handed over before; false once a write has failed.
    bool Settle() {
        // A failure is permanent for this file object. Without that, a later piece could land
        // behind a gap, and the file would no longer be a prefix of what was received.
        if (m_failed) return false;
        if (m_inFlight.empty()) return true;
        // Writes as much as the budget allows: a piece of 15360 bytes against a budget of 10240
        // leaves 10240 bytes in the file and marks the failure.
        const std::size_t take = std::min(m_inFlight.size(), m_disk.writeBudget);
        m_disk.writeBudget -= take;
        Bytes& f = m_disk.files[m_path];
        f.insert(f.end(), m_inFlight.begin(), m_inFlight.begin() + static_cast<std::ptrdiff_t>(take));
        m_failed = take < m_inFlight.size();
        // Cleared after a failure too; the rest of the piece is lost, as m_failed keeps it from
        // being tried again.
        m_inFlight.clear();
        return !m_failed;
    }

    Bytes m_filling, m_inFlight;
    bool m_failed = false;
    Disk& m_disk;
    std::string m_path;
    std::size_t m_pos = 0;
    bool m_closed = false;
};

class FakeLocalFiles : public LocalFiles {
public:
    explicit FakeLocalFiles(Disk& disk) : m_disk(disk) {}
    std::unique_ptr<LocalFile> OpenExisting(const std::string& path) override {
        // Asks with count, since operator[] would create the very file whose absence is being
        // tested.
        if (!m_disk.files.count(path)) return nullptr;
        return std::make_unique<FakeLocalFile>(m_disk, path);
    }
    std::unique_ptr<LocalFile> Create(const std::string& path) override {
        if (m_disk.failCreate) return nullptr;
        // Creates the entry or empties an existing one, so a transfer without resume starts from
        // an empty file. When failCreate is set, this line is not reached and an existing file
        // keeps its content.
        m_disk.files[path].clear();
        return std::make_unique<FakeLocalFile>(m_disk, path);
    }
    bool Delete(const std::string& path) override {
        if (m_disk.failDelete) return false;
        // Deleting a file that does not exist counts as a failure.
        return m_disk.files.erase(path) == 1;
    }

private:
    Disk& m_disk;
};

// Script and log of the remote side, shared by every fake connection and remote file of a test.
// The read sizes are used up across transfers, while read numbers start again at 0 with each
// opened file.
struct Server {
    std::map<std::string, Bytes> files;
    bool loginFails = false;
    bool commandFails = false;
    std::vector<std::string> commands;
    int logins = 0;
    int opens = 0;
    int remoteCloses = 0;
    // Size the server reports, when it differs from the file's.
    long long reportedSize = -1;
    // Bytes each read hands back, in order; afterwards reads fill the buffer.
    std::deque<std::uint32_t> readSizes;
    // Read number (0-based) that fails.
    int failRead = -1;
    std::function<void(int)> onRead;
};

class FakeRemoteFile : public FtpRemoteFile {
public:
    FakeRemoteFile(Server& server, const Bytes& data, std::size_t offset)
        : m_server(server), m_data(data), m_pos(offset) {}
    ~FakeRemoteFile() override { Close(); }
    // Reports the size of the whole file even when reading began at a restart offset, so the total
    // in the start event of a resumed transfer includes the part already on disk.
    std::uint64_t GetSize() override {
        return m_server.reportedSize >= 0 ? static_cast<std::uint64_t>(m_server.reportedSize)
                                          : m_data.size();
    }
    bool Read(void* buffer, std::uint32_t size, std::uint32_t& got) override {
        // Counted before the hook and the failure test, so onRead also sees the read that is about
        // to fail.
        const int index = m_reads++;
        if (m_server.onRead) m_server.onRead(index);
        if (index == m_server.failRead) return false;
        std::uint32_t want = size;
        if (!m_server.readSizes.empty()) {
            want = std::min(want, m_server.readSizes.front());
            m_server.readSizes.pop_front();
        }
        // At the end of the data this gives 0 bytes and still returns true, which keeps the end of
        // the file apart from a failed read.
        got = static_cast<std::uint32_t>(std::min<std::size_t>(want, m_data.size() - m_pos));
        std::copy(m_data.begin() + static_cast<std::ptrdiff_t>(m_pos),
                  m_data.begin() + static_cast<std::ptrdiff_t>(m_pos + got),
                  static_cast<unsigned char*>(buffer));
        m_pos += got;
        return true;
    }
    void Close() override {
        if (!m_closed) ++m_server.remoteCloses;
        m_closed = true;
    }

private:
    Server& m_server;
    Bytes m_data;
    std::size_t m_pos;
    int m_reads = 0;
    bool m_closed = false;
};

class FakeConnection : public FtpConnection {
public:
    explicit FakeConnection(Server& server) : m_server(server) {}
    bool Command(const std::string& command) override {
        // Logged before the failure test, so a refused command appears in the list as well.
        m_server.commands.push_back(command);
        if (m_server.commandFails) return false;
        if (command.compare(0, 5, "REST ") == 0) m_restart = std::stoull(command.substr(5));
        return true;
    }
    std::unique_ptr<FtpRemoteFile> OpenFile(const std::string& path) override {
        ++m_server.opens;
        const auto it = m_server.files.find(path);
        const std::size_t offset = m_restart;
        // A restart offset serves one open and is then forgotten, even if the path turns out to be
        // missing; otherwise the next full transfer would begin in the middle of the file.
        m_restart = 0;
        if (it == m_server.files.end()) return nullptr;
        return std::make_unique<FakeRemoteFile>(m_server, it->second,
                                                std::min(offset, it->second.size()));
    }
    void Close() override {}

private:
    Server& m_server;
    std::size_t m_restart = 0;
};

class FakeSession : public FtpSession {
public:
    explicit FakeSession(Server& server) : m_server(server) {}
    std::unique_ptr<FtpConnection> GetFtpConnection(const std::string&, const std::string&,
                                                    const std::string&, std::uint16_t) override {
        ++m_server.logins;
        if (m_server.loginFails) return nullptr;
        return std::make_unique<FakeConnection>(m_server);
    }
    void Close() override {}

private:
    Server& m_server;
};

// Turns each callback into a line of text, so that one vector comparison covers the order of the
// calls and most of their arguments.
class Recorder : public FTP_CallBack {
public:
    void OnDownloadStart(const char* path, std::uint64_t total, std::uint64_t resumed) override {
        events.push_back("start " + std::string(path) + " " + std::to_string(total) + " " +
                         std::to_string(resumed));
    }
    void OnDownloadProgress(const char*, std::uint64_t received, std::uint64_t block) override {
        events.push_back("progress " + std::to_string(received) + " " + std::to_string(block));
        // Runs after the event is stored, so a hook that counts progress events already includes
        // the current one.
        if (onProgress) onProgress();
    }
    void OnDownloadDone(const char* path) override { events.push_back("done " + std::string(path)); }
    int CheckDownload(const char*) override {
        events.push_back("check");
        // With no scripted answer the download is accepted, which lets tests that are not about
        // CheckDownload run through to the done event.
        if (answers.empty()) return 1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::string> events;
    std::deque<int> answers;
    std::function<void()> onProgress;
};

class FtpClientTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void Reset() {
        // The old client goes first, because the fakes it owns write to server and disk when they
        // are destroyed. The three objects are then assigned in place, so their addresses stay
        // valid for the new client.
        client.reset();
        server = Server();
        disk = Disk();
        recorder = Recorder();
        client = std::make_unique<FTP_Client>(&recorder, std::make_unique<FakeSession>(server),
                                              std::make_unique<FakeLocalFiles>(disk));
    }
    int Connected() { return client->Connect("ftp.example", "u", "p", 21); }
    int Fetch(bool resume = false) { return client->Download("pack.7z", "temp\\pack.7z", resume); }
    // Points into the map, or is null once the file was deleted. The pointer must not be kept
    // across a Delete or a Reset.
    const Bytes* Local() {
        const auto it = disk.files.find("temp\\pack.7z");
        return it == disk.files.end() ? nullptr : &it->second;
    }
    std::size_t CountEvents(const std::string& prefix) {
        return static_cast<std::size_t>(std::count_if(
            recorder.events.begin(), recorder.events.end(),
            [&](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; }));
    }

    Server server;
    Disk disk;
    Recorder recorder;
    // Declared last and therefore destroyed first, while the server, disk and recorder it refers
    // to still exist.
    std::unique_ptr<FTP_Client> client;
};

TEST_F(FtpClientTest, ConnectFailureAndDownloadWithoutConnection) {
    server.loginFails = true;
    EXPECT_EQ(FTP_ERR_CONNECT, Connected());
    // Download without a connection must be refused before the local file is created, which the
    // empty disk confirms.
    EXPECT_EQ(FTP_ERR_NOT_CONNECTED, Fetch());
    EXPECT_TRUE(disk.files.empty());
    // A failed login leaves the client unconnected; a later Connect tries again.
    server.loginFails = false;
    EXPECT_EQ(0, Connected());
    EXPECT_EQ(2, server.logins);
}

TEST_F(FtpClientTest, SecondConnectKeepsTheFirstConnection) {
    ASSERT_EQ(0, Connected());
    // Succeeds without a new login, and the other address is ignored.
    EXPECT_EQ(0, client->Connect("other.example", "x", "y", 2121));
    EXPECT_EQ(1, server.logins);
}

// Covers the sizes around a block boundary. A last part shorter than a block brings no progress
// event: 5119 bytes give none, 5121 give one at 5120, and 15377 give three. An empty file is still
// checked and reported as done.
TEST_F(FtpClientTest, CompleteFilesOfEverySizeClass) {
    struct Case {
        std::size_t size;
        std::size_t progressCalls;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {5119, 0}, {5120, 1}, {5121, 1}, {3 * 5120, 3},
                          {3 * 5120 + 17, 3}};
    ASSERT_EQ(0, Connected());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The cases share one client and one connection, so events of the previous transfer have
        // to be cleared by hand.
        recorder.events.clear();
        server.files["pack.7z"] = Pattern(c.size);
        ASSERT_EQ(0, Fetch());
        ASSERT_NE(nullptr, Local());
        EXPECT_EQ(server.files["pack.7z"], *Local());
        std::vector<std::string> expected = {"start temp\\pack.7z " + std::to_string(c.size) + " 0"};
        for (std::size_t i = 1; i <= c.progressCalls; ++i)
            expected.push_back("progress " + std::to_string(i * 5120) + " 5120");
        expected.push_back("check");
        expected.push_back("done temp\\pack.7z");
        EXPECT_EQ(expected, recorder.events);
        EXPECT_TRUE(server.commands.empty());
    }
    EXPECT_EQ(disk.opened, disk.closed);
    EXPECT_EQ(server.opens, server.remoteCloses);
}

TEST_F(FtpClientTest, ShortReadBeforeTheEndIsIncomplete) {
    server.files["pack.7z"] = Pattern(4 * 5120);
    // The second read hands back 100 bytes in mid-file and later reads would fill the buffer
    // again. The kept size of 5120 + 100 = 5220 shows that the client takes a short read as the
    // end and does not read on.
    server.readSizes = {5120, 100};
    ASSERT_EQ(0, Connected());
    EXPECT_EQ(FTP_ERR_INCOMPLETE, Fetch());
    ASSERT_NE(nullptr, Local());
    EXPECT_EQ(5220u, Local()->size());  // what was written stays
    EXPECT_EQ(0u, CountEvents("check"));
    EXPECT_EQ(1u, CountEvents("progress"));
    EXPECT_EQ(1, server.remoteCloses);
    EXPECT_EQ(disk.opened, disk.closed);
}

TEST_F(FtpClientTest, SizeDifferentFromTheReportedSizeIsIncomplete) {
    server.files["pack.7z"] = Pattern(6000);
    server.reportedSize = 7000;
    ASSERT_EQ(0, Connected());
    EXPECT_EQ(FTP_ERR_INCOMPLETE, Fetch());
    EXPECT_EQ(6000u, Local()->size());
    EXPECT_EQ(0u, CountEvents("check"));
}

TEST_F(FtpClientTest, FailedReadIsIncompleteAndKeepsWhatWasWritten) {
    server.files["pack.7z"] = Pattern(3 * 5120);
    // Read 2 is the third one, so two full blocks are on disk when it fails.
    server.failRead = 2;
    ASSERT_EQ(0, Connected());
    EXPECT_EQ(FTP_ERR_INCOMPLETE, Fetch());
    EXPECT_EQ(2u * 5120, Local()->size());
    EXPECT_EQ(1, server.remoteCloses);
    EXPECT_EQ(disk.opened, disk.closed);
}

TEST_F(FtpClientTest, FailedOrShortWriteDeletesTheLocalFile) {
    for (const bool shortWrite : {false, true}) {
        for (const bool resume : {false, true}) {
            SCOPED_TRACE(std::to_string(shortWrite) + "/" + std::to_string(resume));
            Reset();
            server.files["pack.7z"] = Pattern(4 * 5120);
            if (resume) disk.files["temp\\pack.7z"] = Pattern(5120);
            // Enough for one block and 10 bytes of the next. The partial file of the resume cases
            // was put in place directly and uses none of it, so the second block of the transfer
            // fails either way. The bytes from before the resume are deleted along with the new
            // ones.
            disk.writeBudget = 5120 + 10;
            disk.shortWrite = shortWrite;
            ASSERT_EQ(0, Connected());
            EXPECT_EQ(FTP_ERR_WRITE, Fetch(resume));
            EXPECT_EQ(nullptr, Local());
            EXPECT_EQ(1, server.remoteCloses);
            EXPECT_EQ(disk.opened, disk.closed);
        }
    }
}

TEST_F(FtpClientTest, HeldBackBlocksThatCannotBeWrittenDeleteTheFile) {
    server.files["pack.7z"] = Pattern(2 * 5120 + 9);
    // All 10249 bytes are taken by Write and only Flush reports the failure, so its result has to
    // be looked at before CheckDownload is asked.
    disk.failFlush = true;
    ASSERT_EQ(0, Connected());
    EXPECT_EQ(FTP_ERR_WRITE, Fetch());
    EXPECT_EQ(nullptr, Local());
    EXPECT_EQ(0u, CountEvents("check"));
    EXPECT_EQ(1, server.remoteCloses);
    EXPECT_EQ(disk.opened, disk.closed);
}

// With writes held back, as the program's file holds them: a stop or a byte count that differs
// writes out what was received and keeps the file under the transfer's own code, even when that
// last write fails; a failed write during the transfer is a failed write.
TEST_F(FtpClientTest, HeldBackWritesKeepTheCodeOfHowTheTransferEnded) {
    constexpr std::size_t kBlock = 5120;
    struct Case {
        const char* name;
        std::size_t blocks;         // the remote file
        long long reportedSize;     // -1: the file's own
        int stopAfterProgress;      // -1: no stop
        std::size_t budget;         // bytes the disk takes
        int result;
        long long keptSize;         // -1: deleted
        std::size_t maxProgress;    // progress calls at most
    };
    // In the second case, blocks 1 to 3 are in flight and block 4 is being filled when the stop
    // comes. The budget takes two blocks, so 10240 bytes stay and the code is still that of the
    // stop. In the last case the first piece fits exactly and block 4 fails at the final flush,
    // which makes a fully received file a failed write.
    const Case cases[] = {
        {"stop, everything written out", 10, -1, 4, SIZE_MAX, FTP_ERR_STOPPED, 4 * kBlock, 4},
        {"stop, the last write fails", 10, -1, 4, 2 * kBlock, FTP_ERR_STOPPED, 2 * kBlock, 4},
        {"count differs, everything written out", 4, 5 * kBlock, -1, SIZE_MAX,
         FTP_ERR_INCOMPLETE, 4 * kBlock, 4},
        {"count differs, the last write fails", 4, 5 * kBlock, -1, kBlock, FTP_ERR_INCOMPLETE,
         kBlock, 4},
        // The first piece (3 blocks) fails; that shows when the second is handed over.
        {"write fails during the transfer", 20, -1, -1, kBlock, FTP_ERR_WRITE, -1, 6},
        {"the last write of a whole file fails", 4, -1, -1, 3 * kBlock, FTP_ERR_WRITE, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        server.files["pack.7z"] = Pattern(c.blocks * kBlock);
        server.reportedSize = c.reportedSize;
        disk.latePiece = 3 * kBlock;
        disk.writeBudget = c.budget;
        recorder.onProgress = [&] {
            // A stopAfterProgress of -1 matches no count, so those cases run without a stop.
            if (static_cast<int>(CountEvents("progress")) == c.stopAfterProgress)
                client->RequestStop();
        };
        ASSERT_EQ(0, Connected());
        EXPECT_EQ(c.result, Fetch());
        EXPECT_LE(CountEvents("progress"), c.maxProgress);
        EXPECT_EQ(0u, CountEvents("check"));
        if (c.keptSize < 0) {
            EXPECT_EQ(nullptr, Local());
        } else if (Local() == nullptr) {
            // Recorded without leaving the test, so the null pointer is not used and the remaining
            // cases still run.
            ADD_FAILURE() << "the file was deleted";
        } else {
            EXPECT_EQ(static_cast<std::size_t>(c.keptSize), Local()->size());
            const Bytes& served = server.files["pack.7z"];
            // Checks that the kept bytes are a prefix of the served file. This form of std::equal
            // takes its length from the local file, so the served one must be at least as long.
            EXPECT_TRUE(std::equal(Local()->begin(), Local()->end(), served.begin()));
        }
        EXPECT_EQ(disk.opened, disk.closed);
        EXPECT_EQ(1, server.remoteCloses);
    }
}

TEST_F(FtpClientTest, StopRequestEndsBeforeTheNextRead) {
    server.files["pack.7z"] = Pattern(5 * 5120);
    int readsAfterStop = 0;
    bool stopped = false;
    recorder.onProgress = [&] {
        if (CountEvents("progress") == 2) {
            // The request comes from inside the callback for block 2, so the client has to look at
            // the flag between that callback and its next read.
            client->RequestStop();
            stopped = true;
        }
    };
    server.onRead = [&](int) {
        if (stopped) ++readsAfterStop;
    };
    ASSERT_EQ(0, Connected());
    EXPECT_EQ(FTP_ERR_STOPPED, Fetch());
    EXPECT_TRUE(client->Stopped());
    EXPECT_EQ(0, readsAfterStop);
    EXPECT_EQ(2u * 5120, Local()->size());
    EXPECT_EQ(0u, CountEvents("check"));
    EXPECT_EQ(disk.opened, disk.closed);
    EXPECT_EQ(1, server.remoteCloses);

    // The next transfer clears both flags.
    recorder.onProgress = nullptr;
    EXPECT_EQ(0, Fetch());
    EXPECT_FALSE(client->Stopped());
}

TEST_F(FtpClientTest, CheckDownloadAnswers) {
    struct Case {
        std::deque<int> answers;
        bool deleteFails;
        int result;
        bool fileRemains;
        std::size_t transfers;
    };
    // Answer 1 accepts, 0 deletes the file, and 2 deletes it and transfers again, so {2, 2, 2, 0}
    // makes four transfers. If the deletion fails, the result is FTP_ERR_CHECK_FAILED with the
    // file still there and no repeat. Other answers, here 3 and -1, count as incomplete and keep
    // the file.
    const Case cases[] = {
        {{1}, false, 0, true, 1},
        {{0}, false, FTP_ERR_CHECK_DELETED, false, 1},
        {{0}, true, FTP_ERR_CHECK_FAILED, true, 1},
        {{2, 1}, false, 0, true, 2},
        {{2, 2, 2, 0}, false, FTP_ERR_CHECK_DELETED, false, 4},
        {{2}, true, FTP_ERR_CHECK_FAILED, true, 1},
        {{3}, false, FTP_ERR_INCOMPLETE, true, 1},
        {{-1}, false, FTP_ERR_INCOMPLETE, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first answer " << c.answers.front() << " result "
                                        << c.result);
        Reset();
        server.files["pack.7z"] = Pattern(2 * 5120 + 5);
        recorder.answers = c.answers;
        disk.failDelete = c.deleteFails;
        ASSERT_EQ(0, Connected());
        EXPECT_EQ(c.result, Fetch());
        EXPECT_EQ(c.fileRemains, Local() != nullptr);
        EXPECT_EQ(c.transfers, CountEvents("start"));
        EXPECT_EQ(c.result == 0 ? 1u : 0u, CountEvents("done"));
        if (c.fileRemains) {
            EXPECT_EQ(server.files["pack.7z"], *Local());
        }
    }
}

TEST_F(FtpClientTest, AnswerTwoManyTimesRunsAsManyFullTransfers) {
    server.files["pack.7z"] = Pattern(5120 * 2);
    // The parentheses matter: they make 500 elements of value 2, where braces would make the two
    // elements 500 and 2. With the final 1 that is 501 transfers of two blocks, hence 1002
    // progress events.
    recorder.answers = std::deque<int>(500, 2);
    recorder.answers.push_back(1);
    ASSERT_EQ(0, Connected());
    EXPECT_EQ(0, Fetch());
    EXPECT_EQ(501u, CountEvents("start"));
    EXPECT_EQ(1002u, CountEvents("progress"));
}

TEST_F(FtpClientTest, ResumeOntoAPartialFile) {
    const Bytes whole = Pattern(3 * 5120 + 200);
    server.files["pack.7z"] = whole;
    // Of 15560 bytes, 7000 are present and 8560 remain: one full block, reported at 7000 + 5120 =
    // 12120, and a tail of 3440 without a progress event.
    disk.files["temp\\pack.7z"] = Bytes(whole.begin(), whole.begin() + 7000);
    ASSERT_EQ(0, Connected());
    EXPECT_EQ(0, Fetch(true));
    EXPECT_EQ(std::vector<std::string>{"REST 7000"}, server.commands);
    EXPECT_EQ(whole, *Local());
    const std::vector<std::string> expected = {
        "start temp\\pack.7z " + std::to_string(whole.size()) + " 7000",
        "progress 12120 5120", "check", "done temp\\pack.7z"};
    EXPECT_EQ(expected, recorder.events);
}

TEST_F(FtpClientTest, ResumeOntoAnEmptyOrMissingFileStartsAtZero) {
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists);
        Reset();
        server.files["pack.7z"] = Pattern(5120 + 1);
        if (exists) disk.files["temp\\pack.7z"] = Bytes();
        ASSERT_EQ(0, Connected());
        EXPECT_EQ(0, Fetch(true));
        // An existing but empty file gives nothing to resume, so no restart command may be sent.
        EXPECT_TRUE(server.commands.empty());
        EXPECT_EQ(server.files["pack.7z"], *Local());
        EXPECT_EQ("start temp\\pack.7z 5121 0", recorder.events.front());
    }
}

TEST_F(FtpClientTest, FailedRestartCommandLeavesTheFileAsItWas) {
    server.files["pack.7z"] = Pattern(9000);
    // The other seed makes each byte differ from the served one at the same offset, so even a
    // single overwritten byte would be noticed.
    const Bytes partial = Pattern(3000, 99);
    disk.files["temp\\pack.7z"] = partial;
    server.commandFails = true;
    ASSERT_EQ(0, Connected());
    EXPECT_EQ(FTP_ERR_RESUME, Fetch(true));
    EXPECT_EQ(partial, *Local());
    EXPECT_EQ(0, server.opens);
    EXPECT_EQ(disk.opened, disk.closed);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(FtpClientTest, LocalFileThatCannotBeCreated) {
    server.files["pack.7z"] = Pattern(10);
    disk.failCreate = true;
    ASSERT_EQ(0, Connected());
    EXPECT_EQ(FTP_ERR_LOCAL_FILE, Fetch(false));
    EXPECT_EQ(FTP_ERR_LOCAL_FILE, Fetch(true));
    // The local file comes first: if it cannot be had, the server is not asked for the remote one.
    EXPECT_EQ(0, server.opens);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(FtpClientTest, MissingRemoteFileKeepsTheLocalFile) {
    ASSERT_EQ(0, Connected());
    EXPECT_EQ(FTP_ERR_OPEN_REMOTE, Fetch(false));
    ASSERT_NE(nullptr, Local());
    // The local file was already created when the remote one turned out to be missing, and it
    // stays behind empty.
    EXPECT_TRUE(Local()->empty());
    const Bytes partial = Pattern(4000);
    disk.files["temp\\pack.7z"] = partial;
    EXPECT_EQ(FTP_ERR_OPEN_REMOTE, Fetch(true));
    EXPECT_EQ(partial, *Local());
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(disk.opened, disk.closed);
}

}  // namespace
