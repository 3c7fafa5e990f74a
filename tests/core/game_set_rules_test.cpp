/*
 * Checks the rules behind the game's settings choices: which display modes are offered, which list
 * entry a saved text selects, how texture numbers and names convert, how a resolution text splits,
 * and what length remains once a trailing line break is cut. A fake source feeds fixed width and
 * height pairs to the mode listing, whose 64-bit keys are turned into text for comparison. The
 * tests share no state, so their order does not matter.
 */
#include "loader/core/game_set_rules.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class ListedModes : public DisplayModeSource {
public:
    explicit ListedModes(std::vector<std::pair<std::uint32_t, std::uint32_t>> modes)
        : m_modes(std::move(modes)) {}
    // The count goes up before the range check, so the failing request that ends a listing is
    // counted too. On failure width and height keep their old values.
    bool Mode(std::uint32_t number, std::uint32_t& width, std::uint32_t& height) const override {
        ++m_asked;
        if (number >= m_modes.size()) return false;
        width = m_modes[number].first;
        height = m_modes[number].second;
        return true;
    }
    mutable std::uint32_t m_asked = 0;

private:
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_modes;
};

// A set iterates in ascending key order, so the texts come out by numeric width, then height:
// 800*601 stands before 1024*768, although plain text sorting would reverse them.
std::vector<std::string> Texts(const std::set<std::uint64_t>& modes) {
    std::vector<std::string> texts;
    for (std::uint64_t m : modes) texts.push_back(DisplayModeText(m));
    return texts;
}

TEST(GameSetModes, WidthOver799AndHeightNotZeroEachPairOnce) {
    // Depths and rates repeat a pair; the list ends at the first number that fails.
    ListedModes source({{640, 480}, {800, 600}, {800, 600}, {799, 1200}, {1024, 0},
                        {1680, 1050}, {1024, 768}, {1024, 768}, {800, 601}});
    const std::set<std::uint64_t> modes = ListDisplayModes(source);
    EXPECT_EQ(Texts(modes), (std::vector<std::string>{"800*600", "800*601", "1024*768", "1680*1050"}));
    // Numbers 0 to 8 succeed and 9 fails, which makes ten requests: nothing is asked twice or
    // after the failure.
    EXPECT_EQ(source.m_asked, 10u);
    // The width fills the upper 32 bits and the height the lower. The ull suffix matters, since
    // shifting a 32-bit int by 32 is undefined.
    EXPECT_EQ(modes.count((1680ull << 32) | 1050), 1u);
}

TEST(GameSetModes, NoWideEnoughModeGivesNone) {
    ListedModes source({{640, 480}, {320, 200}, {799, 600}});
    EXPECT_TRUE(ListDisplayModes(source).empty());
    ListedModes none({});
    EXPECT_TRUE(ListDisplayModes(none).empty());
}

TEST(GameSetModes, KeyKeepsWidthsAndHeightsBeyond16Bits) {
    // Both values exceed 65535; cut to 16 bits they would read 4464*1.
    ListedModes source({{70000, 65537}});
    EXPECT_EQ(Texts(ListDisplayModes(source)), std::vector<std::string>{"70000*65537"});
}

TEST(GameSetSelection, FirstEntryBeginningWithTheTextIgnoringCase) {
    const std::vector<std::string> textures = {"MOST HIGH", "HIGH", "NORMAL", "LOW"};
    const std::vector<std::string> modes = {"1024*768", "1280*1024", "1680*1050", "800*600"};
    // "h" gives 1 because "MOST HIGH" contains an h but does not begin with one. "LOWEST" is
    // longer than "LOW" and finds nothing, and an empty text selects no entry although it is a
    // prefix of them all.
    const struct {
        const std::vector<std::string>* entries;
        const char* text;
        int index;
    } cases[] = {
        {&textures, "HIGH", 1},     {&textures, "high", 1},  {&textures, "h", 1},
        {&textures, "most", 0},     {&textures, "Low", 3},   {&textures, "5", -1},
        {&textures, "LOWEST", -1},  {&textures, "", -1},      {&modes, "1280*1024", 1},
        {&modes, "1*", -1},         {&modes, "1", 0},        {&modes, "*", -1},
        {&modes, "1600*1200", -1},  {&modes, "800*600", 3},  {&modes, "\xB4\xF2", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindEntryBeginningWith(*c.entries, c.text), c.index);
    }
    EXPECT_EQ(FindEntryBeginningWith({}, ""), -1);
}

TEST(GameSetTexture, NumbersAndNamesBothWays) {
    const char* numbers[] = {"0", "1", "2", "3"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(TextureNameOf(numbers[i]), kTextureNames[i]);
        EXPECT_EQ(TextureNumberOf(kTextureNames[i]), numbers[i]);
    }
    // Anything else stays: read as text, written as it is.
    for (const char* other : {"4", "-1", "00", " 1", "h", ""}) EXPECT_EQ(TextureNameOf(other), other);
    // Names must match exactly, case and trailing blanks included, unlike the entry search above.
    for (const char* other : {"high", "Most High", "LOW ", ""}) EXPECT_EQ(TextureNumberOf(other), other);
}

TEST(GameSetResolution, SplitAtTheFirstStar) {
    // Without a star the whole text becomes the height, so "1024" leaves the width empty.
    const struct {
        const char* text;
        const char* width;
        const char* height;
    } cases[] = {
        {"1024*768", "1024", "768"}, {"*", "", ""},     {"", "", ""},
        {"1024", "", "1024"},        {"1*2*3", "1", "2*3"}, {"*768", "", "768"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Non-empty starting values prove that both outputs are overwritten, even for an empty
        // text.
        std::string width = "x", height = "y";
        SplitResolution(c.text, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(GameSetSavedFile, OnlyATrailingCrLfIsCut) {
    // Both characters must be there in the order CR, LF; a lone one or the reversed pair leaves
    // the length alone.
    const struct {
        std::int64_t length;
        std::string last;
        std::int64_t cut;
    } cases[] = {
        {120, "\r\n", 118}, {2, "\r\n", 0},   {120, "=0", 120}, {120, "\n\r", 120},
        {120, "0\n", 120},  {120, "0\r", 120}, {1, "", 1},       {0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(LengthWithoutTrailingLineBreak(c.length, c.last), c.cut);
    }
}

}  // namespace
