// Times one download by FTP_Client: login and transfer, without the program's start.
//   bench_ftp_client <port> <user> <password> <remote file> <local file>
// Prints "seconds=<s> connect=<s> open=<s> transfer=<s> finish=<s> bytes=<n> result=<code>":
// the whole, then its phases: login; up to the start of the transfer (size query, opening of
// both files); the transfer with the closing of both files; the closing of the connection.
// The password is read from the environment variable BENCH_FTP_PASSWORD when the argument is "-".

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tovrin/ftp_client.h"

namespace {

LONGLONG Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

class Quiet : public Ferrix_FTP_Client::FTP_CallBack {
public:
    void OnDownloadStart(const char*, std::uint64_t, std::uint64_t) override { started = Now(); }
    void OnDownloadProgress(const char*, std::uint64_t, std::uint64_t) override {}
    void OnDownloadDone(const char*) override {}
    int CheckDownload(const char*) override {
        checked = Now();
        return 1;
    }
    LONGLONG started = 0;
    LONGLONG checked = 0;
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
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const LONGLONG begin = Now();
    LONGLONG connected = begin;
    int result = 0;
    {
        Ferrix_FTP_Client::FTP_Client client(&callBack);
        result = client.Connect("127.0.0.1", argv[2], password,
                                static_cast<std::uint16_t>(std::atoi(argv[1])));
        connected = Now();
        callBack.started = callBack.checked = connected;
        if (result == 0) result = client.Download(argv[4], argv[5], false);
    }
    const LONGLONG end = Now();
    auto seconds = [&](LONGLONG from, LONGLONG to) {
        return static_cast<double>(to - from) / static_cast<double>(frequency.QuadPart);
    };
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    std::uint64_t size = 0;
    if (GetFileAttributesExA(argv[5], GetFileExInfoStandard, &data))
        size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    std::printf("seconds=%.4f connect=%.4f open=%.4f transfer=%.4f finish=%.4f bytes=%llu "
                "result=%d\n",
                seconds(begin, end), seconds(begin, connected), seconds(connected, callBack.started),
                seconds(callBack.started, callBack.checked), seconds(callBack.checked, end),
                static_cast<unsigned long long>(size), result);
    return result == 0 ? 0 : 1;
}
