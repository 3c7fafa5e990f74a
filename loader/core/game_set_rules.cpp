/*
 * Holds the settings dialog's choices as functions of strings and numbers. Display modes become
 * sorted keys and then list texts; values from the ini file become list entries and, on saving,
 * numbers again. No state is kept between calls.
 */
#include "loader/core/game_set_rules.h"

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool BeginsWithNoCase(const std::string& entry, const std::string& prefix) {
    if (prefix.size() > entry.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(entry[i]) != LowerAscii(prefix[i])) return false;
    return true;
}

}  // namespace

// The position is the number stored in the ini file: "2" is NORMAL. Reordering would change what
// saved files mean.
const char* const kTextureNames[4] = {"MOST HIGH", "HIGH", "NORMAL", "LOW"};

std::set<std::uint64_t> ListDisplayModes(const DisplayModeSource& source) {
    std::set<std::uint64_t> modes;
    std::uint32_t width = 0, height = 0;
    for (std::uint32_t number = 0; source.Mode(number, width, height); ++number) {
        // The width is widened before the shift, since shifting 32 bits by 32 is undefined. Modes
        // differing only in refresh rate share a key and are kept once.
        if (width > 799 && height != 0)
            modes.insert((static_cast<std::uint64_t>(width) << 32) | height);
        // Stops before the number wraps to 0 and the listing starts over.
        if (number == UINT32_MAX) break;
    }
    return modes;
}

std::string DisplayModeText(std::uint64_t key) {
    return std::to_string(static_cast<std::uint32_t>(key >> 32)) + "*" +
           std::to_string(static_cast<std::uint32_t>(key & 0xFFFFFFFFu));
}

int FindEntryBeginningWith(const std::vector<std::string>& entries, const std::string& text) {
    if (text.empty()) return -1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (BeginsWithNoCase(entries[i], text)) return static_cast<int>(i);
    return -1;
}

std::string TextureNameOf(const std::string& value) {
    for (int i = 0; i < 4; ++i)
        if (value == std::to_string(i)) return kTextureNames[i];
    return value;
}

std::string TextureNumberOf(const std::string& name) {
    for (int i = 0; i < 4; ++i)
        if (name == kTextureNames[i]) return std::to_string(i);
    return name;
}

// "1024*768" gives "1024" and "768"; a second star would stay in the height.
void SplitResolution(const std::string& resolution, std::string& width, std::string& height) {
    const std::size_t star = resolution.find('*');
    if (star == std::string::npos) {
        width.clear();
        height = resolution;
        return;
    }
    width = resolution.substr(0, star);
    height = resolution.substr(star + 1);
}

std::int64_t LengthWithoutTrailingLineBreak(std::int64_t length, const std::string& lastTwoBytes) {
    if (length >= 2 && lastTwoBytes == "\r\n") return length - 2;
    return length;
}
