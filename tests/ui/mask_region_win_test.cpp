// The window region from a mask's rectangles: the same shape as their union made one rectangle at
// a time, across the groups it is built from.
#include "loader/ui/mask_region_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <vector>

namespace {

HRGN UnionOneByOne(const std::vector<MaskRect>& rects) {
    HRGN all = CreateRectRgn(0, 0, 0, 0);
    for (const MaskRect& r : rects) {
        HRGN one = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        CombineRgn(all, all, one, RGN_OR);
        DeleteObject(one);
    }
    return all;
}

TEST(MaskRegionWin, SameShapeAsTheUnionOfItsRectangles) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        // From none to several groups' worth, from checkerboard masks of random size.
        const int w = 1 + static_cast<int>(random() % 60), h = 1 + static_cast<int>(random() % 30);
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[static_cast<size_t>(y) * w + x] = (x + y + round) % 2 && random() % 4 ? 1u : 0u;
        pixels[0] = 0;
        const std::vector<MaskRect> rects = MergeRowBands(ScanMaskRuns(w, h, pixels));
        SCOPED_TRACE(rects.size());
        HRGN got = CreateMaskRegion(rects);
        ASSERT_NE(got, nullptr);
        HRGN want = UnionOneByOne(rects);
        EXPECT_TRUE(EqualRgn(got, want));
        DeleteObject(got);
        DeleteObject(want);
    }
}

TEST(MaskRegionWin, NoRectanglesGiveAnEmptyRegion) {
    HRGN got = CreateMaskRegion({});
    ASSERT_NE(got, nullptr);
    RECT box = {1, 1, 1, 1};
    EXPECT_EQ(GetRgnBox(got, &box), NULLREGION);
    DeleteObject(got);
}

}  // namespace
