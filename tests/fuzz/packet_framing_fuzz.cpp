// Framing plus header, text, number and digest reads over any received bytes, handed out in pieces
// whose sizes come from the input too. A reference framer says which packets the bytes hold; each
// one must come out with exactly those bytes, capacity and write position; a reference reader
// says what the reads give; and what was read, written again, gives the bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "loader/link/packet.h"
#include "tests/fuzz/fuzz_ref.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned pieceSeed = data[0];
    const uint8_t* bytes = data + 1;
    const size_t count = size - 1;

    // The packets the bytes hold: length words from 4 up, each whole packet in turn.
    std::vector<std::vector<uint8_t>> expected;
    for (size_t at = 0; expected.size() < 8 && count - at >= 4;) {
        const int32_t length = Word(bytes + at);
        if (length < 4 || length > MAX_PACKET_LENGTH) break;
        // Huge length words only cost time allocating; the unit tests cover the maximum.
        if (length > (1 << 20)) return 0;
        if (count - at < static_cast<size_t>(length)) break;
        expected.emplace_back(bytes + at, bytes + at + length);
        at += static_cast<size_t>(length);
    }

    size_t pos = 0;
    unsigned step = 0;
    const RecvFn recv = [&](unsigned char* buf, int32_t len) -> int {
        Check(len > 0);
        if (pos >= count) return step % 2 ? 0 : -1;
        int n = static_cast<int>((pieceSeed >> (step++ % 8)) % 7) + 1;
        if (n > len) n = len;
        if (static_cast<size_t>(n) > count - pos) n = static_cast<int>(count - pos);
        std::memcpy(buf, bytes + pos, static_cast<size_t>(n));
        pos += static_cast<size_t>(n);
        return n;
    };
    for (size_t k = 0; k <= expected.size() && k < 8; ++k) {
        auto stream = ReceivePacket(recv);
        if (k == expected.size()) {  // what is left is no whole packet
            Check(stream == nullptr);
            break;
        }
        Check(stream != nullptr);
        const std::vector<uint8_t>& packet = expected[k];
        const int32_t length = static_cast<int32_t>(packet.size());
        Check(stream->Capacity() == length && stream->WritePos() == length &&
              stream->ReadPos() == 0 && std::memcmp(stream->Data(), packet.data(), packet.size()) == 0);

        RefReader ref{packet.data(), packet.size()};
        PacketHeader header;
        stream->ReadBytes(&header, sizeof header);
        const std::string refHeader = ref.Bytes(sizeof header);
        Check(std::memcmp(&header, refHeader.data(), sizeof header) == 0);

        Binary_Stream again(length);
        again.WriteBytes(&header, sizeof header);
        for (int i = 0; i < 16; ++i) {
            std::string text;
            int32_t value = 0;
            unsigned char digest[16];
            stream->ReadString(text).ReadInt32(value).ReadBytes(digest, sizeof digest);
            const std::string refText = ref.Text();
            const int32_t refValue = ref.Int();
            const std::string refDigest = ref.Bytes(sizeof digest);
            Check(text == refText && value == refValue &&
                  std::memcmp(digest, refDigest.data(), sizeof digest) == 0);
            Check(stream->ReadPos() == (ref.failed ? length : static_cast<int32_t>(ref.pos)));
            if (ref.failed) break;
            again.WriteString(text).WriteInt32(value).WriteBytes(digest, sizeof digest);
            Check(again.WritePos() == stream->ReadPos() &&
                  std::memcmp(again.Data(), packet.data(), ref.pos) == 0);
        }
    }
    return 0;
}
