/*
 * Serialises integers (least significant byte first), length-prefixed strings and raw bytes into
 * one fixed block with separate write and read positions. A read continues where the last one
 * stopped, so values must be asked for in the order they were written. Calls return the stream for
 * chaining and report no error: a dropped write leaves WritePos() unchanged, and a failed read
 * leaves ReadPos() at the capacity.
 */
#include "loader/link/binary_stream.h"

#include <cstring>
#include <new>

namespace {

void PutInt32(unsigned char* p, int32_t v) {
    // The unsigned copy makes the shifts well defined for negative values: -2 is stored as FE FF
    // FF FF.
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

int32_t GetInt32(const unsigned char* p) {
    const uint32_t u = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                       (uint32_t(p[3]) << 24);
    return static_cast<int32_t>(u);
}

}  // namespace

Binary_Stream::Binary_Stream(int32_t capacity)
    : m_pBuffer(new StreamBuffer{nullptr, 0}), m_nWritePos(0), m_nReadPos(0), m_nRefCount(1),
      m_nCapacity(0) {
    if (capacity > 0) {
        m_pBuffer->pData = new (std::nothrow) unsigned char[static_cast<size_t>(capacity)];
        if (m_pBuffer->pData) m_pBuffer->nCapacity = capacity;
    }
    m_nCapacity = m_pBuffer->nCapacity;
}

Binary_Stream::~Binary_Stream() {
    delete[] m_pBuffer->pData;
    delete m_pBuffer;
}

void Binary_Stream::AddRef() { ++m_nRefCount; }

void Binary_Stream::Release() {
    // The count starts at 1 for the creator, so the last Release deletes the stream; the caller
    // must not touch it afterwards.
    if (--m_nRefCount == 0) delete this;
}

Binary_Stream& Binary_Stream::WriteString(const std::string& text) {
    const int64_t left = int64_t(m_nCapacity) - m_nWritePos;
    // The 64-bit sum cannot wrap for a huge text. With 8 bytes left a 4-byte text fits (4 + 4) and
    // a 5-byte one is dropped, length and all.
    if (int64_t(text.size()) + 4 > left) return *this;
    const int32_t n = static_cast<int32_t>(text.size());
    PutInt32(Data() + m_nWritePos, n);
    if (n > 0) std::memcpy(Data() + m_nWritePos + 4, text.data(), static_cast<size_t>(n));
    m_nWritePos += 4 + n;
    return *this;
}

Binary_Stream& Binary_Stream::WriteInt32(int32_t value) {
    if (int64_t(m_nCapacity) - m_nWritePos < 4) return *this;
    PutInt32(Data() + m_nWritePos, value);
    m_nWritePos += 4;
    return *this;
}

Binary_Stream& Binary_Stream::WriteBytes(const void* data, int32_t count) {
    if (count <= 0 || int64_t(m_nCapacity) - m_nWritePos < count) return *this;
    std::memcpy(Data() + m_nWritePos, data, static_cast<size_t>(count));
    m_nWritePos += count;
    return *this;
}

bool Binary_Stream::ReadFits(int64_t count) const {
    // Measured against the capacity; the write position plays no part, so a received packet can be
    // read without setting it.
    return count >= 0 && int64_t(m_nCapacity) - m_nReadPos >= count;
}

Binary_Stream& Binary_Stream::ReadInt32(int32_t& value) {
    if (!ReadFits(4)) {
        value = 0;
        ReadFailed();
        return *this;
    }
    value = GetInt32(Data() + m_nReadPos);
    m_nReadPos += 4;
    return *this;
}

Binary_Stream& Binary_Stream::ReadBytes(void* dest, int32_t count) {
    if (count <= 0) return *this;
    if (!ReadFits(count)) {
        std::memset(dest, 0, static_cast<size_t>(count));
        ReadFailed();
        return *this;
    }
    std::memcpy(dest, Data() + m_nReadPos, static_cast<size_t>(count));
    m_nReadPos += count;
    return *this;
}

Binary_Stream& Binary_Stream::ReadString(std::string& text) {
    if (!ReadFits(4)) {
        ReadFailed();
        return *this;
    }
    const int32_t n = GetInt32(Data() + m_nReadPos);
    // The length is checked before the position moves or text changes: a negative one, or one that
    // runs past the end, leaves text as it was.
    if (n < 0 || !ReadFits(int64_t(4) + n)) {
        ReadFailed();
        return *this;
    }
    text.append(reinterpret_cast<const char*>(Data() + m_nReadPos + 4), static_cast<size_t>(n));
    m_nReadPos += 4 + n;
    return *this;
}

void Binary_Stream::SetWritePos(int32_t pos) {
    m_nWritePos = pos < 0 ? 0 : (pos > m_nCapacity ? m_nCapacity : pos);
}

void Binary_Stream::SetReadPos(int32_t pos) {
    m_nReadPos = pos < 0 ? 0 : (pos > m_nCapacity ? m_nCapacity : pos);
}
