// The mask scan: maximal runs of non-key pixels, row by row, as one-pixel-high rectangles.
#include "loader/ui/mask_region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
