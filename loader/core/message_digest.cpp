#include "loader/core/message_digest.h"

#include <clocale>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// Makes the user's default locale the process-wide one for as long as it lives, so that the file
// name is understood in the user's code page; the previous locale comes back on every path.
class UserLocaleScope {
public:
    UserLocaleScope() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        if (current) m_previous = current;
        std::setlocale(LC_ALL, "");
    }
    ~UserLocaleScope() {
        if (!m_previous.empty()) std::setlocale(LC_ALL, m_previous.c_str());
    }
    UserLocaleScope(const UserLocaleScope&) = delete;
    UserLocaleScope& operator=(const UserLocaleScope&) = delete;

private:
    std::string m_previous;
};

}  // namespace

void IMessageDigest::DigestFile(const std::string& fileName, unsigned char* out) {
    std::unique_ptr<std::istream> file;
    {
        UserLocaleScope locale;
        file = OpenDigestInput(fileName);
    }
    if (!file || file->fail())
        throw std::runtime_error(
            "FileDigest ERROR: in IMessageDigest::DigestFile(): Cannot open File " + fileName + "!");
    Reset();
    unsigned char buffer[CDoubleBuffering::kBufferSize] = {0};
    unsigned char piece[CDoubleBuffering::kPieceLength] = {0};
    CDoubleBuffering reader(*file, buffer);
    for (int32_t n = reader.GetData(piece); n >= 1; n = reader.GetData(piece)) AddData(piece, n);
    file.reset();
    FinalDigest(out);
}

CDoubleBuffering::CDoubleBuffering(std::istream& stream, unsigned char* buffer, int32_t pieceLength)
    : m_stream(stream), m_nBufferSize(kBufferSize), m_nHalfSize(kHalfSize), iDataLen(pieceLength),
      m_nReadPos(0), m_nDataEnd(0), m_nSecondHalf(0), m_pBuffer(buffer), m_bFinished(false) {
    // A file stream says whether it has a file open; any stream whose open failed is in fail state.
    const auto* file = dynamic_cast<const std::filebuf*>(m_stream.rdbuf());
    if (!m_stream.rdbuf() || (file && !file->is_open()) || m_stream.fail())
        throw std::runtime_error("CDoubleBuffering: Referenced File not Opened or in Bad State!");
    m_nDataEnd = ReadInto(0);
}

int32_t CDoubleBuffering::ReadInto(int32_t offset) {
    m_stream.read(reinterpret_cast<char*>(m_pBuffer + offset), m_nHalfSize);
    return static_cast<int32_t>(m_stream.gcount());
}

int32_t CDoubleBuffering::GetData(unsigned char* dest) {
    if (iDataLen < 1 || iDataLen > m_nHalfSize)
        throw std::runtime_error("CDoubleBuffering::GetData(): Illegal iDataLen!");
    if (m_bFinished) return 0;
    const int32_t end = m_nReadPos + iDataLen;
    if (end < m_nDataEnd) {
        std::memcpy(dest, m_pBuffer + m_nReadPos, static_cast<size_t>(iDataLen));
        m_nReadPos = end;
        return iDataLen;
    }
    // No more data: the end of the file, or a read that failed (the stream went bad without
    // reaching the end); the second half may not have been refilled, so nothing beyond the valid
    // data may be handed out.
    if (!m_stream.good()) {
        const int32_t n = m_nDataEnd - m_nReadPos;
        if (n > 0) std::memcpy(dest, m_pBuffer + m_nReadPos, static_cast<size_t>(n));
        m_bFinished = true;
        return n;
    }
    if (m_nSecondHalf == 0) {
        // The first half is all the valid data: fill the second half behind it.
        m_nDataEnd += ReadInto(m_nDataEnd);
        if (end > m_nDataEnd) {
            const int32_t n = m_nDataEnd - m_nReadPos;
            std::memcpy(dest, m_pBuffer + m_nReadPos, static_cast<size_t>(n));
            m_bFinished = true;
            return n;
        }
        std::memcpy(dest, m_pBuffer + m_nReadPos, static_cast<size_t>(iDataLen));
        m_nReadPos = end;
        m_nSecondHalf = 1;
        return iDataLen;
    }
    // The piece reaches the end of the buffer: refill the first half and wrap around to it.
    const int32_t got = ReadInto(0);
    m_nDataEnd = got;
    const int32_t wrap = end % m_nBufferSize;
    const int32_t tail = m_nBufferSize - m_nReadPos;
    if (tail > 0) std::memcpy(dest, m_pBuffer + m_nReadPos, static_cast<size_t>(tail));
    if (wrap > got) {
        if (got > 0) std::memcpy(dest + tail, m_pBuffer, static_cast<size_t>(got));
        m_bFinished = true;
        return tail + got;
    }
    if (iDataLen > tail) std::memcpy(dest + tail, m_pBuffer, static_cast<size_t>(iDataLen - tail));
    m_nReadPos = wrap;
    m_nSecondHalf = 0;
    return iDataLen;
}
