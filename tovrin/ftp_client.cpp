/*
 * Runs an FTP download from a connected session into a local file and turns each way it can end
 * into a numbered result. Connect has to succeed before Download, which repeats Transfer for as
 * long as the owner's check asks for a fresh copy. Transfer opens the local file, then the remote
 * one, and pumps blocks through the single buffer the client owns. Stop requests arrive through an
 * atomic flag that is looked at between blocks.
 */
#include "tovrin/ftp_client.h"

#include <cstdlib>
#include <utility>

namespace Ferrix_FTP_Client {

namespace {
constexpr std::uint32_t kBufferSize = 5120;
}

FTP_Client::FTP_Client(FTP_CallBack* callBack, std::unique_ptr<FtpSession> session,
                       std::unique_ptr<LocalFiles> files)
    : m_pSession(std::move(session)),
      m_pCallBack(callBack),
      m_nBufferSize(kBufferSize),
      m_pBuffer(static_cast<unsigned char*>(std::malloc(kBufferSize))),
      m_pFiles(std::move(files)) {}

FTP_Client::~FTP_Client() {
    // The connection came from the session, so it goes first. Left to the members' own
    // destruction, which runs against declaration order, the session would go before it.
    if (m_pConnection) {
        m_pConnection->Close();
        m_pConnection.reset();
    }
    if (m_pSession) {
        m_pSession->Close();
        m_pSession.reset();
    }
    std::free(m_pBuffer);
}

int FTP_Client::Connect(const std::string& server, const std::string& user,
                        const std::string& password, std::uint16_t port) {
    // While a connection is held, a further call succeeds at once and its arguments are not used.
    if (m_pConnection) return 0;
    if (!m_pSession) return FTP_ERR_CONNECT;
    m_pConnection = m_pSession->GetFtpConnection(server, user, password, port);
    return m_pConnection ? 0 : FTP_ERR_CONNECT;
}

int FTP_Client::Download(const std::string& remotePath, const std::string& localPath,
                         bool resume) {
    if (!m_pConnection) return FTP_ERR_NOT_CONNECTED;
    // An owner that keeps asking for the file again gets a new transfer each time; a loop keeps
    // that from growing the stack.
    int result = 0;
    while (Transfer(remotePath, localPath, resume, result) == Verdict::Again) {
    }
    return result;
}

// One attempt. Every Done sets result; Again leaves it alone, since the next round decides it.
FTP_Client::Verdict FTP_Client::Transfer(const std::string& remotePath,
                                         const std::string& localPath, bool resume, int& result) {
    const char* path = localPath.c_str();
    std::uint64_t resumed = 0;
    std::unique_ptr<LocalFile> local;
    if (resume) {
        local = m_pFiles->OpenExisting(localPath);
        if (local) {
            resumed = local->Size();
            if (resumed > 0) {
                if (!local->SeekToEnd()) {
                    local->Close();
                    result = FTP_ERR_LOCAL_FILE;
                    return Verdict::Done;
                }
                // The offset must be announced before OpenFile starts the retrieval. An existing
                // but empty file skips this and is filled from the start.
                if (!m_pConnection->Command("REST " + std::to_string(resumed))) {
                    local->Close();
                    result = FTP_ERR_RESUME;
                    return Verdict::Done;
                }
            }
        } else {
            local = m_pFiles->Create(localPath);
        }
    } else {
        local = m_pFiles->Create(localPath);
    }
    if (!local) {
        result = FTP_ERR_LOCAL_FILE;
        return Verdict::Done;
    }

    std::unique_ptr<FtpRemoteFile> remote = m_pConnection->OpenFile(remotePath);
    if (!remote) {
        local->Close();
        result = FTP_ERR_OPEN_REMOTE;
        return Verdict::Done;
    }
    const std::uint64_t total = remote->GetSize();
    m_pCallBack->OnDownloadStart(path, total, resumed);

    auto closeBoth = [&] {
        local->Close();
        remote->Close();
    };

    // Counts from the start of the file, not of this transfer, so it can be compared with total:
    // with 4000 bytes resumed of 10000, another 6000 must arrive.
    std::uint64_t received = resumed;
    m_bStopRequest = 0;
    m_bStopped = 0;
    while (m_bStopRequest == 0) {
        std::uint32_t n = 0;
        if (!remote->Read(m_pBuffer, m_nBufferSize, n)) {
            closeBoth();
            result = FTP_ERR_INCOMPLETE;
            return Verdict::Done;
        }
        if (n == 0) break;
        std::uint32_t written = 0;
        if (!local->Write(m_pBuffer, n, written) || written < n) {
            closeBoth();
            m_pFiles->Delete(localPath);
            result = FTP_ERR_WRITE;
            return Verdict::Done;
        }
        received += n;
        // Read fills the buffer unless the file ends, so a short block is the last. 12000 bytes
        // come as 5120, 5120 and 1760, with progress reported at 5120 and 10240; 10240 bytes need
        // a third read that returns 0.
        if (n < m_nBufferSize) break;
        m_pCallBack->OnDownloadProgress(path, received, n);
    }
    // The file may hold blocks back: they are written out however the transfer ended. A stopped
    // or short transfer keeps its file with what could be written, under its own code; only a
    // whole one whose last blocks cannot be written is a failed write.
    const bool written = local->Flush();
    // Closed before the check and any Delete, because Windows refuses to delete a file still open
    // without sharing.
    closeBoth();
    if (m_bStopRequest != 0) {
        m_bStopped = 1;
        result = FTP_ERR_STOPPED;
        return Verdict::Done;
    }
    if (received != total) {
        result = FTP_ERR_INCOMPLETE;
        return Verdict::Done;
    }
    if (!written) {
        m_pFiles->Delete(localPath);
        result = FTP_ERR_WRITE;
        return Verdict::Done;
    }
    switch (m_pCallBack->CheckDownload(path)) {
    case 0:
        result = m_pFiles->Delete(localPath) ? FTP_ERR_CHECK_DELETED : FTP_ERR_CHECK_FAILED;
        return Verdict::Done;
    case 1:
        m_pCallBack->OnDownloadDone(path);
        result = 0;
        return Verdict::Done;
    case 2:
        // The rejected file must be gone before another round: with resume set, the next Transfer
        // would otherwise continue from its end.
        if (!m_pFiles->Delete(localPath)) {
            result = FTP_ERR_CHECK_FAILED;
            return Verdict::Done;
        }
        return Verdict::Again;
    default:
        result = FTP_ERR_INCOMPLETE;
        return Verdict::Done;
    }
}

}  // namespace Ferrix_FTP_Client
