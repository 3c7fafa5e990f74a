// Times one download by FTP_Client: login and transfer, without the program's start.
//   bench_ftp_client <port> <user> <password> <remote file> <local file>
// Prints "seconds=<s> bytes=<n> result=<code>". The password is read from the environment
// variable BENCH_FTP_PASSWORD when the argument is "-".

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tovrin/ftp_client.h"

namespace {

class Quiet : public Ferrix_FTP_Client::FTP_CallBack {
public:
    void OnDownloadStart(const char*, std::uint64_t, std::uint64_t) override {}
    void OnDownloadProgress(const char*, std::uint64_t received, std::uint64_t) override {
        bytes = received;
    }
    void OnDownloadDone(const char*) override {}
    int CheckDownload(const char*) override { return 1; }
    std::uint64_t bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: bench_ftp_client <port> <user> <password|-> <remote> <local>\n");
        return 2;
    }
    std::string password = argv[3];
    if (password == "-") {
        const char* env = std::getenv("BENCH_FTP_PASSWORD");
        password = env ? env : "";
    }
    Quiet callBack;
    LARGE_INTEGER frequency, begin, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    int result = 0;
    {
        Ferrix_FTP_Client::FTP_Client client(&callBack);
        result = client.Connect("127.0.0.1", argv[2], password,
                                static_cast<std::uint16_t>(std::atoi(argv[1])));
        if (result == 0) result = client.Download(argv[4], argv[5], false);
    }
    QueryPerformanceCounter(&end);
    const double seconds =
        static_cast<double>(end.QuadPart - begin.QuadPart) / static_cast<double>(frequency.QuadPart);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    std::uint64_t size = 0;
    if (GetFileAttributesExA(argv[5], GetFileExInfoStandard, &data))
        size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    std::printf("seconds=%.4f bytes=%llu result=%d\n", seconds,
                static_cast<unsigned long long>(size), result);
    return result == 0 ? 0 : 1;
}
