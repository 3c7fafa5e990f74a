// The mask scan: maximal runs of non-key pixels, row by row, as one-pixel-high rectangles.
#include "loader/ui/mask_region.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

// Rectangles read as numbers in failure messages.
void PrintTo(const MaskRect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

// A mask drawn as text: '.' is the key colour of the top-left pixel, any other letter a colour.
std::vector<uint32_t> Pixels(const std::vector<std::string>& rows) {
    std::vector<uint32_t> p;
    for (const std::string& r : rows)
        for (char c : r) p.push_back(c == '.' ? 0x00FF00FFu : static_cast<uint32_t>(c));
    return p;
}

struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<MaskRect> want;
};

TEST(MaskRegion, RunsRowByRow) {
    const std::vector<Case> cases = {
        {"all key colour gives nothing", {"....", "...."}, {}},
        {"a row ending in a run reaches the width", {"..ab"}, {{2, 0, 4, 1}}},
        {"one-pixel run", {"...", ".a.", "..."}, {{1, 1, 2, 2}}},
        {"two runs in a row, left to right", {".aa..b"}, {{1, 0, 3, 1}, {5, 0, 6, 1}}},
        {"different non-key colours make one run", {".abc."}, {{1, 0, 4, 1}}},
        {"rows top to bottom, empty rows skipped",
         {".a..", "....", "aaaa"},
         {{1, 0, 2, 1}, {0, 2, 4, 3}}},
    };
    for (const Case& c : cases) {
        const int32_t w = static_cast<int32_t>(c.rows[0].size());
        const int32_t h = static_cast<int32_t>(c.rows.size());
        EXPECT_EQ(ScanMaskRuns(w, h, Pixels(c.rows)), c.want) << c.name;
    }
}

TEST(MaskRegion, KeyIsTheTopLeftPixelWhateverItsColour) {
    // The top-left pixel is 'a' here: the key is 'a' and the dots are the shape.
    std::vector<uint32_t> p = Pixels({"a..a"});
    EXPECT_EQ(ScanMaskRuns(4, 1, p), (std::vector<MaskRect>{{1, 0, 3, 1}}));
    // Colours are compared whole: one bit off is another colour.
    p = {0x10203040u, 0x10203041u};
    EXPECT_EQ(ScanMaskRuns(2, 1, p), (std::vector<MaskRect>{{1, 0, 2, 1}}));
}

TEST(MaskRegion, NoSizeOrTooFewPixelsGivesNothing) {
    EXPECT_TRUE(ScanMaskRuns(0, 0, {}).empty());
    EXPECT_TRUE(ScanMaskRuns(2, 2, {1, 2, 3}).empty());
    EXPECT_TRUE(ScanMaskRuns(-1, 2, {1, 2}).empty());
}

// The pixels a list of rectangles covers, as rows of '#', with overlaps as '2'.
std::vector<std::string> Cover(const std::vector<MaskRect>& rects, int w, int h) {
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (const MaskRect& r : rects)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                char& c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
                c = c == '.' ? '#' : '2';
            }
    return rows;
}

// A region's rectangle list must be banded: rectangles of one band share top and bottom, lie left
// to right without touching, and bands follow top to bottom without overlapping.
bool Banded(const std::vector<MaskRect>& rects) {
    for (size_t i = 1; i < rects.size(); ++i) {
        const MaskRect& a = rects[i - 1];
        const MaskRect& b = rects[i];
        const bool sameBand = a.top == b.top && a.bottom == b.bottom && a.right < b.left;
        const bool nextBand = a.bottom <= b.top;
        if (!sameBand && !nextBand) return false;
    }
    return true;
}

TEST(MaskRegion, IdenticalConsecutiveRowsBecomeOneBand) {
    const std::vector<Case> cases = {
        {"nothing", {"...", "..."}, {}},
        {"one block", {".aa.", ".aa.", ".aa."}, {{1, 0, 3, 3}}},
        {"two runs per row, three rows", {".a.a", ".a.a", ".a.a"}, {{1, 0, 2, 3}, {3, 0, 4, 3}}},
        {"a changed row starts a new band", {".a..", ".a..", ".aa.", ".a.."},
         {{1, 0, 2, 2}, {1, 2, 3, 3}, {1, 3, 2, 4}}},
        {"an empty row between equal rows keeps them apart", {".a", "..", ".a"},
         {{1, 0, 2, 1}, {1, 2, 2, 3}}},
        {"same count, other places", {".a.a", "a.a.", "a.a."},
         {{1, 0, 2, 1}, {3, 0, 4, 1}, {0, 1, 1, 3}, {2, 1, 3, 3}}},
        {"fewer runs than the row above", {".a.a", ".a..", ".a.."},
         {{1, 0, 2, 1}, {3, 0, 4, 1}, {1, 1, 2, 3}}},
    };
    for (const Case& c : cases) {
        const int32_t w = static_cast<int32_t>(c.rows[0].size());
        const int32_t h = static_cast<int32_t>(c.rows.size());
        EXPECT_EQ(MergeRowBands(ScanMaskRuns(w, h, Pixels(c.rows))), c.want) << c.name;
    }
}

TEST(MaskRegion, BandsCoverExactlyTheRunsPixels) {
    std::mt19937 random(20);
    for (int round = 0; round < 300; ++round) {
        const int w = 1 + static_cast<int>(random() % 24), h = 1 + static_cast<int>(random() % 24);
        // Rows drawn from a few patterns, so that equal neighbours are common.
        std::vector<std::string> patterns(1 + random() % 4);
        for (std::string& p : patterns)
            for (int x = 0; x < w; ++x) p += random() % 3 ? 'a' : '.';
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) rows.push_back(patterns[random() % patterns.size()]);
        rows[0][0] = '.';  // the key
        const std::vector<MaskRect> runs = ScanMaskRuns(w, h, Pixels(rows));
        const std::vector<MaskRect> bands = MergeRowBands(runs);
        SCOPED_TRACE(round);
        EXPECT_EQ(Cover(bands, w, h), Cover(runs, w, h));
        EXPECT_EQ(Cover(runs, w, h), [&] {
            std::vector<std::string> want = rows;
            for (std::string& r : want)
                for (char& c : r) c = c == '.' ? '.' : '#';
            return want;
        }());
        EXPECT_TRUE(Banded(bands));
        EXPECT_LE(bands.size(), runs.size());
    }
}

TEST(MaskRegion, AShapeOfEqualRowsShrinksToOneBand) {
    // 200 rows of 200 one-pixel runs: 40,000 runs, one band of 200 rectangles.
    const int w = 400, h = 200;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 2 ? 1u : 0u;
    const std::vector<MaskRect> runs = ScanMaskRuns(w, h, pixels);
    ASSERT_EQ(runs.size(), 40000u);
    const std::vector<MaskRect> bands = MergeRowBands(runs);
    ASSERT_EQ(bands.size(), 200u);
    EXPECT_EQ(bands.front(), (MaskRect{1, 0, 2, 200}));
    EXPECT_EQ(bands.back(), (MaskRect{399, 0, 400, 200}));
}

}  // namespace
