#pragma once
// A message digest over bytes or over a whole file. Failures are thrown as std::runtime_error with
// texts beginning "FileDigest ERROR:" or "CDoubleBuffering".

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

class IMessageDigest {
public:
    virtual ~IMessageDigest() = default;
    // Adds length bytes; a negative length throws, 0 adds nothing but counts as data added.
    virtual void AddData(const unsigned char* data, int32_t length) = 0;
    // Writes the 16-byte digest and starts over; throws when nothing was added since the start.
    virtual void FinalDigest(unsigned char* out) = 0;
    virtual void Reset() = 0;
    // One compression of the 64-byte block the object holds.
    virtual void Transform() = 0;

    // The digest of the whole file (name in the ANSI code page) into out (16 bytes). Throws when the
    // file cannot be opened and, through FinalDigest, when it is empty.
    void DigestFile(const std::string& fileName, unsigned char* out);
};

// Opens a file for DigestFile: binary, denying nothing to other openers. The stream's fail state is
// set when the file cannot be opened. Windows: message_digest_win.cpp; other hosts: plain ifstream.
std::unique_ptr<std::istream> OpenDigestInput(const std::string& fileName);

// Hands one open stream out in pieces: the file is read in halves of 512 bytes into the caller's
// 1024-byte buffer, and every piece but the last has the piece length (384, six MD5 blocks).
class CDoubleBuffering {
public:
    static constexpr int32_t kBufferSize = 1024;
    static constexpr int32_t kHalfSize = 512;
    static constexpr int32_t kPieceLength = 384;

    // Throws when the stream is not open or is in a bad state; otherwise reads the first half.
    // The piece length is fixed for the reader's life; GetData refuses one outside 1 .. 512.
    CDoubleBuffering(std::istream& stream, unsigned char* buffer,
                     int32_t pieceLength = kPieceLength);

    // Writes the next piece to dest (room for the piece length) and returns its length; 0 once the
    // stream is exhausted.
    int32_t GetData(unsigned char* dest);

private:
    int32_t ReadInto(int32_t offset);

    std::istream& m_stream;
    int32_t m_nBufferSize;
    int32_t m_nHalfSize;
    int32_t iDataLen;
    int32_t m_nReadPos;
    int32_t m_nDataEnd;
    int32_t m_nSecondHalf;
    unsigned char* m_pBuffer;
    bool m_bFinished;
};
