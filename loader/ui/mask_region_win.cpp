/*
 * Builds one GDI region from many rectangles: groups become separate regions, which are then
 * united in rounds until one is left. CreateMaskRegion owns the intermediate handles, deleting
 * each once it is merged or when a step fails, and hands the last one to the caller.
 */
#include "loader/ui/mask_region_win.h"

#include <algorithm>

namespace {

// Rectangles per ExtCreateRegion call: small enough that its quadratic cost stays negligible.
constexpr size_t kGroup = 128;

// count must be at least 1, since the bounding box starts from the first rectangle.
HRGN RegionOf(const MaskRect* rects, size_t count) {
    std::vector<BYTE> data(sizeof(RGNDATAHEADER) + count * sizeof(RECT));
    auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
    rgn->rdh.dwSize = sizeof(RGNDATAHEADER);
    rgn->rdh.iType = RDH_RECTANGLES;
    rgn->rdh.nCount = static_cast<DWORD>(count);
    rgn->rdh.nRgnSize = static_cast<DWORD>(count * sizeof(RECT));
    RECT bound = {rects[0].left, rects[0].top, rects[0].right, rects[0].bottom};
    auto* out = reinterpret_cast<RECT*>(rgn->Buffer);
    for (size_t i = 0; i < count; ++i) {
        out[i] = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
        bound.left = std::min(bound.left, out[i].left);
        bound.top = std::min(bound.top, out[i].top);
        bound.right = std::max(bound.right, out[i].right);
        bound.bottom = std::max(bound.bottom, out[i].bottom);
    }
    rgn->rdh.rcBound = bound;
    return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), rgn);
}

}  // namespace

HRGN CreateMaskRegion(const std::vector<MaskRect>& rects) {
    if (rects.empty()) return CreateRectRgn(0, 0, 0, 0);
    std::vector<HRGN> parts;
    bool failed = false;
    for (size_t i = 0; i < rects.size() && !failed; i += kGroup) {
        // The last group takes the remainder: 300 rectangles make groups of 128, 128 and 44.
        HRGN part = RegionOf(rects.data() + i, std::min(kGroup, rects.size() - i));
        failed = part == nullptr;
        if (part) parts.push_back(part);
    }
    // Neighbours joined pairwise, so each rectangle takes part in a logarithmic number of joins.
    while (!failed && parts.size() > 1) {
        std::vector<HRGN> joined;
        for (size_t i = 0; i < parts.size(); i += 2) {
            // An odd part moves up unmerged, so 3 parts become 2 and then 1.
            if (i + 1 == parts.size()) {
                joined.push_back(parts[i]);
                continue;
            }
            // The union replaces parts[i], leaving only parts[i + 1] to delete. After a failure
            // the round still finishes, so that the list holds every remaining handle for the
            // cleanup.
            if (CombineRgn(parts[i], parts[i], parts[i + 1], RGN_OR) == ERROR) failed = true;
            DeleteObject(parts[i + 1]);
            joined.push_back(parts[i]);
        }
        parts.swap(joined);
    }
    if (failed) {
        for (HRGN p : parts) DeleteObject(p);
        return nullptr;
    }
    return parts.front();
}
