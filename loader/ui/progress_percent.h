#pragma once
// A bar's percentage and the width of its block, in unsigned 32-bit arithmetic as drawn.

#include <cstdint>

// (pos * 100) / |upper - lower|, the product wrapping modulo 2^32, capped at 100; 0 when the
// range ends are equal. The position is not offset by the lower end.
uint32_t ComputePercent(int32_t pos, int32_t upper, int32_t lower);

// Width of the block of a bar whose client area is `width` pixels wide: width * percent / 100.
uint32_t BarBlockWidth(int32_t width, uint32_t percent);
