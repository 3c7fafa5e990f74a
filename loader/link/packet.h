#pragma once
// Packets of the server link: header, packet types, building and sending, and the framing of the
// received byte stream. The socket's send and receive operations come in as parameters.

#include <cstdint>
#include <functional>
#include <memory>

#include "loader/link/binary_stream.h"

struct PacketHeader {
    int32_t length;  // the whole packet, header included
    int32_t type;
    int32_t result;  // 0 in what the launcher sends; the result or subtype in a server reply
};
static_assert(sizeof(PacketHeader) == 12, "PacketHeader is three int32 words on the wire");

constexpr int32_t PACKET_HEADER_SIZE = 12;
constexpr int32_t UPLOAD_HEADER_SIZE = 16;  // PKT_FILE_UPLOAD has a fourth word, the part

// Packet types.
constexpr int32_t PKT_VERSION = 1;
constexpr int32_t PKT_MACHINE_REPORT = 3;
constexpr int32_t PKT_FILE_UPLOAD = 4;
constexpr int32_t PKT_LOGIN = 10;

// Parts of PKT_FILE_UPLOAD.
constexpr int32_t UPLOAD_BEGIN = 1;
constexpr int32_t UPLOAD_DATA = 2;
constexpr int32_t UPLOAD_END = 3;

// Subtypes of the server's PKT_VERSION reply.
constexpr int32_t VERSION_UP_TO_DATE = 0;
constexpr int32_t VERSION_SELF_UPDATE = 1;
constexpr int32_t VERSION_PATCH = 2;

// Buffer capacities of the packets the launcher sends.
constexpr int32_t LOGIN_CAPACITY = 100;
constexpr int32_t MACHINE_REPORT_CAPACITY = 1000;
constexpr int32_t UPLOAD_CAPACITY = 1000;
constexpr int32_t UPLOAD_DATA_BUFFER = 10246;
constexpr int32_t UPLOAD_DATA_MAX = 10224;  // file bytes per data packet (packet at most 10240)
constexpr int32_t VERSION_REPORT_CAPACITY = 200;

// Largest packet the launcher accepts from the server (32 MiB). A version reply with 100 000
// digests and 10 000 chain pairs takes about 5 MiB; longer length words are refused before
// anything is allocated.
constexpr int32_t MAX_PACKET_LENGTH = 32 * 1024 * 1024;

// The socket's send: all `length` bytes in one operation; 0 on success, else the socket error.
using SendFn = std::function<int(const unsigned char* data, int32_t length)>;
// The socket's receive: like recv(), the number of bytes read (at most `length`), 0 when the peer
// has closed the connection, below 0 on failure.
using RecvFn = std::function<int(unsigned char* buffer, int32_t length)>;

// Reserves the header (and writes the part word of an upload packet) in an empty stream.
void BeginPacket(Binary_Stream& stream, int32_t type, int32_t part = 0);
// Stores length (write position minus read position), type and result 0 at the start.
void FinishPacket(Binary_Stream& stream, int32_t type);
// The send's result when a packet's storage could not be had (the value of WSAENOBUFS).
constexpr int PACKET_NO_BUFFERS = 10055;

// Sends the bytes from the read position to the write position with one send; a stream that
// could not get its storage sends nothing and gives PACKET_NO_BUFFERS.
int SendPacket(Binary_Stream& stream, const SendFn& send);

// Builds one packet in a stream of the given capacity (header, then what `writeBody` writes),
// sends it and destroys the stream. Returns the send's result, or PACKET_NO_BUFFERS without
// sending when the stream could not get its storage.
int BuildAndSendPacket(int32_t type, int32_t capacity,
                       const std::function<void(Binary_Stream&)>& writeBody, const SendFn& send,
                       int32_t part = 0);

// Receives exactly `length` bytes, gathering partial receives. False when the peer closed or the
// receive failed before all bytes were in.
bool ReceiveExactly(const RecvFn& recv, unsigned char* buffer, int32_t length);

// Cuts one packet out of the byte stream: its length word, then the rest. The stream returned has
// capacity and write position equal to the length, read position 0. Null is a failed receive: a
// length word below 4 or above MAX_PACKET_LENGTH (no further byte is read), or a close or failure
// before the packet was whole (what was read is dropped).
std::unique_ptr<Binary_Stream> ReceivePacket(const RecvFn& recv);
