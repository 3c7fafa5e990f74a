#pragma once
// The window shape cut from a mask bitmap, as plain rectangles: every maximal run, row by row, of
// pixels whose colour differs from the top-left pixel's.

#include <cstddef>
#include <cstdint>
#include <vector>

struct MaskRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    bool operator==(const MaskRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// pixels holds width * height colours, row after row from the top; colours are compared whole.
// Rectangles come top to bottom and, within a row, left to right, each one pixel high. An empty
// or inconsistent mask gives none.
std::vector<MaskRect> ScanMaskRuns(int32_t width, int32_t height,
                                   const std::vector<uint32_t>& pixels);

// The same shape in fewer rectangles: consecutive rows whose runs are identical become one band,
// one rectangle per run as high as the rows it covers. Takes runs as ScanMaskRuns gives them and
// keeps their order (bands top to bottom, left to right within a band), so the result is a valid
// banded rectangle list for a region. The region builder's cost grows with the square of the
// rectangles' number on some systems.
std::vector<MaskRect> MergeRowBands(const std::vector<MaskRect>& runs);
