/*
 * Carries a record from the process heap through the message queue to the receiving window; once
 * it is handed to a post, the sender must not touch it again, whether or not the post succeeded.
 */
#include "loader/core/loader_notify_win.h"

LoaderNotify* AllocLoaderNotify(int32_t code, int32_t value, const char* text) {
    auto* record = static_cast<LoaderNotify*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(LoaderNotify)));
    if (record) FillLoaderNotify(*record, code, value, text);
    return record;
}

void FreeLoaderNotify(LoaderNotify* record) {
    if (record) HeapFree(GetProcessHeap(), 0, record);
}

bool PostLoaderNotify(HWND window, UINT message, LoaderNotify* record) {
    if (!record) return false;
    if (PostMessageA(window, message, reinterpret_cast<WPARAM>(record), 0)) return true;
    FreeLoaderNotify(record);
    return false;
}

bool PostLoaderNotify(HWND window, UINT message, int32_t code, int32_t value, const char* text) {
    // A failed allocation arrives as null, and the overload above returns false.
    return PostLoaderNotify(window, message, AllocLoaderNotify(code, value, text));
}
