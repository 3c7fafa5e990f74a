#pragma once
// What the link's Windows tests share: a receiving window that handles the link's messages the
// way the controller's login handling does, a message pump with a deadline, temporary folders
// and files, and the packet server peer's port, script and record.

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "loader/link/ui_socket_win.h"
#include "win/window_win.h"

namespace linktest {

struct StatusRecord {
    UINT message;
    int32_t code;
    int32_t value;
    std::string text;
};

struct HandedPacket {
    int32_t length;
    int32_t type;
    int32_t result;
};

// Stands in for the launcher's main window and controller: records every status record and
// packet; on an accepted login sends the machine report when it is due, collects and uploads
// the crash files and sends the version report; on the version reply ends the link's loop; on
// a failed receive closes the socket.
class ReceivingWindow : public win::Window {
public:
    explicit ReceivingWindow(CUISocket& socket) : m_socket(socket) {}
    bool Create();

    std::vector<StatusRecord> statuses;
    std::vector<HandedPacket> packets;
    std::vector<int32_t> netErrors;
    int logins = 0;            // accepted logins handled
    int reportsSent = 0;
    int reportFailures = 0;
    int uploadsDone = 0;
    int uploadFailures = 0;
    int versionReports = 0;
    int versionFailures = 0;
    int versionReplies = 0;
    std::vector<std::vector<std::string>> uploadLists;  // m_uploadFiles at each upload
    // Runs first on each packet; when it returns true the packet is not handled further.
    std::function<bool()> beforePacket;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CUISocket& m_socket;
};

// Dispatches this thread's messages until `done` holds or the time is up; true when it held.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

// A fresh folder under the temporary folder, removed with its files by RemoveTree.
std::string MakeTempDir(const char* prefix);
void RemoveTree(const std::string& dir);
// A file of `size` bytes with contents that depend on `seed`.
std::vector<unsigned char> WriteTestFile(const std::string& path, size_t size, unsigned seed);
bool FileExists(const std::string& path);
uint32_t Crc32(const std::vector<unsigned char>& data);

// Settings that point the link at 127.0.0.1:port, with short status texts:
// "BPD:", "PDS", "PDF", "s", "BCS", "CSF", "s", "CSS".
void PrepareSettings(const std::string& exeDir, int port);

// One line of the peer's record: every value as text (strings unescaped to their bytes).
using Record = std::map<std::string, std::string>;
std::vector<Record> ParseRecords(const std::string& jsonLines);

// The packet server peer that the test script started (LINK_PEER_PORT, LINK_PEER_SCRIPT,
// LINK_PEER_RECORD in the environment).
class Peer {
public:
    static bool Available();
    static int Port();
    // Replaces the script; later connections follow it. The tag marks their records.
    static void WriteScript(const std::string& json);
    static std::vector<Record> Records(const std::string& tag);
    // Records of the tag once `done` holds for them, or what there is after the time is up.
    static std::vector<Record> WaitRecords(const std::string& tag,
                                           const std::function<bool(const std::vector<Record>&)>& done,
                                           DWORD timeoutMs);
};

// The packet records of one tag, optionally of one connection and type.
std::vector<Record> Packets(const std::vector<Record>& records, int type, int conn = 0);

std::string Hex(const std::string& bytes);

}  // namespace linktest
