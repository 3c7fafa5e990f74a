#pragma once
// Fixed-capacity packet buffer: every packet of the server link is built in one and every received
// packet is handed over in one. Writes that do not fit write nothing; reads that do not fit yield
// zeros and move the read position to the end, so nothing ever reads outside the buffer.

#include <cstdint>
#include <string>

struct StreamBuffer {
    unsigned char* pData;  // owned; contents not cleared on creation
    int32_t nCapacity;
};

class Binary_Stream final {
public:
    // A capacity below 0, or storage that cannot be allocated, gives a stream of capacity 0.
    explicit Binary_Stream(int32_t capacity);
    ~Binary_Stream();
    Binary_Stream(const Binary_Stream&) = delete;
    Binary_Stream& operator=(const Binary_Stream&) = delete;

    // For a heap stream that is shared; the launcher's own streams never call these.
    virtual void AddRef();
    virtual void Release();

    Binary_Stream& WriteString(const std::string& text);
    Binary_Stream& WriteInt32(int32_t value);
    // Raw bytes (an upload body); all or nothing like the other writes.
    Binary_Stream& WriteBytes(const void* data, int32_t count);

    Binary_Stream& ReadInt32(int32_t& value);
    Binary_Stream& ReadBytes(void* dest, int32_t count);
    Binary_Stream& ReadString(std::string& text);  // appends

    unsigned char* Data() { return m_pBuffer->pData; }
    const unsigned char* Data() const { return m_pBuffer->pData; }
    int32_t Capacity() const { return m_nCapacity; }
    int32_t WritePos() const { return m_nWritePos; }
    int32_t ReadPos() const { return m_nReadPos; }
    int32_t RefCount() const { return m_nRefCount; }
    // Both positions are clamped to 0 .. capacity.
    void SetWritePos(int32_t pos);
    void SetReadPos(int32_t pos);
    // Both positions back to 0, for building the next packet in the same stream.
    void Reset() { m_nWritePos = 0; m_nReadPos = 0; }

private:
    bool ReadFits(int64_t count) const;
    void ReadFailed() { m_nReadPos = m_nCapacity; }

    StreamBuffer* m_pBuffer;
    int32_t m_nWritePos;
    int32_t m_nReadPos;
    int32_t m_nRefCount;
    int32_t m_nCapacity;
};
