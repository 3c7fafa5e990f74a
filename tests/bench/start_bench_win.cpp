// Start time of the launcher against the smallest dialog program, in one Wine session, taking
// turns: from just before CreateProcess until the program's window is shown with its controls
// placed (for Loader.exe: the main window and the background window visible on one rectangle and
// the start button where the skin puts it), then the working set of the process at that moment.
//   bench_start.exe <rounds> <Loader.exe> <its folder> <start x> <start y> <mini_dialog.exe>
// A first start (Run=first) and a later start (Run=nofirst) are timed as two series, each against
// the smallest program. Prints one line per start and the medians of each series.

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Search {
    DWORD pid;
    int button;  // control id whose placement tells that the window is ready
    HWND found = nullptr;
};

BOOL CALLBACK FindProc(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<Search*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == s->pid && IsWindowVisible(w) && GetDlgItem(w, s->button)) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

// The control's top-left corner in its window's client area.
POINT Place(HWND window, int id) {
    RECT r = {};
    GetWindowRect(GetDlgItem(window, id), &r);
    POINT p = {r.left, r.top};
    ScreenToClient(window, &p);
    return p;
}

struct Start {
    double ms = -1;
    double workingSetMiB = 0;
};

Start Measure(const std::string& exe, const std::string& folder, int button, POINT place,
              bool layered) {
    Start result;
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    std::string line = "\"" + exe + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    QueryPerformanceCounter(&t0);
    if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &si, &pi))
        return result;
    for (int i = 0; i < 60000; ++i) {
        Search s{pi.dwProcessId, button};
        EnumWindows(&FindProc, reinterpret_cast<LPARAM>(&s));
        if (s.found) {
            const POINT p = Place(s.found, button);
            bool ready = p.x == place.x && p.y == place.y;
            if (ready && layered) {
                HWND background = GetWindow(s.found, GW_OWNER);
                RECT b = {}, m = {};
                GetWindowRect(background, &b);
                GetWindowRect(s.found, &m);
                ready = background && IsWindowVisible(background) && EqualRect(&b, &m);
            }
            if (ready) {
                QueryPerformanceCounter(&t1);
                result.ms = 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) /
                            static_cast<double>(freq.QuadPart);
                PROCESS_MEMORY_COUNTERS pmc = {};
                pmc.cb = sizeof(pmc);
                if (GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof(pmc)))
                    result.workingSetMiB = static_cast<double>(pmc.WorkingSetSize) / (1024.0 * 1024.0);
                break;
            }
        }
        if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return result;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Series {
    std::vector<double> loaderMs, miniMs, loaderMiB, miniMiB;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: bench_start rounds Loader.exe folder x y mini_dialog.exe\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const std::string loader = argv[2], folder = argv[3], mini = argv[6];
    const std::string ini = folder + "\\UpdateConfig.ini";
    const POINT startPlace = {std::atoi(argv[4]), std::atoi(argv[5])};
    // A first start (Run=first: the DirectDraw check and the machine report) and a later one.
    // The launcher is ended before it could rewrite Run, so each round sets it again.
    const char* const kinds[2] = {"first", "nofirst"};
    const char* const labels[2] = {"first start", "later start"};
    Series series[2];
    for (int kind = 0; kind < 2; ++kind) {
        for (int i = 0; i < rounds; ++i) {
            // Turns at going first.
            for (int k = 0; k < 2; ++k) {
                const bool isLoader = (k == 0) == (i % 2 == 0);
                if (isLoader) WritePrivateProfileStringA("BasicConfig", "Run", kinds[kind], ini.c_str());
                const Start s = isLoader ? Measure(loader, folder, 1022, startPlace, true)
                                         : Measure(mini, "", 1002, POINT{20, 60}, false);
                if (s.ms < 0) {
                    std::printf("%s, round %d: %s did not show its window\n", labels[kind], i + 1,
                                isLoader ? "Loader.exe" : "mini_dialog.exe");
                    return 1;
                }
                std::printf("%s, round %d: %-15s %8.1f ms  working set %.1f MiB\n", labels[kind],
                            i + 1, isLoader ? "Loader.exe" : "mini_dialog.exe", s.ms,
                            s.workingSetMiB);
                Series& out = series[kind];
                (isLoader ? out.loaderMs : out.miniMs).push_back(s.ms);
                (isLoader ? out.loaderMiB : out.miniMiB).push_back(s.workingSetMiB);
            }
        }
    }
    for (int kind = 0; kind < 2; ++kind) {
        const Series& s = series[kind];
        std::printf("median, %s (Run=%s): Loader.exe %.1f ms (working set %.1f MiB), "
                    "mini_dialog.exe %.1f ms (working set %.1f MiB), ratio %.2f\n",
                    labels[kind], kinds[kind], Median(s.loaderMs), Median(s.loaderMiB),
                    Median(s.miniMs), Median(s.miniMiB), Median(s.loaderMs) / Median(s.miniMs));
    }
    return 0;
}
