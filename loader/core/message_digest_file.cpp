// Opening for DigestFile on hosts other than Windows (the host build and its tests); the Windows
// build opens through message_digest_win.cpp, which shares the file with every other opener.
#ifndef _WIN32

#include <fstream>

#include "loader/core/message_digest.h"

std::unique_ptr<std::istream> OpenDigestInput(const std::string& fileName) {
    auto file = std::make_unique<std::ifstream>();
    file->open(fileName, std::ios::in | std::ios::binary);
    return file;
}

#endif
