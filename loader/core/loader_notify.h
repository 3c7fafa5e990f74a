#pragma once
// The record carried by the launcher's posted window messages, and the eight messages.

#include <cstdint>

struct LoaderNotify {
    int32_t code;
    int32_t value;          // an error code, or 0
    int32_t fileProgress;   // percent
    int32_t totalProgress;  // percent
    char text[200];         // zero-terminated UTF-8, at most 199 bytes
};
static_assert(sizeof(LoaderNotify) == 216, "LoaderNotify is 216 bytes");

constexpr uint32_t LOADER_WM_USER = 0x0400;
constexpr uint32_t WM_LOADER_NOTIFY = LOADER_WM_USER + 1;
constexpr uint32_t WM_LOADER_NETERROR = LOADER_WM_USER + 2;
constexpr uint32_t WM_LOADER_PACKET = LOADER_WM_USER + 3;
constexpr uint32_t WM_LOADER_VERSION = LOADER_WM_USER + 4;
constexpr uint32_t WM_LOADER_CONNECTING = LOADER_WM_USER + 5;
constexpr uint32_t WM_LOADER_CONNECT_FAILED = LOADER_WM_USER + 6;
constexpr uint32_t WM_LOADER_CONNECTED = LOADER_WM_USER + 7;
constexpr uint32_t WM_LOADER_STATUS = LOADER_WM_USER + 8;

constexpr int32_t NOTIFY_TEXT_MAX = 199;

// Clears the text, sets code and value and copies at most 199 bytes of `text` (may be null);
// the progress words are left as they are.
void FillLoaderNotify(LoaderNotify& record, int32_t code, int32_t value, const char* text);
