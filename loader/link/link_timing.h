#pragma once
// Timing rules of the server link, apart from any clock: the growing wait between two failed
// attempts and the reconnect rule of the timer.

#include <cstdint>

constexpr int32_t LINK_WAIT_STEP_S = 30;
constexpr int32_t LINK_WAIT_MAX_S = 600;
constexpr uint32_t RECONNECT_AFTER_MS = 5000;
constexpr uint32_t RECONNECT_TIMER_MS = 1000;
constexpr uint32_t LINK_RECEIVE_TIMEOUT_MS = 30000;

// The wait counter after one more failure: 30 s more each time until it reaches 600 s.
int32_t NextLinkWait(int32_t seconds);

// Whether the timer reconnects: more than 5000 ms since the last attempt, counted as an unsigned
// 32-bit difference so that the tick count may wrap around in between.
bool ReconnectDue(uint32_t now, uint32_t lastConnect);
