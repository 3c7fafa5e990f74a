#pragma once
// Builds reply bodies byte by byte, independently of Binary_Stream's writers, and remembers where
// each field and element ends so that tests can cut a packet anywhere and know what must survive.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "loader/link/binary_stream.h"

namespace coretest {

class Bytes {
public:
    Bytes& I32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) m_bytes += static_cast<char>((u >> (8 * i)) & 0xff);
        return *this;
    }
    Bytes& Text(const std::string& s) {
        I32(static_cast<int32_t>(s.size()));
        m_bytes += s;
        return *this;
    }
    Bytes& Raw(const std::string& s) {
        m_bytes += s;
        return *this;
    }
    size_t Size() const { return m_bytes.size(); }
    const std::string& Str() const { return m_bytes; }

private:
    std::string m_bytes;
};

// A received packet as the link hands it over: capacity and write position equal to its length.
inline std::unique_ptr<Binary_Stream> StreamOf(const std::string& bytes) {
    auto s = std::make_unique<Binary_Stream>(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(s->Data(), bytes.data(), bytes.size());
    s->SetWritePos(static_cast<int32_t>(bytes.size()));
    return s;
}

inline std::string Md5Bytes(unsigned char seed) {
    std::string s(16, '\0');
    for (int i = 0; i < 16; ++i) s[i] = static_cast<char>(seed + i * 17);
    return s;
}

}  // namespace coretest
