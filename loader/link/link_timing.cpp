/*
 * Two rules that keep no state: callers hold the counter and the ticks.
 */
#include "loader/link/link_timing.h"

int32_t NextLinkWait(int32_t seconds) {
    return seconds < LINK_WAIT_MAX_S ? seconds + LINK_WAIT_STEP_S : seconds;
}

bool ReconnectDue(uint32_t now, uint32_t lastConnect) {
    return static_cast<uint32_t>(now - lastConnect) > RECONNECT_AFTER_MS;
}
