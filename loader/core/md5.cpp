/*
 * Computes a 16-byte digest from bytes that may arrive over many calls. AddData counts the bits in
 * m_count, compresses full 64-byte blocks into m_state and keeps the remainder in m_block;
 * FinalDigest pads that remainder, appends the count, writes m_state out and resets. Both go
 * through TransformBlock, which mixes one block in 64 steps. The fill position of m_block is not
 * stored but derived from m_count, so the two must change together. FinalDigest needs an AddData
 * call before it, even one of length 0.
 */
#include "loader/core/md5.h"

#include <cstring>
#include <stdexcept>

namespace {

// The 64 step constants, in step order. They are read from memory (volatile) so that the
// optimiser cannot fold each one into an immediate that it then adds after F, on the chain of
// dependent operations; added ahead of F, together with the message word, they cost no time.
const volatile uint32_t kT[64] = {
    0xd76aa478u, 0xe8c7b756u, 0x242070dbu, 0xc1bdceeeu,
    0xf57c0fafu, 0x4787c62au, 0xa8304613u, 0xfd469501u,
    0x698098d8u, 0x8b44f7afu, 0xffff5bb1u, 0x895cd7beu,
    0x6b901122u, 0xfd987193u, 0xa679438eu, 0x49b40821u,
    0xf61e2562u, 0xc040b340u, 0x265e5a51u, 0xe9b6c7aau,
    0xd62f105du, 0x02441453u, 0xd8a1e681u, 0xe7d3fbc8u,
    0x21e1cde6u, 0xc33707d6u, 0xf4d50d87u, 0x455a14edu,
    0xa9e3e905u, 0xfcefa3f8u, 0x676f02d9u, 0x8d2a4c8au,
    0xfffa3942u, 0x8771f681u, 0x6d9d6122u, 0xfde5380cu,
    0xa4beea44u, 0x4bdecfa9u, 0xf6bb4b60u, 0xbebfbc70u,
    0x289b7ec6u, 0xeaa127fau, 0xd4ef3085u, 0x04881d05u,
    0xd9d4d039u, 0xe6db99e5u, 0x1fa27cf8u, 0xc4ac5665u,
    0xf4292244u, 0x432aff97u, 0xab9423a7u, 0xfc93a039u,
    0x655b59c3u, 0x8f0ccc92u, 0xffeff47du, 0x85845dd1u,
    0x6fa87e4fu, 0xfe2ce6e0u, 0xa3014314u, 0x4e0811a1u,
    0xf7537e82u, 0xbd3af235u, 0x2ad7d2bbu, 0xeb86d391u,
};

// s must stay within 1 to 31, since shifting a 32-bit value by 32 is undefined; the steps pass 4
// to 23.
inline uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

// Builds the word from single bytes, lowest first, so neither the host's byte order nor the
// alignment of p matters: 01 02 03 04 gives 0x04030201.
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
    // Takes c's bit where b is 1 and d's where b is 0: b=1, c=1, d=0 gives 0 ^ (1 & 1) = 1.
    a += d ^ (b & (c ^ d));
    a = Rotl(a, s) + b;
}
inline void StepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t, int s) {
    a += x + t;
    // Here d selects: c's bit where d is 0, b's bit where d is 1.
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

// m_block keeps its old bytes; with the count at 0, new data is written from its start.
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
    // The shift loses the bits of length above bit 28, which are added to the high word below: a
    // length of 0x20000000 gives bits = 0 and adds 1 to m_count[1].
    const uint32_t bits = static_cast<uint32_t>(length) << 3;
    m_count[0] += bits;
    // An unsigned sum smaller than what was added has wrapped, so one is carried.
    if (m_count[0] < bits) ++m_count[1];
    m_count[1] += static_cast<uint32_t>(length) >> 29;

    size_t left = static_cast<size_t>(length);
    // A partly filled block is completed first. With 40 bytes held and 100 arriving, 24 complete
    // it, 64 are compressed in place and 12 wait in m_block.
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
    // Fewer than 64 bytes are left here, so m_block is never full between calls and FinalDigest
    // has room for its 0x80 byte.
    if (left) std::memcpy(m_block, data, left);
    m_bDataAdded = true;
}

void CMD5::FinalDigest(unsigned char* out) {
    if (!m_bDataAdded)
        throw std::runtime_error(
            "FileDigest ERROR: in CMD5::FinalDigest(), No data Added before call!");
    const size_t index = (m_count[0] >> 3) & 63u;
    m_block[index] = 0x80;
    // The bit count needs the last 8 bytes of a block. Index 55 leaves exactly 8 after the 0x80;
    // index 56 leaves 7, so this block is zero-filled and compressed, and the count goes into a
    // second one.
    if (64 - (index + 1) < 8) {
        std::memset(m_block + index + 1, 0, 64 - (index + 1));
        TransformBlock(m_block);
        std::memset(m_block, 0, 56);
    } else {
        std::memset(m_block + index + 1, 0, 56 - (index + 1));
    }
    // The padding is not part of the count, because TransformBlock leaves m_count alone.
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

    // Values do not move between the four variables; the arguments rotate instead, so the one just
    // updated is passed as b to the next step.
    StepF(a, b, c, d, x[0], kT[0], 7);
    StepF(d, a, b, c, x[1], kT[1], 12);
    StepF(c, d, a, b, x[2], kT[2], 17);
    StepF(b, c, d, a, x[3], kT[3], 22);
    StepF(a, b, c, d, x[4], kT[4], 7);
    StepF(d, a, b, c, x[5], kT[5], 12);
    StepF(c, d, a, b, x[6], kT[6], 17);
    StepF(b, c, d, a, x[7], kT[7], 22);
    StepF(a, b, c, d, x[8], kT[8], 7);
    StepF(d, a, b, c, x[9], kT[9], 12);
    StepF(c, d, a, b, x[10], kT[10], 17);
    StepF(b, c, d, a, x[11], kT[11], 22);
    StepF(a, b, c, d, x[12], kT[12], 7);
    StepF(d, a, b, c, x[13], kT[13], 12);
    StepF(c, d, a, b, x[14], kT[14], 17);
    StepF(b, c, d, a, x[15], kT[15], 22);

    // The rounds differ in word order: here the index starts at 1 and rises by 5 modulo 16, then
    // from 5 by 3, then from 0 by 7.
    StepG(a, b, c, d, x[1], kT[16], 5);
    StepG(d, a, b, c, x[6], kT[17], 9);
    StepG(c, d, a, b, x[11], kT[18], 14);
    StepG(b, c, d, a, x[0], kT[19], 20);
    StepG(a, b, c, d, x[5], kT[20], 5);
    StepG(d, a, b, c, x[10], kT[21], 9);
    StepG(c, d, a, b, x[15], kT[22], 14);
    StepG(b, c, d, a, x[4], kT[23], 20);
    StepG(a, b, c, d, x[9], kT[24], 5);
    StepG(d, a, b, c, x[14], kT[25], 9);
    StepG(c, d, a, b, x[3], kT[26], 14);
    StepG(b, c, d, a, x[8], kT[27], 20);
    StepG(a, b, c, d, x[13], kT[28], 5);
    StepG(d, a, b, c, x[2], kT[29], 9);
    StepG(c, d, a, b, x[7], kT[30], 14);
    StepG(b, c, d, a, x[12], kT[31], 20);

    StepH(a, b, c, d, x[5], kT[32], 4);
    StepH(d, a, b, c, x[8], kT[33], 11);
    StepH(c, d, a, b, x[11], kT[34], 16);
    StepH(b, c, d, a, x[14], kT[35], 23);
    StepH(a, b, c, d, x[1], kT[36], 4);
    StepH(d, a, b, c, x[4], kT[37], 11);
    StepH(c, d, a, b, x[7], kT[38], 16);
    StepH(b, c, d, a, x[10], kT[39], 23);
    StepH(a, b, c, d, x[13], kT[40], 4);
    StepH(d, a, b, c, x[0], kT[41], 11);
    StepH(c, d, a, b, x[3], kT[42], 16);
    StepH(b, c, d, a, x[6], kT[43], 23);
    StepH(a, b, c, d, x[9], kT[44], 4);
    StepH(d, a, b, c, x[12], kT[45], 11);
    StepH(c, d, a, b, x[15], kT[46], 16);
    StepH(b, c, d, a, x[2], kT[47], 23);

    StepI(a, b, c, d, x[0], kT[48], 6);
    StepI(d, a, b, c, x[7], kT[49], 10);
    StepI(c, d, a, b, x[14], kT[50], 15);
    StepI(b, c, d, a, x[5], kT[51], 21);
    StepI(a, b, c, d, x[12], kT[52], 6);
    StepI(d, a, b, c, x[3], kT[53], 10);
    StepI(c, d, a, b, x[10], kT[54], 15);
    StepI(b, c, d, a, x[1], kT[55], 21);
    StepI(a, b, c, d, x[8], kT[56], 6);
    StepI(d, a, b, c, x[15], kT[57], 10);
    StepI(c, d, a, b, x[6], kT[58], 15);
    StepI(b, c, d, a, x[13], kT[59], 21);
    StepI(a, b, c, d, x[4], kT[60], 6);
    StepI(d, a, b, c, x[11], kT[61], 10);
    StepI(c, d, a, b, x[2], kT[62], 15);
    StepI(b, c, d, a, x[9], kT[63], 21);

    // Adding to the old state chains the blocks, so they must be compressed in message order.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}
