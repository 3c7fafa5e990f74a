#pragma once
// A window region from the mask's rectangles.

#include <windows.h>

#include <vector>

#include "loader/ui/mask_region.h"

// The union of the rectangles as one region (an empty one when there are none); null when the
// system cannot make it. Built from small groups joined pairwise, since one ExtCreateRegion call
// costs time in the square of its rectangles' number under Wine.
HRGN CreateMaskRegion(const std::vector<MaskRect>& rects);
