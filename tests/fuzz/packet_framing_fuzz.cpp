// Framing plus header, text, number and digest reads over any received bytes, handed out in pieces
// whose sizes come from the input too. A reference framer says which packets the bytes hold; each
// one must come out with exactly those bytes, capacity and write position; after the last one the
// framer must have stopped where the reference says (right after a refused length word, or at
// the end of the bytes); a reference reader says what the reads give; what was read, written
// again, gives the bytes it was read from; and a text that fills a stream exactly is written
// whole, one byte more nothing at all.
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
    // Where the receive position must stand once no further packet comes out: right after a
    // refused length word (no byte of its packet is read), else at the end of the bytes.
    std::vector<std::vector<uint8_t>> expected;
    size_t stopAt = count;
    for (size_t at = 0; expected.size() < 8;) {
        if (count - at < 4) break;
        const int32_t length = Word(bytes + at);
        if (length < 4 || length > MAX_PACKET_LENGTH) {
            stopAt = at + 4;
            break;
        }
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
            Check(stream == nullptr && pos == stopAt);
            break;
        }
        Check(stream != nullptr);
        const std::vector<uint8_t>& packet = expected[k];
        const int32_t length = static_cast<int32_t>(packet.size());
        Check(stream->Capacity() == length && stream->WritePos() == length &&
              stream->ReadPos() == 0 && std::memcmp(stream->Data(), packet.data(), packet.size()) == 0);

        // The packet's bytes as one text: a stream of exactly 4 + length bytes takes it whole,
        // one byte smaller nothing at all.
        const std::string whole(reinterpret_cast<const char*>(packet.data()), packet.size());
        Binary_Stream fits(length + 4), tight(length + 3);
        fits.WriteString(whole);
        tight.WriteString(whole);
        Check(fits.WritePos() == length + 4 && Word(fits.Data()) == length &&
              std::memcmp(fits.Data() + 4, packet.data(), packet.size()) == 0);
        Check(tight.WritePos() == 0);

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
