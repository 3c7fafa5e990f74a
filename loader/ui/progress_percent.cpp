/*
 * Computes a bar's percentage and filled width with integer divisions that round down.
 */
#include "loader/ui/progress_percent.h"

uint32_t ComputePercent(int32_t pos, int32_t upper, int32_t lower) {
    if (upper == lower) return 0;
    const uint32_t u = static_cast<uint32_t>(upper);
    const uint32_t l = static_cast<uint32_t>(lower);
    // Unsigned subtraction gives the right distance even where the signed difference would
    // overflow.
    const uint32_t range = upper > lower ? u - l : l - u;
    const uint32_t percent = (static_cast<uint32_t>(pos) * 100u) / range;
    return percent > 100 ? 100 : percent;
}

uint32_t BarBlockWidth(int32_t width, uint32_t percent) {
    return static_cast<uint32_t>(width) * percent / 100u;
}
