// The cost of the background window's shape: one ExtCreateRegion call given one rectangle per run
// of the mask, one call given the runs with equal consecutive rows merged into bands, and the
// launcher's way (the bands, built in small groups joined pairwise). The regions are checked to
// be the same shape. Prints one line per mask.
//   bench_region.exe [rounds, default 3]

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "loader/ui/mask_region.h"
#include "loader/ui/mask_region_win.h"

namespace {

double Now() {
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

HRGN Build(const std::vector<MaskRect>& rects, int w, int h) {
    std::vector<BYTE> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
    rgn->rdh.dwSize = sizeof(RGNDATAHEADER);
    rgn->rdh.iType = RDH_RECTANGLES;
    rgn->rdh.nCount = static_cast<DWORD>(rects.size());
    rgn->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    rgn->rdh.rcBound = {0, 0, w, h};
    auto* out = reinterpret_cast<RECT*>(rgn->Buffer);
    for (size_t i = 0; i < rects.size(); ++i)
        out[i] = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
    return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), rgn);
}

// Best of `rounds` (milliseconds); the last region is kept in `region`.
double Best(int rounds, const std::function<HRGN()>& build, HRGN& region) {
    double best = -1;
    for (int i = 0; i < rounds; ++i) {
        if (region) DeleteObject(region);
        const double t0 = Now();
        region = build();
        const double t = Now() - t0;
        if (best < 0 || t < best) best = t;
    }
    return best;
}

struct Mask {
    const char* name;
    int w, h;
    std::function<bool(int, int)> shape;  // true: part of the window
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const Mask masks[] = {
        // Every row the same: vertical stripes one pixel wide.
        {"stripes 160x80", 160, 80, [](int x, int) { return x % 2 == 1; }},
        {"stripes 400x200", 400, 200, [](int x, int) { return x % 2 == 1; }},
        // Every row unlike the one above: a checkerboard, which no merging helps.
        {"checkerboard 160x80", 160, 80, [](int x, int y) { return (x + y) % 2 == 1; }},
        {"checkerboard 400x200", 400, 200, [](int x, int y) { return (x + y) % 2 == 1; }},
        // A skin's usual shape: a rounded rectangle with a round hole.
        {"rounded 600x380", 600, 380, [](int x, int y) {
             const int r = 40;
             const int cx = x < r ? r : x >= 600 - r ? 599 - r : x;
             const int cy = y < r ? r : y >= 380 - r ? 379 - r : y;
             const bool inside = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
             const bool hole = (x - 450) * (x - 450) + (y - 190) * (y - 190) < 60 * 60;
             return inside && !hole;
         }},
    };
    std::printf("%-22s %7s %7s %9s %12s %12s %12s\n", "mask", "runs", "bands", "merge ms",
                "runs ms", "bands ms", "launcher ms");
    for (const Mask& m : masks) {
        std::vector<uint32_t> pixels(static_cast<size_t>(m.w) * static_cast<size_t>(m.h));
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x)
                pixels[static_cast<size_t>(y) * m.w + x] = m.shape(x, y) ? 1u : 0u;
        pixels[0] = 0;  // the key is the top-left pixel's colour
        const std::vector<MaskRect> runs = ScanMaskRuns(m.w, m.h, pixels);
        std::vector<MaskRect> bands;
        const double m0 = Now();
        bands = MergeRowBands(runs);
        const double merge = Now() - m0;
        HRGN byRuns = nullptr, byBands = nullptr, launcher = nullptr;
        // One round of the slow ways is enough once they take seconds.
        const int slowRounds = runs.size() > 20000 ? 1 : rounds;
        const double tr = Best(slowRounds, [&] { return Build(runs, m.w, m.h); }, byRuns);
        const double tb = Best(bands.size() > 20000 ? 1 : rounds,
                               [&] { return Build(bands, m.w, m.h); }, byBands);
        const double tl = Best(rounds, [&] { return CreateMaskRegion(bands); }, launcher);
        const bool same = byRuns && byBands && launcher && EqualRgn(byRuns, byBands) &&
                          EqualRgn(byRuns, launcher);
        std::printf("%-22s %7zu %7zu %9.2f %12.2f %12.2f %12.2f%s\n", m.name, runs.size(),
                    bands.size(), merge, tr, tb, tl, same ? "" : "  REGIONS DIFFER");
        for (HRGN r : {byRuns, byBands, launcher})
            if (r) DeleteObject(r);
        if (!same) return 1;
    }
    return 0;
}
