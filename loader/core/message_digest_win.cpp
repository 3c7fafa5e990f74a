// DigestFile's open on Windows: CreateFileA shares reading, writing and deleting, so a patch
// archive that another program holds open in any way can still be digested.
#include <windows.h>

#include <streambuf>

#include "loader/core/message_digest.h"

namespace {

// An input stream buffer over a file handle. It reads in large blocks so that the digest's
// 512-byte reads cost a copy, not a system call each.
class HandleInputBuf final : public std::streambuf {
public:
    explicit HandleInputBuf(HANDLE file) : m_file(file) { setg(m_buffer, m_buffer, m_buffer); }
    ~HandleInputBuf() override {
        if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    }
    HandleInputBuf(const HandleInputBuf&) = delete;
    HandleInputBuf& operator=(const HandleInputBuf&) = delete;

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        DWORD got = 0;
        if (m_file == INVALID_HANDLE_VALUE || !ReadFile(m_file, m_buffer, kSize, &got, nullptr) ||
            got == 0)
            return traits_type::eof();
        setg(m_buffer, m_buffer, m_buffer + got);
        return traits_type::to_int_type(*gptr());
    }

private:
    static constexpr DWORD kSize = 64 * 1024;
    HANDLE m_file;
    char m_buffer[kSize];
};

class HandleInputStream final : public std::istream {
public:
    explicit HandleInputStream(HANDLE file) : std::istream(nullptr), m_buf(file) {
        rdbuf(&m_buf);
        if (file == INVALID_HANDLE_VALUE) setstate(std::ios::failbit);
    }

private:
    HandleInputBuf m_buf;
};

}  // namespace

std::unique_ptr<std::istream> OpenDigestInput(const std::string& fileName) {
    const HANDLE file = CreateFileA(fileName.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return std::make_unique<HandleInputStream>(file);
}
