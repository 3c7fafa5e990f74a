#pragma once
// Allocation and posting of LoaderNotify records. Records come from the process heap, so that a
// record allocated by the update component and released by the launcher (or the reverse) stays
// on one heap whatever runtime each module was built with.

#include <windows.h>

#include "loader/core/loader_notify.h"

// A zeroed record with code, value and text (cut to 199 bytes) set; null when out of memory.
LoaderNotify* AllocLoaderNotify(int32_t code, int32_t value, const char* text);
void FreeLoaderNotify(LoaderNotify* record);

// Posts the record's address as wParam. From then on it belongs to the receiver; when the post
// fails it is released here. True when posted.
bool PostLoaderNotify(HWND window, UINT message, LoaderNotify* record);

// Allocates and posts in one step.
bool PostLoaderNotify(HWND window, UINT message, int32_t code, int32_t value, const char* text);
