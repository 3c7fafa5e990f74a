// The self-updater's download-to-start time with and without the operator's key, in one Wine
// session, taking turns: from the moment the archive appears in the installation's temp folder
// (the download has begun) until the next program has noted that it ran, which covers the
// download, the signature's fetch and check (with the key), the unpacking and the start.
//   bench_tovrin_update <rounds> <folder with key> <folder without> <archive> <port> <user>
// Each folder holds tovrin.exe, 7z.exe, the next program as Loader.exe and its UpdateConfig.ini;
// the FTP server is on 127.0.0.1, and the password comes from the environment variable
// BENCH_FTP_PASSWORD.
// Then, for the figure's make-up, the check alone in this process (the same code as the updater's
// on the archive and signature file given, key from the keyed folder's settings):
//   ... <archive file> <signature file>
// Prints one line per run and the medians with their ratio.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tovrin/package_signature_win.h"
#include "tovrin/tovrin_update.h"

namespace {

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(freq.QuadPart);
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Seconds from the download's start to the next program's note; negative when the run failed.
double Run(const std::string& folder, const std::string& archive, const std::string& commandLine,
           DWORD& exitCode) {
    const std::string note = folder + "\\next-ran.txt";
    const std::string fetched = folder + "\\temp\\" + archive;
    DeleteFileA(note.c_str());
    DeleteFileA(fetched.c_str());
    DeleteFileA((folder + "\\payload.bin").c_str());
    const std::string exe = folder + "\\tovrin.exe";
    std::string line = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process))
        return -1;
    double seconds = -1;
    LARGE_INTEGER begun = {}, now = {};
    bool downloading = false;
    DWORD endedAt = 0;
    const DWORD deadline = GetTickCount() + 300000;
    while (GetTickCount() < deadline) {
        if (!downloading && Exists(fetched)) {
            QueryPerformanceCounter(&begun);
            downloading = true;
        }
        if (downloading && Exists(note)) {
            QueryPerformanceCounter(&now);
            seconds = Seconds(begun, now);
            break;
        }
        // Once the updater has ended, the next program has a while to leave its note.
        if (!endedAt && WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
            endedAt = GetTickCount();
        if (endedAt && GetTickCount() - endedAt > 10000) break;
        Sleep(0);
    }
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 99);
    exitCode = 99;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return downloading ? seconds : -1;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::fprintf(stderr, "usage: bench_tovrin_update rounds keyed-folder plain-folder archive "
                             "port user archive-file signature-file\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const std::string keyed = argv[2], plain = argv[3], archive = argv[4];
    const char* password = std::getenv("BENCH_FTP_PASSWORD");
    const std::string line = "2.0.0:" + archive + ":127.0.0.1:" + argv[6] + ":" +
                             (password ? password : "") + ":" + argv[5];
    std::vector<double> withKey, without, ratios;
    for (int i = 0; i < rounds; ++i) {
        double t[2] = {};
        for (int k = 0; k < 2; ++k) {
            // Turns at going first.
            const bool isKeyed = (k == 0) == (i % 2 == 0);
            DWORD code = 0;
            const double s = Run(isKeyed ? keyed : plain, archive, line, code);
            if (s < 0 || code != 0) {
                std::printf("round %d: the update %s failed (exit code %lu)\n", i + 1,
                            isKeyed ? "with the key" : "without a key",
                            static_cast<unsigned long>(code));
                return 1;
            }
            t[isKeyed ? 0 : 1] = s;
        }
        withKey.push_back(t[0]);
        without.push_back(t[1]);
        ratios.push_back(t[0] / t[1]);
        std::printf("round %d: with the key %.3f s, without %.3f s, ratio %.3f\n", i + 1, t[0],
                    t[1], t[0] / t[1]);
        std::fflush(stdout);
    }
    std::printf("median with the key %.3f s, without %.3f s; median of the rounds' ratios %.3f\n",
                Median(withKey), Median(without), Median(ratios));

    MinisignPublicKey key;
    if (ReadUpdateKeySetting(ReadUpdatePublicKeyText(keyed + "\\UpdateConfig.ini"), key) !=
        UpdateKeySetting::Key) {
        std::printf("the keyed folder's settings hold no key\n");
        return 1;
    }
    std::string signature;
    HANDLE file = CreateFileA(argv[8], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    char buffer[4096];
    DWORD n = 0;
    while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof(buffer), &n, nullptr) && n)
        signature.append(buffer, n);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    std::vector<double> checks;
    for (int i = 0; i < rounds; ++i) {
        LARGE_INTEGER t0, t1;
        win::Handle held;
        QueryPerformanceCounter(&t0);
        const SignatureCheck result = CheckArchiveFile(argv[7], archive, signature, key, held);
        QueryPerformanceCounter(&t1);
        if (result != SignatureCheck::Good) {
            std::printf("the check alone refused the archive (%d)\n", static_cast<int>(result));
            return 1;
        }
        checks.push_back(Seconds(t0, t1));
    }
    std::printf("the check alone (read and hash the archive, both signatures): median %.3f s, "
                "%.1f %% of the median without a key\n",
                Median(checks), 100.0 * Median(checks) / Median(without));
    return 0;
}
