/*
 * Frames packets in both directions, with the socket passed in as callbacks. Outgoing, header
 * space is skipped, the body written behind it, and the header filled in last, once the length is
 * known. Incoming, the length word is read and checked before it sizes the buffer.
 */
#include "loader/link/packet.h"

void BeginPacket(Binary_Stream& stream, int32_t type, int32_t part) {
    stream.SetWritePos(stream.WritePos() + PACKET_HEADER_SIZE);
    if (type == PKT_FILE_UPLOAD) stream.WriteInt32(part);
}

void FinishPacket(Binary_Stream& stream, int32_t type) {
    const int32_t length = stream.WritePos() - stream.ReadPos();
    const int32_t end = stream.WritePos();
    // Goes back over the reserved 12 bytes, then returns to the end, which SendPacket needs to
    // send the whole packet.
    stream.SetWritePos(0);
    stream.WriteInt32(length).WriteInt32(type).WriteInt32(0);
    stream.SetWritePos(end);
}

int SendPacket(Binary_Stream& stream, const SendFn& send) {
    if (stream.Capacity() <= 0) return PACKET_NO_BUFFERS;
    return send(stream.Data() + stream.ReadPos(), stream.WritePos() - stream.ReadPos());
}

int BuildAndSendPacket(int32_t type, int32_t capacity,
                       const std::function<void(Binary_Stream&)>& writeBody, const SendFn& send,
                       int32_t part) {
    Binary_Stream stream(capacity);
    if (capacity <= 0 || stream.Capacity() != capacity) return PACKET_NO_BUFFERS;
    BeginPacket(stream, type, part);
    if (writeBody) writeBody(stream);
    FinishPacket(stream, type);
    return SendPacket(stream, send);
}

bool ReceiveExactly(const RecvFn& recv, unsigned char* buffer, int32_t length) {
    int32_t got = 0;
    while (got < length) {
        const int n = recv(buffer + got, length - got);
        if (n <= 0) return false;
        got += n > length - got ? length - got : n;
    }
    return true;
}

std::unique_ptr<Binary_Stream> ReceivePacket(const RecvFn& recv) {
    unsigned char word[4];
    if (!ReceiveExactly(recv, word, 4)) return nullptr;
    // Low byte first: 10 01 00 00 hex gives 272. A set top bit makes the length negative, so the
    // lower bound refuses it.
    const int32_t length = static_cast<int32_t>(uint32_t(word[0]) | (uint32_t(word[1]) << 8) |
                                                (uint32_t(word[2]) << 16) |
                                                (uint32_t(word[3]) << 24));
    if (length < 4 || length > MAX_PACKET_LENGTH) return nullptr;
    auto stream = std::make_unique<Binary_Stream>(length);
    if (stream->Capacity() != length) return nullptr;  // storage could not be allocated
    stream->WriteInt32(length);
    if (!ReceiveExactly(recv, stream->Data() + 4, length - 4)) return nullptr;
    // The receive filled the storage directly, so the write position still stands at 4, behind the
    // length word.
    stream->SetWritePos(length);
    return stream;
}
