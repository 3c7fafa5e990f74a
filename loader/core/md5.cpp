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

// The four auxiliary functions; F and G in the forms that need one operation less.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return y ^ (z & (x ^ y)); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t, int s) {
    a = b + Rotl(a + Fn(b, c, d) + x + t, s);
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
        CMD5::Transform();
        data += room;
        left -= room;
    }
    for (; left >= 64; left -= 64, data += 64) {
        std::memcpy(m_block, data, 64);
        CMD5::Transform();
    }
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
        CMD5::Transform();
        std::memset(m_block, 0, 56);
    } else {
        std::memset(m_block + index + 1, 0, 56 - (index + 1));
    }
    Store32(m_block + 56, m_count[0]);
    Store32(m_block + 60, m_count[1]);
    CMD5::Transform();
    for (int i = 0; i < 4; ++i) Store32(out + 4 * i, m_state[i]);
    Reset();
}

void CMD5::Transform() {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = Load32(m_block + 4 * i);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];

    Step<F>(a, b, c, d, x[0], 0xd76aa478u, 7);
    Step<F>(d, a, b, c, x[1], 0xe8c7b756u, 12);
    Step<F>(c, d, a, b, x[2], 0x242070dbu, 17);
    Step<F>(b, c, d, a, x[3], 0xc1bdceeeu, 22);
    Step<F>(a, b, c, d, x[4], 0xf57c0fafu, 7);
    Step<F>(d, a, b, c, x[5], 0x4787c62au, 12);
    Step<F>(c, d, a, b, x[6], 0xa8304613u, 17);
    Step<F>(b, c, d, a, x[7], 0xfd469501u, 22);
    Step<F>(a, b, c, d, x[8], 0x698098d8u, 7);
    Step<F>(d, a, b, c, x[9], 0x8b44f7afu, 12);
    Step<F>(c, d, a, b, x[10], 0xffff5bb1u, 17);
    Step<F>(b, c, d, a, x[11], 0x895cd7beu, 22);
    Step<F>(a, b, c, d, x[12], 0x6b901122u, 7);
    Step<F>(d, a, b, c, x[13], 0xfd987193u, 12);
    Step<F>(c, d, a, b, x[14], 0xa679438eu, 17);
    Step<F>(b, c, d, a, x[15], 0x49b40821u, 22);

    Step<G>(a, b, c, d, x[1], 0xf61e2562u, 5);
    Step<G>(d, a, b, c, x[6], 0xc040b340u, 9);
    Step<G>(c, d, a, b, x[11], 0x265e5a51u, 14);
    Step<G>(b, c, d, a, x[0], 0xe9b6c7aau, 20);
    Step<G>(a, b, c, d, x[5], 0xd62f105du, 5);
    Step<G>(d, a, b, c, x[10], 0x02441453u, 9);
    Step<G>(c, d, a, b, x[15], 0xd8a1e681u, 14);
    Step<G>(b, c, d, a, x[4], 0xe7d3fbc8u, 20);
    Step<G>(a, b, c, d, x[9], 0x21e1cde6u, 5);
    Step<G>(d, a, b, c, x[14], 0xc33707d6u, 9);
    Step<G>(c, d, a, b, x[3], 0xf4d50d87u, 14);
    Step<G>(b, c, d, a, x[8], 0x455a14edu, 20);
    Step<G>(a, b, c, d, x[13], 0xa9e3e905u, 5);
    Step<G>(d, a, b, c, x[2], 0xfcefa3f8u, 9);
    Step<G>(c, d, a, b, x[7], 0x676f02d9u, 14);
    Step<G>(b, c, d, a, x[12], 0x8d2a4c8au, 20);

    Step<H>(a, b, c, d, x[5], 0xfffa3942u, 4);
    Step<H>(d, a, b, c, x[8], 0x8771f681u, 11);
    Step<H>(c, d, a, b, x[11], 0x6d9d6122u, 16);
    Step<H>(b, c, d, a, x[14], 0xfde5380cu, 23);
    Step<H>(a, b, c, d, x[1], 0xa4beea44u, 4);
    Step<H>(d, a, b, c, x[4], 0x4bdecfa9u, 11);
    Step<H>(c, d, a, b, x[7], 0xf6bb4b60u, 16);
    Step<H>(b, c, d, a, x[10], 0xbebfbc70u, 23);
    Step<H>(a, b, c, d, x[13], 0x289b7ec6u, 4);
    Step<H>(d, a, b, c, x[0], 0xeaa127fau, 11);
    Step<H>(c, d, a, b, x[3], 0xd4ef3085u, 16);
    Step<H>(b, c, d, a, x[6], 0x04881d05u, 23);
    Step<H>(a, b, c, d, x[9], 0xd9d4d039u, 4);
    Step<H>(d, a, b, c, x[12], 0xe6db99e5u, 11);
    Step<H>(c, d, a, b, x[15], 0x1fa27cf8u, 16);
    Step<H>(b, c, d, a, x[2], 0xc4ac5665u, 23);

    Step<I>(a, b, c, d, x[0], 0xf4292244u, 6);
    Step<I>(d, a, b, c, x[7], 0x432aff97u, 10);
    Step<I>(c, d, a, b, x[14], 0xab9423a7u, 15);
    Step<I>(b, c, d, a, x[5], 0xfc93a039u, 21);
    Step<I>(a, b, c, d, x[12], 0x655b59c3u, 6);
    Step<I>(d, a, b, c, x[3], 0x8f0ccc92u, 10);
    Step<I>(c, d, a, b, x[10], 0xffeff47du, 15);
    Step<I>(b, c, d, a, x[1], 0x85845dd1u, 21);
    Step<I>(a, b, c, d, x[8], 0x6fa87e4fu, 6);
    Step<I>(d, a, b, c, x[15], 0xfe2ce6e0u, 10);
    Step<I>(c, d, a, b, x[6], 0xa3014314u, 15);
    Step<I>(b, c, d, a, x[13], 0x4e0811a1u, 21);
    Step<I>(a, b, c, d, x[4], 0xf7537e82u, 6);
    Step<I>(d, a, b, c, x[11], 0xbd3af235u, 10);
    Step<I>(c, d, a, b, x[2], 0x2ad7d2bbu, 15);
    Step<I>(b, c, d, a, x[9], 0xeb86d391u, 21);

    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}
