/*
 * Appends without clearing, so the messages of several failed files add up.
 */
#include "loader/ui/load_error.h"

void AppendLoadError(std::string& errors, const std::string& path) {
    errors += "读取文件:";
    errors += path;
    errors += " 失败! ";
}
