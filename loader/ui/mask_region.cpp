/*
 * Turns mask pixels into rectangles in two passes: ScanMaskRuns cuts each row into runs, and
 * MergeRowBands stacks equal rows. The second pass finds rows by comparing neighbouring tops, so
 * it depends on the first one's order.
 */
#include "loader/ui/mask_region.h"

std::vector<MaskRect> ScanMaskRuns(int32_t width, int32_t height,
                                   const std::vector<uint32_t>& pixels) {
    std::vector<MaskRect> runs;
    if (width <= 0 || height <= 0) return runs;
    const size_t w = static_cast<size_t>(width);
    // Dividing avoids an overflow of width * height; surplus pixels are accepted.
    if (pixels.size() / w < static_cast<size_t>(height)) return runs;
    const uint32_t key = pixels[0];
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = pixels.data() + static_cast<size_t>(y) * w;
        int32_t x = 0;
        while (x < width) {
            while (x < width && row[x] == key) ++x;
            if (x == width) break;
            const int32_t start = x;
            while (x < width && row[x] != key) ++x;
            // Right and bottom are exclusive: with key K, a first row K A A K gives {1, 0, 3, 1}.
            runs.push_back({start, y, x, y + 1});
        }
    }
    return runs;
}

std::vector<MaskRect> MergeRowBands(const std::vector<MaskRect>& runs) {
    std::vector<MaskRect> bands;
    size_t bandStart = 0, bandCount = 0;  // the last band's rectangles in `bands`
    for (size_t i = 0; i < runs.size();) {
        size_t j = i;
        while (j < runs.size() && runs[j].top == runs[i].top) ++j;
        const size_t count = j - i;
        // A row of key colour leaves no runs, so the bottom no longer meets the next top and a new
        // band starts. At first bandCount is 0 and count at least 1, so the empty list is not
        // indexed.
        bool same = bandCount == count && bands[bandStart].bottom == runs[i].top;
        for (size_t k = 0; same && k < count; ++k)
            same = bands[bandStart + k].left == runs[i + k].left &&
                   bands[bandStart + k].right == runs[i + k].right;
        if (same) {
            for (size_t k = 0; k < count; ++k) bands[bandStart + k].bottom = runs[i + k].bottom;
        } else {
            bandStart = bands.size();
            bandCount = count;
            bands.insert(bands.end(), runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(j));
        }
        i = j;
    }
    return bands;
}
