// Opening for DigestFile on hosts other than Windows (the host build and its tests); the Windows
// build opens through message_digest_win.cpp, which shares the file with every other opener.
#ifndef _WIN32

#include <fstream>

#include "loader/core/message_digest.h"

namespace {

// A file stream with a large buffer of its own: the digest reads 512 bytes at a time.
class BufferedFile final : public std::ifstream {
public:
    explicit BufferedFile(const std::string& fileName) {
        rdbuf()->pubsetbuf(m_buffer, sizeof m_buffer);
        open(fileName, std::ios::in | std::ios::binary);
    }
    ~BufferedFile() override { close(); }  // before the buffer goes

private:
    char m_buffer[64 * 1024];
};

}  // namespace

std::unique_ptr<std::istream> OpenDigestInput(const std::string& fileName) {
    return std::make_unique<BufferedFile>(fileName);
}

#endif
