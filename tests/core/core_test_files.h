#pragma once
// Test helpers: an own temporary folder per test and files written into it.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace coretest {

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int i = 0; i < 100; ++i) {
            const std::filesystem::path p = base / ("loader_core_" + std::to_string(rd()));
            std::error_code ec;
            if (std::filesystem::create_directory(p, ec)) {
                m_path = p;
                break;
            }
        }
    }
    ~TempDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Ok() const { return !m_path.empty(); }
    // The folder's path (ASCII), without a trailing separator.
    std::string Path() const { return m_path.string(); }
    // The path of a file in the folder; the name's bytes are kept as they are.
    std::string File(const std::string& name) const { return Path() + kSep + name; }
    // Writes the bytes to a file of the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = File(name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

private:
    std::filesystem::path m_path;
};

// The test pattern of n bytes whose reference digests were taken with md5sum.
inline std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return s;
}

inline std::string Hex(const unsigned char* d, size_t n = 16) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

}  // namespace coretest
