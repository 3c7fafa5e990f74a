#pragma once
// The text a skin file that fails to load adds to the error text shown after the skin is applied.

#include <string>

// Appends "读取文件:<path> 失败! " (code page 936 in the launcher) to errors.
void AppendLoadError(std::string& errors, const std::string& path);
