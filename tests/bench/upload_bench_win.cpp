// Uploads one crash file of the given size to the packet server on 127.0.0.1:<port> and prints
// the bytes per second achieved against the ceiling that the 30 ms pause after each 10 224-byte
// piece sets.  bench_upload <port> [bytes]

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "loader/core/loader_settings.h"
#include "loader/link/crash_upload.h"
#include "loader/link/packet.h"
#include "loader/link/ui_socket_win.h"

// Writes a patterned crash file into a folder of its own, logs in through CUISocket and times
// UploadCrashFiles alone, so that making the file, connecting and collecting stay out of the
// figure. The server address reaches the socket through the settings singleton, which is why it is
// filled in before the socket exists. The exit code is 0 when the upload reports success, 1 when
// connecting or sending fails and 2 on wrong usage.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_upload <port> [bytes]\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const size_t size = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 4u * 1024u * 1024u;
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string dir = std::string(temp) + "bench_upload_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    // The file below is created by its bare name, so the current directory has to be the new
    // folder by then.
    SetCurrentDirectoryA(dir.c_str());
    {
        std::vector<unsigned char> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 131u + 7u);
        HANDLE f = CreateFileA("bench.dmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(f, bytes.data(), static_cast<DWORD>(size), &written, nullptr);
        CloseHandle(f);
    }

    CLoaderSettings* settings = CLoaderSettings::Instance();
    settings->m_strPacketServerAddr = "127.0.0.1";
    settings->m_nServerPort = port;
    int rc = 1;
    {
        // The block ends the socket's life before WSACleanup.
        CUISocket socket;
        const int e = socket.ConnectAndLogin("ozavbl", "730918");
        if (e != 0) {
            std::fprintf(stderr, "connect failed: %d\n", e);
        } else {
            socket.CollectCrashFiles();
            LARGE_INTEGER freq, t0, t1;
            QueryPerformanceFrequency(&freq);
            QueryPerformanceCounter(&t0);
            const bool ok = socket.UploadCrashFiles();
            QueryPerformanceCounter(&t1);
            const double seconds = double(t1.QuadPart - t0.QuadPart) / double(freq.QuadPart);
            const double rate = double(size) / seconds;
            // With 10224 bytes and 30 ms this is 10224 / 0.03 = 340800 bytes/s, so the default
            // 4194304 bytes need at least about 12.3 s.
            const double ceiling = double(UPLOAD_DATA_MAX) / (UPLOAD_PAUSE_MS / 1000.0);
            std::printf("upload of %zu bytes: %s in %.3f s\n", size, ok ? "sent" : "FAILED", seconds);
            std::printf("achieved %.0f bytes/s; ceiling %.0f bytes/s (10224 bytes per 30 ms); "
                        "%.1f %% of the ceiling\n", rate, ceiling, 100.0 * rate / ceiling);
            rc = ok ? 0 : 1;
        }
    }
    DeleteFileA((dir + "\\bench.dmp").c_str());
    // A process's current directory cannot be removed, and RemoveDirectoryA takes an empty folder,
    // hence delete, leave, remove.
    SetCurrentDirectoryA(temp);
    RemoveDirectoryA(dir.c_str());
    WSACleanup();
    return rc;
}
