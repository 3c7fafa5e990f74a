/*
 * Turns pixel functions and lists of entries into files on disk, with the image formats built byte
 * by byte. WritePng makes the rows, wraps them in a zlib stream and frames the parts with Chunk,
 * which relies on PutBE and Crc32; WriteBmp sends headers and rows straight to the file.
 * WriteInterfaceConfig writes Entry records as XML in which position carries the meaning. The
 * functions share no state, and the target folder must exist before a call.
 */
#pragma once
// Skin files written by the window tests: a PNG with alpha, BMP masks and images, and the
// skin description, entry by entry, in file order.

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace skintest {

// The CRC-32 that PNG uses, taken from the given index to the end of the vector, so it must run
// before anything more is appended.
inline uint32_t Crc32(const std::vector<unsigned char>& data, size_t from) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < data.size(); ++i) {
        c ^= data[i];
        // The bracket is all ones when the low bit is set and zero otherwise, so the polynomial is
        // mixed in only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Most significant byte first, as PNG wants: 240 becomes 00 00 00 F0.
inline void PutBE(std::vector<unsigned char>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

// The length counts the body alone, while the checksum covers type and body; start is therefore
// taken after the length is written. The type must have four characters.
inline void Chunk(std::vector<unsigned char>& png, const char* type,
                  const std::vector<unsigned char>& body) {
    PutBE(png, static_cast<uint32_t>(body.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    PutBE(png, Crc32(png, start));
}

// An RGBA PNG (stored, uncompressed deflate blocks); pixel(x, y) gives 0xAARRGGBB.
template <class Pixel>
void WritePng(const std::string& path, int w, int h, Pixel pixel) {
    std::vector<unsigned char> raw;
    for (int y = 0; y < h; ++y) {
        // Each row starts with filter type 0, meaning its bytes are stored unchanged.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            // From ARGB to the file's RGBA order: 0x80A02020 is written as A0 20 20 80.
            raw.push_back(static_cast<unsigned char>(p >> 16));
            raw.push_back(static_cast<unsigned char>(p >> 8));
            raw.push_back(static_cast<unsigned char>(p));
            raw.push_back(static_cast<unsigned char>(p >> 24));
        }
    }
    std::vector<unsigned char> z = {0x78, 0x01};
    size_t pos = 0;
    // A stored block holds at most 65535 bytes. A 240 by 160 picture has 160 * 961 = 153760 bytes
    // and takes blocks of 65535, 65535 and 22690. Only the last has the final flag.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        // The length and its complement go low byte first, unlike PNG's own numbers.
        z.push_back(static_cast<unsigned char>(n));
        z.push_back(static_cast<unsigned char>(n >> 8));
        z.push_back(static_cast<unsigned char>(~n));
        z.push_back(static_cast<unsigned char>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the uncompressed bytes, filter bytes included; it closes the zlib stream.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBE(z, (b << 16) | a);
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr;
    PutBE(ihdr, static_cast<uint32_t>(w));
    PutBE(ihdr, static_cast<uint32_t>(h));
    // Eight bits per channel, colour type 6 (RGBA), then the standard compression and filter
    // methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    // Binary mode keeps Windows from writing each 0x0A byte as two bytes.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
}

// A 24-bit BMP; colour(x, y) gives a COLORREF, y from the top.
template <class Colour>
void WriteBmp(const std::string& path, int w, int h, Colour colour) {
    // Rows are padded to a multiple of four bytes: 20 pixels take 60 bytes, and 21 pixels take 64
    // instead of 63.
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(stride * h);
    ih.biSize = sizeof(ih);
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biCompression = BI_RGB;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fh), sizeof(fh));
    out.write(reinterpret_cast<const char*>(&ih), sizeof(ih));
    std::vector<unsigned char> row(static_cast<size_t>(stride), 0);
    // A positive biHeight means the bottom row comes first, so the rows are written from the last
    // one up.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colour(x, y);
            row[x * 3 + 0] = GetBValue(c);
            row[x * 3 + 1] = GetGValue(c);
            row[x * 3 + 2] = GetRValue(c);
        }
        out.write(reinterpret_cast<const char*>(row.data()), stride);
    }
}

// One entry of the description: its common element and its kind element's attributes.
struct Entry {
    bool shown = true;
    int left = 0, top = 0, width = 10, height = 10;
    // The attribute values in the order they are written; their number and meaning depend on the
    // entry's place in the list.
    std::vector<std::string> kind;
};

// Works in one pass, so the ampersand of an inserted entity isn't escaped again. The values stand
// in double quotes, so an apostrophe can stay.
inline std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

// The description: folder, picture and mask, update flag, then the 30 entries in file order.
inline void WriteInterfaceConfig(const std::string& path, const std::string& skinFolder,
                                 const std::string& picture, const std::string& mask,
                                 const std::vector<Entry>& entries) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Interface>\n";
    // Attributes are numbered from 1: back.png and mask.bmp give a1="back.png" a2="mask.bmp".
    auto element = [&](const std::vector<std::string>& values) {
        xml += "  <E";
        int i = 0;
        for (const std::string& v : values) xml += " a" + std::to_string(++i) + "=\"" + Escape(v) + "\"";
        xml += "/>\n";
    };
    element({skinFolder});
    element({picture, mask});
    element({"0"});
    for (const Entry& e : entries) {
        element({"t1", "t2", e.shown ? "1" : "0", std::to_string(e.left), std::to_string(e.top),
                 std::to_string(e.width), std::to_string(e.height)});
        // Written even when kind is empty, so that each entry keeps its two elements and later
        // ones don't shift.
        element(e.kind);
    }
    xml += "</Interface>\n";
    std::ofstream(path, std::ios::binary) << xml;
}

}  // namespace skintest
