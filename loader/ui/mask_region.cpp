#include "loader/ui/mask_region.h"

std::vector<MaskRect> ScanMaskRuns(int32_t width, int32_t height,
                                   const std::vector<uint32_t>& pixels) {
    std::vector<MaskRect> runs;
    if (width <= 0 || height <= 0) return runs;
    const size_t w = static_cast<size_t>(width);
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
            runs.push_back({start, y, x, y + 1});
        }
    }
    return runs;
}
