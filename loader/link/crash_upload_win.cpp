/*
 * Finds crash files in the current folder and sends them over the socket, and also sends the two
 * version texts. CollectCrashFiles fills m_uploadFiles, so it must run before UploadCrashFiles,
 * which walks that list and sends a begin packet, data packets and an end packet for a file it can
 * open. A file is deleted after its end packet was sent; a failed send ends the whole upload with
 * false.
 */
#include <memory>
#include <vector>

#include "loader/core/loader_settings.h"
#include "loader/link/crash_upload.h"
#include "loader/link/machine_report_win.h"
#include "loader/link/packet.h"
#include "loader/link/ui_socket_win.h"

namespace {

// Names in the current folder that a search for `pattern` returns and that really carry `ext`.
std::vector<std::string> FindCrashFiles(const char* pattern, const char* ext) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        // The pattern alone is too wide, so the name itself is tested. A folder with a fitting
        // name stays in the list and drops out when CreateFileA cannot open it.
        if (HasCrashExtension(data.cFileName, ext)) names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : m_h(h) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool IsOpen() const { return m_h != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_h; }
    void Close() {
        // The handle is reset below, so the destructor does nothing after an explicit Close.
        if (m_h != INVALID_HANDLE_VALUE) CloseHandle(m_h);
        m_h = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_h;
};

}  // namespace

void CUISocket::CollectCrashFiles() {
    const auto dumps = FindCrashFiles("*.dmp", ".dmp");
    const auto logs = dumps.empty() ? std::vector<std::string>() : FindCrashFiles("*.log", ".log");
    const auto log1s = FindCrashFiles("*.log1", ".log1");
    const auto list = OrderCrashFiles(dumps, logs, log1s);
    m_uploadFiles.insert(m_uploadFiles.end(), list.begin(), list.end());
}

bool CUISocket::UploadCrashFiles() {
    std::vector<unsigned char> data(UPLOAD_DATA_BUFFER);
    // Also fills MachineId() if it is still empty and an adapter has address bytes.
    const std::vector<std::string> adapters = GetNetworkEntries(MachineId());
    Binary_Stream stream(UPLOAD_CAPACITY);
    const SendFn send = [this](const unsigned char* bytes, int32_t length) {
        return Send(bytes, length);
    };

    for (const std::string& name : m_uploadFiles) {
        FileHandle file(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsOpen()) continue;  // gone, locked or a folder

        stream.Reset();
        BeginPacket(stream, PKT_FILE_UPLOAD, UPLOAD_BEGIN);
        stream.WriteString(UploadAdapterList(adapters, name)).WriteString(name);
        FinishPacket(stream, PKT_FILE_UPLOAD);
        // The file stays on disk on this path, and the FileHandle destructor closes it.
        if (SendPacket(stream, send) != 0) return false;

        DWORD n = 0;
        // Reads straight in behind the room for the header, so header and data go out in one send
        // without a copy.
        BOOL ok = ReadFile(file.Get(), data.data() + UPLOAD_HEADER_SIZE, UPLOAD_DATA_MAX, &n, nullptr);
        // A successful read of 0 bytes marks the end of the file; an empty file therefore gets a
        // begin and an end packet with no data between them.
        while (ok && n > 0) {
            const int32_t length = UPLOAD_HEADER_SIZE + static_cast<int32_t>(n);
            StoreUploadHeader(data.data(), length, UPLOAD_DATA);
            if (send(data.data(), length) != 0) return false;
            ok = ReadFile(file.Get(), data.data() + UPLOAD_HEADER_SIZE, UPLOAD_DATA_MAX, &n, nullptr);
            Sleep(UPLOAD_PAUSE_MS);
        }

        stream.Reset();
        BeginPacket(stream, PKT_FILE_UPLOAD, UPLOAD_END);
        FinishPacket(stream, PKT_FILE_UPLOAD);
        if (SendPacket(stream, send) != 0) return false;

        // The handle was opened without delete sharing, so DeleteFileA would fail while it is
        // still open.
        file.Close();
        DeleteFileA(name.c_str());
    }
    return true;
}

bool CUISocket::SendVersionReport() {
    const CLoaderSettings* settings = CLoaderSettings::Instance();
    return BuildAndSendPacket(
               PKT_VERSION, VERSION_REPORT_CAPACITY,
               [&](Binary_Stream& s) {
                   s.WriteString(settings->m_strFileVersion)
                       .WriteString(settings->m_strUpdateExeVersion);
               },
               [this](const unsigned char* bytes, int32_t length) { return Send(bytes, length); }) ==
           0;
}
