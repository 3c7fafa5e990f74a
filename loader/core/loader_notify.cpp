/*
 * Fills a record the caller owns; clearing the whole text first is what keeps the copied bytes
 * zero-terminated.
 */
#include "loader/core/loader_notify.h"

#include <cstring>

void FillLoaderNotify(LoaderNotify& record, int32_t code, int32_t value, const char* text) {
    std::memset(record.text, 0, sizeof(record.text));
    record.code = code;
    record.value = value;
    if (!text) return;
    size_t n = std::strlen(text);
    if (n > NOTIFY_TEXT_MAX) n = NOTIFY_TEXT_MAX;
    std::memcpy(record.text, text, n);
}
