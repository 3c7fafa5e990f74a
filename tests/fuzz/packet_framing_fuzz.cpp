// Framing plus header and text reads over arbitrary received bytes, handed out in pieces whose
// sizes come from the input too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "loader/link/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned pieceSeed = data[0];
    const uint8_t* bytes = data + 1;
    const size_t count = size - 1;
    // Huge length words only cost time allocating; the unit tests cover the maximum.
    if (count >= 4 && (bytes[3] != 0 || bytes[2] > 0x0f)) return 0;
    size_t pos = 0;
    unsigned step = 0;
    const RecvFn recv = [&](unsigned char* buf, int32_t len) -> int {
        if (pos >= count) return step % 2 ? 0 : -1;
        int n = static_cast<int>((pieceSeed >> (step++ % 8)) % 7) + 1;
        if (n > len) n = len;
        if (static_cast<size_t>(n) > count - pos) n = static_cast<int>(count - pos);
        std::memcpy(buf, bytes + pos, static_cast<size_t>(n));
        pos += static_cast<size_t>(n);
        return n;
    };
    for (int packets = 0; packets < 8; ++packets) {
        auto stream = ReceivePacket(recv);
        if (!stream) break;
        PacketHeader header;
        stream->ReadBytes(&header, sizeof header);
        for (int i = 0; i < 16; ++i) {
            std::string text;
            int32_t value = 0;
            unsigned char digest[16];
            stream->ReadString(text).ReadInt32(value).ReadBytes(digest, sizeof digest);
            if (stream->ReadPos() > stream->Capacity()) std::abort();
        }
    }
    return 0;
}
