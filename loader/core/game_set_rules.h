#pragma once
// The game settings dialog's decisions, apart from the window system: which display modes are
// offered, which combo-box entry a text selects, the texture names and numbers, and whether the
// saved display-settings file ends in a line break that may be cut.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The display modes of the current display, by number from 0.
class DisplayModeSource {
public:
    virtual ~DisplayModeSource() = default;
    // False when the display has no mode of that number (the first such number ends the list).
    virtual bool Mode(std::uint32_t number, std::uint32_t& width, std::uint32_t& height) const = 0;
};

// The distinct width and height pairs of at least 800 pixels' width and a height other than 0;
// the key holds the width in its high 32 bits and the height in its low 32 bits.
std::set<std::uint64_t> ListDisplayModes(const DisplayModeSource& source);

// "1024*768" for a key of ListDisplayModes.
std::string DisplayModeText(std::uint64_t key);

// The index of the first entry that begins with the text, ignoring the case of ASCII letters;
// -1 when there is none. An empty text selects none, as the combo box's own search has it.
int FindEntryBeginningWith(const std::vector<std::string>& entries, const std::string& text);

// The texture texts of the dialog, in the order of their numbers "0" to "3".
extern const char* const kTextureNames[4];
// "0" to "3" become their texture names; anything else stays as it is.
std::string TextureNameOf(const std::string& value);
// A texture name (exactly, case matters) becomes its number; anything else stays as it is.
std::string TextureNumberOf(const std::string& name);

// Splits "width*height" at its first "*"; without one the width is empty and the height is the
// whole text.
void SplitResolution(const std::string& resolution, std::string& width, std::string& height);

// The length the saved file is cut to: two bytes shorter when its last two bytes (given as read)
// are a CR LF line break, else unchanged, so saving twice leaves what saving once does.
std::int64_t LengthWithoutTrailingLineBreak(std::int64_t length, const std::string& lastTwoBytes);
