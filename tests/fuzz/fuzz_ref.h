#pragma once
// What the fuzz targets share: the failure that libFuzzer reports, and a plain reference of the
// packet read rule (a field that does not fit reads as 0 or empty, and so does every later one).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

inline void Check(bool ok) {
    if (!ok) std::abort();
}

inline int32_t Word(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

struct RefReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool failed = false;

    bool Fits(int64_t n) const { return !failed && n >= 0 && int64_t(size - pos) >= n; }
    int32_t Int() {
        if (!Fits(4)) return failed = true, 0;
        const int32_t v = Word(data + pos);
        pos += 4;
        return v;
    }
    std::string Text() {
        if (!Fits(4)) return failed = true, std::string();
        const int32_t n = Word(data + pos);
        if (n < 0 || !Fits(int64_t(4) + n)) return failed = true, std::string();
        std::string t(reinterpret_cast<const char*>(data + pos + 4), static_cast<size_t>(n));
        pos += 4 + static_cast<size_t>(n);
        return t;
    }
    std::string Bytes(size_t n) {
        if (!Fits(static_cast<int64_t>(n))) return failed = true, std::string(n, '\0');
        std::string t(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return t;
    }
    // Where the stream's read position must be: at the end once a read failed.
    int32_t StreamPos() const { return static_cast<int32_t>(failed ? size : pos); }
};

// Small prefixes of a fuzz input that set up what is not read from the packet.
struct InputCursor {
    const uint8_t* data;
    size_t size;
    uint8_t Byte() {
        if (!size) return 0;
        --size;
        return *data++;
    }
    std::string Bytes(size_t n) {
        if (n > size) n = size;
        std::string s(reinterpret_cast<const char*>(data), n);
        data += n;
        size -= n;
        return s;
    }
    std::string ShortText() { return Bytes(Byte() % 32); }
};
