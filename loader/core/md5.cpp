#include "loader/core/md5.h"

#include <cstring>
#include <stdexcept>

namespace {

inline uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

inline uint32_t Load32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void Store32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// One step of each round: a := b + ((a + F(b, c, d) + x + t) <<< s). The parts that do not
// depend on b, the previous step's result, are added first so that they are off the critical path;
// G's two halves have no bits in common, so they can be added instead of or-ed.
inline void StepF(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t, int s) {
    a += x + t;
    a += d ^ (b & (c ^ d));
    a = Rotl(a, s) + b;
}
inline void StepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t, int s) {
    a += x + t;
    a += c & ~d;
    a += b & d;
    a = Rotl(a, s) + b;
}
inline void StepH(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t, int s) {
    a += x + t;
    a += (c ^ d) ^ b;
    a = Rotl(a, s) + b;
}
inline void StepI(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t, int s) {
    a += x + t;
    a += c ^ (b | ~d);
    a = Rotl(a, s) + b;
}

}  // namespace

CMD5::CMD5() { Reset(); }

void CMD5::Reset() {
    m_bDataAdded = false;
    m_state[0] = 0x67452301u;
    m_state[1] = 0xefcdab89u;
    m_state[2] = 0x98badcfeu;
    m_state[3] = 0x10325476u;
    m_count[0] = 0;
    m_count[1] = 0;
}

void CMD5::AddData(const unsigned char* data, int32_t length) {
    if (length < 0)
        throw std::runtime_error("FileDigest ERROR: in CMD5::AddData(), Data Length should be >= 0!");
    size_t index = (m_count[0] >> 3) & 63u;
    const uint32_t bits = static_cast<uint32_t>(length) << 3;
    m_count[0] += bits;
    if (m_count[0] < bits) ++m_count[1];
    m_count[1] += static_cast<uint32_t>(length) >> 29;

    size_t left = static_cast<size_t>(length);
    if (index != 0) {
        const size_t room = 64 - index;
        if (left < room) {
            if (left) std::memcpy(m_block + index, data, left);
            m_bDataAdded = true;
            return;
        }
        std::memcpy(m_block + index, data, room);
        TransformBlock(m_block);
        data += room;
        left -= room;
    }
    // Whole blocks are compressed where they lie, as if each had been copied into the block.
    for (; left >= 64; left -= 64, data += 64) TransformBlock(data);
    if (left) std::memcpy(m_block, data, left);
    m_bDataAdded = true;
}

void CMD5::FinalDigest(unsigned char* out) {
    if (!m_bDataAdded)
        throw std::runtime_error(
            "FileDigest ERROR: in CMD5::FinalDigest(), No data Added before call!");
    const size_t index = (m_count[0] >> 3) & 63u;
    m_block[index] = 0x80;
    if (64 - (index + 1) < 8) {
        std::memset(m_block + index + 1, 0, 64 - (index + 1));
        TransformBlock(m_block);
        std::memset(m_block, 0, 56);
    } else {
        std::memset(m_block + index + 1, 0, 56 - (index + 1));
    }
    Store32(m_block + 56, m_count[0]);
    Store32(m_block + 60, m_count[1]);
    TransformBlock(m_block);
    for (int i = 0; i < 4; ++i) Store32(out + 4 * i, m_state[i]);
    Reset();
}

void CMD5::Transform() { TransformBlock(m_block); }

void CMD5::TransformBlock(const unsigned char* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = Load32(block + 4 * i);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];

    StepF(a, b, c, d, x[0], 0xd76aa478u, 7);
    StepF(d, a, b, c, x[1], 0xe8c7b756u, 12);
    StepF(c, d, a, b, x[2], 0x242070dbu, 17);
    StepF(b, c, d, a, x[3], 0xc1bdceeeu, 22);
    StepF(a, b, c, d, x[4], 0xf57c0fafu, 7);
    StepF(d, a, b, c, x[5], 0x4787c62au, 12);
    StepF(c, d, a, b, x[6], 0xa8304613u, 17);
    StepF(b, c, d, a, x[7], 0xfd469501u, 22);
    StepF(a, b, c, d, x[8], 0x698098d8u, 7);
    StepF(d, a, b, c, x[9], 0x8b44f7afu, 12);
    StepF(c, d, a, b, x[10], 0xffff5bb1u, 17);
    StepF(b, c, d, a, x[11], 0x895cd7beu, 22);
    StepF(a, b, c, d, x[12], 0x6b901122u, 7);
    StepF(d, a, b, c, x[13], 0xfd987193u, 12);
    StepF(c, d, a, b, x[14], 0xa679438eu, 17);
    StepF(b, c, d, a, x[15], 0x49b40821u, 22);

    StepG(a, b, c, d, x[1], 0xf61e2562u, 5);
    StepG(d, a, b, c, x[6], 0xc040b340u, 9);
    StepG(c, d, a, b, x[11], 0x265e5a51u, 14);
    StepG(b, c, d, a, x[0], 0xe9b6c7aau, 20);
    StepG(a, b, c, d, x[5], 0xd62f105du, 5);
    StepG(d, a, b, c, x[10], 0x02441453u, 9);
    StepG(c, d, a, b, x[15], 0xd8a1e681u, 14);
    StepG(b, c, d, a, x[4], 0xe7d3fbc8u, 20);
    StepG(a, b, c, d, x[9], 0x21e1cde6u, 5);
    StepG(d, a, b, c, x[14], 0xc33707d6u, 9);
    StepG(c, d, a, b, x[3], 0xf4d50d87u, 14);
    StepG(b, c, d, a, x[8], 0x455a14edu, 20);
    StepG(a, b, c, d, x[13], 0xa9e3e905u, 5);
    StepG(d, a, b, c, x[2], 0xfcefa3f8u, 9);
    StepG(c, d, a, b, x[7], 0x676f02d9u, 14);
    StepG(b, c, d, a, x[12], 0x8d2a4c8au, 20);

    StepH(a, b, c, d, x[5], 0xfffa3942u, 4);
    StepH(d, a, b, c, x[8], 0x8771f681u, 11);
    StepH(c, d, a, b, x[11], 0x6d9d6122u, 16);
    StepH(b, c, d, a, x[14], 0xfde5380cu, 23);
    StepH(a, b, c, d, x[1], 0xa4beea44u, 4);
    StepH(d, a, b, c, x[4], 0x4bdecfa9u, 11);
    StepH(c, d, a, b, x[7], 0xf6bb4b60u, 16);
    StepH(b, c, d, a, x[10], 0xbebfbc70u, 23);
    StepH(a, b, c, d, x[13], 0x289b7ec6u, 4);
    StepH(d, a, b, c, x[0], 0xeaa127fau, 11);
    StepH(c, d, a, b, x[3], 0xd4ef3085u, 16);
    StepH(b, c, d, a, x[6], 0x04881d05u, 23);
    StepH(a, b, c, d, x[9], 0xd9d4d039u, 4);
    StepH(d, a, b, c, x[12], 0xe6db99e5u, 11);
    StepH(c, d, a, b, x[15], 0x1fa27cf8u, 16);
    StepH(b, c, d, a, x[2], 0xc4ac5665u, 23);

    StepI(a, b, c, d, x[0], 0xf4292244u, 6);
    StepI(d, a, b, c, x[7], 0x432aff97u, 10);
    StepI(c, d, a, b, x[14], 0xab9423a7u, 15);
    StepI(b, c, d, a, x[5], 0xfc93a039u, 21);
    StepI(a, b, c, d, x[12], 0x655b59c3u, 6);
    StepI(d, a, b, c, x[3], 0x8f0ccc92u, 10);
    StepI(c, d, a, b, x[10], 0xffeff47du, 15);
    StepI(b, c, d, a, x[1], 0x85845dd1u, 21);
    StepI(a, b, c, d, x[8], 0x6fa87e4fu, 6);
    StepI(d, a, b, c, x[15], 0xfe2ce6e0u, 10);
    StepI(c, d, a, b, x[6], 0xa3014314u, 15);
    StepI(b, c, d, a, x[13], 0x4e0811a1u, 21);
    StepI(a, b, c, d, x[4], 0xf7537e82u, 6);
    StepI(d, a, b, c, x[11], 0xbd3af235u, 10);
    StepI(c, d, a, b, x[2], 0x2ad7d2bbu, 15);
    StepI(b, c, d, a, x[9], 0xeb86d391u, 21);

    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}
