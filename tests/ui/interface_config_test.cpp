// The skin reader on files written by the test: by position only, conversions, partial loads,
// the browser panes' file order, the distribution identifier and value copies.
#include "loader/ui/interface_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "loader/ui/distribute_id.h"

namespace fs = std::filesystem;

namespace {

// Kind-element attribute counts of the 30 file entries, in file order.
int KindCount(int entry) {
    // Entries count from 1 and the limits rise, so each test needs only its upper bound: entry 8
    // is past 6 and gets 3. Entry 30 falls through to the same count as a label.
    if (entry <= 3) return 6;   // labels
    if (entry <= 5) return 8;   // bars
    if (entry == 6) return 7;   // start button
    if (entry <= 10) return 3;  // buttons
    if (entry <= 26) return 4;  // link buttons
    if (entry <= 29) return 1;  // browser panes
    return 6;                   // server list
}

using Element = std::vector<std::string>;

// The 63 elements of a complete skin with a distinct value in every attribute.
std::vector<Element> CompleteSkin() {
    // Three header elements are followed by two per entry, 3 + 2 * 30 = 63. The common element of
    // entry n is therefore at index 3 + 2 * (n - 1) and its kind element right after it; the tests
    // below use these indexes to damage or replace single attributes.
    std::vector<Element> e;
    e.push_back({"Skin\\"});
    e.push_back({"back.png", "mask.bmp"});
    e.push_back({"1"});
    for (int n = 1; n <= 30; ++n) {
        const std::string s = std::to_string(n);
        // The order is two texts, the shown flag, left, top, width and height. Entry 12 gets left
        // 120, top 121, width 112 and height 212, so a value that lands in the wrong field or
        // entry shows up.
        e.push_back({"a" + s, "b" + s, "TRUE", std::to_string(n * 10), std::to_string(n * 10 + 1),
                     std::to_string(n + 100), std::to_string(n + 200)});
        Element kind;
        const int count = KindCount(n);
        for (int i = 1; i <= count; ++i) kind.push_back("k" + s + "_" + std::to_string(i));
        // Labels, bars and the server list have numeric and flag attributes, so the generated "k"
        // texts are replaced by values that convert. For entry 5 that means red 5, green 6, blue 7
        // and font size 13.
        if (count == 6) kind = {std::to_string(n), std::to_string(n + 1), std::to_string(n + 2),
                                "true", "Face" + s, std::to_string(n + 8)};
        if (count == 8) kind = {"bar" + s + ".bmp", "1", std::to_string(n), std::to_string(n + 1),
                                std::to_string(n + 2), "0", "Face" + s, std::to_string(n + 8)};
        e.push_back(kind);
    }
    return e;
}

// Says how Xml spells a skin without touching the values, so that the same elements can be written
// under other names and with additions the reader has to pass over.
struct Style {
    std::string root = "InterfaceConfig";
    std::string element = "Item";  // numbered per element: Item1, Item2...
    std::string attribute = "v";   // numbered per attribute
    bool comments = false;
    int extraAttributes = 0;
};

// Works character by character, so the ampersands it inserts are not escaped again. Web addresses
// with several parameters need it, as a bare ampersand is not allowed in an attribute value.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

// Element numbers run through the whole file, from Item1 to Item63 for a complete skin, while
// attribute numbers restart in each element. Extra attributes come after the real ones, so they do
// not shift any position. An element with an empty list is still written, just without attributes.
std::string Xml(const std::vector<Element>& elements, const Style& style = Style()) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" << style.root << ">\n";
    int i = 0;
    for (const Element& e : elements) {
        ++i;
        if (style.comments) out << "  <!-- element " << i << " -->\n  some text\n";
        out << "  <" << style.element << i;
        int a = 0;
        for (const std::string& v : e) out << ' ' << style.attribute << ++a << "=\"" << Escape(v) << '"';
        for (int x = 0; x < style.extraAttributes; ++x) out << " extra" << x << "=\"ignored\"";
        out << "/>\n";
    }
    out << "</" << style.root << ">\n";
    return out.str();
}

// Every field, in order: two descriptions are equal exactly when the loads were.
std::string Dump(const CInterfaceConfig& c) {
    // The result is one line for the header and one for each of the 30 entries, which lets a test
    // address an entry by its line. A field added to the description must be added here as well,
    // or the comparisons will not notice it.
    std::ostringstream o;
    auto base = [&](const CCtrlBaseInfo& b) {
        // The common part does not end the line; the code for each kind of entry adds its own
        // fields and then the line break.
        o << b.m_strText1 << '|' << b.m_strText2 << '|' << b.m_bShown << '|' << b.m_nLeft << '|'
          << b.m_nTop << '|' << b.m_nWidth << '|' << b.m_nHeight << '|';
    };
    auto label = [&](const CZColorStaticInfo& l) {
        base(l);
        o << l.m_nRed << '|' << l.m_nGreen << '|' << l.m_nBlue << '|' << l.m_bBold << '|'
          << l.m_strFontFace << '|' << l.m_nFontSize << '\n';
    };
    auto bar = [&](const CZProgressInfo& p) {
        o << p.m_strBarImage << '|' << p.m_bDefaultStyle << '|';
        label(p);
    };
    auto button = [&](const CZButtonInfo& b) {
        base(b);
        o << b.m_strNormalImage << '|' << b.m_strHoverImage << '|' << b.m_strPressedImage << '|';
    };
    auto link = [&](const CZWebLinkButtonInfo& l) {
        button(l);
        o << l.m_strURL << '\n';
    };
    o << c.m_bLoaded << '|' << c.m_strSkinFolder << '|' << c.m_strBackgroundImage << '|'
      << c.m_strMaskImage << '|' << c.m_bUpdateWithoutClick << '\n';
    label(c.m_infoProgressInfo);
    label(c.m_infoNowVersion);
    label(c.m_infoNewVersion);
    bar(c.m_infoNowProgress);
    bar(c.m_infoTotalProgress);
    const CZStartButtonInfo& s = c.m_infoStartGame;
    base(s);
    o << s.m_strReadyNormalImage << '|' << s.m_strReadyHoverImage << '|' << s.m_strReadyPressedImage
      << '|' << s.m_strNotReadyNormalImage << '|' << s.m_strNotReadyHoverImage << '|'
      << s.m_strNotReadyPressedImage << '|' << s.m_strBusyImage << '\n';
    for (const CZButtonInfo* b : {&c.m_infoGameConfig, &c.m_infoMinimize, &c.m_infoColse,
                                  &c.m_infoQuitGame}) {
        button(*b);
        o << '\n';
    }
    for (const CZWebLinkButtonInfo* l :
         {&c.m_infoHomepage, &c.m_infoGameFeature, &c.m_infoGameScreenshot,
          &c.m_infoOriginalPainting, &c.m_infoDownloadCenter, &c.m_infoMovie, &c.m_infoFAQ,
          &c.m_infoGameBBS, &c.m_infoRankingList, &c.m_infoPathDownload, &c.m_infoRegisterAccount,
          &c.m_infoPlayerManual, &c.m_infoPointPay, &c.m_infoReserved_1, &c.m_infoReserved_2,
          &c.m_infoReserved_3})
        link(*l);
    for (const CExplorerInfo* e : {&c.m_infoBrowser1028, &c.m_infoBrowser1029, &c.m_infoBrowser1030}) {
        base(*e);
        o << e->m_strURL << '\n';
    }
    const CZListBoxInfo& l = c.m_infoServerList;
    base(l);
    o << l.m_nRed << '|' << l.m_nGreen << '|' << l.m_nBlue << '|' << l.m_bBold << '|'
      << l.m_strFontFace << '|' << l.m_nFontSize << '\n';
    return o.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // The line break at the end of the text adds no empty last line, so a dump gives exactly 31
    // lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Gives each test a folder of its own, in which the skin file and DistributeID.dat lie side by
// side. Loads within one test share that folder: LoadXml overwrites the previous skin, but an
// identifier file stays until it is replaced or removed.
class SkinFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        m_dir = fs::temp_directory_path() /
                ("ui_skin_" + std::to_string(rd()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        m_folder = (m_dir / "").string();  // with its trailing separator, as the launcher passes
    }
    void TearDown() override {
        // A failed clean-up is ignored here, so it does not turn a passed test into a failed one.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    void Write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps line breaks and zero bytes as given, which the identifier cases depend
        // on. The temporary stream closes at the end of the statement, so the file is complete
        // before a load opens it.
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    bool LoadXml(CInterfaceConfig& c, const std::string& xml) {
        Write("InterfaceConfig.xml", xml);
        return c.Load("InterfaceConfig.xml", m_folder);
    }

    fs::path m_dir;
    std::string m_folder;
};

TEST_F(SkinFiles, CompleteFileFillsEveryFieldByPosition) {
    CInterfaceConfig c;
    ASSERT_TRUE(LoadXml(c, Xml(CompleteSkin())));
    EXPECT_TRUE(c.m_bLoaded);
    EXPECT_EQ(c.GetSkinFolder(), "Skin\\");
    EXPECT_EQ(c.GetBackgroundImage(), "back.png");
    EXPECT_EQ(c.GetMaskImage(), "mask.bmp");
    EXPECT_TRUE(c.m_bUpdateWithoutClick);

    // Entry 1 shows how the numbers arise: left 1 * 10, top 10 + 1, width 1 + 100, height 1 + 200
    // and font size 1 + 8.
    const CZColorStaticInfo& first = c.m_infoProgressInfo;
    EXPECT_EQ(first.m_strText1, "a1");
    EXPECT_EQ(first.m_strText2, "b1");
    EXPECT_TRUE(first.m_bShown);
    EXPECT_EQ(first.m_nLeft, 10);
    EXPECT_EQ(first.m_nTop, 11);
    EXPECT_EQ(first.m_nWidth, 101);
    EXPECT_EQ(first.m_nHeight, 201);
    EXPECT_EQ(first.m_nRed, 1u);
    EXPECT_EQ(first.m_nGreen, 2u);
    EXPECT_EQ(first.m_nBlue, 3u);
    EXPECT_TRUE(first.m_bBold);
    EXPECT_EQ(first.GetFontFace(), "Face1");
    EXPECT_EQ(first.m_nFontSize, 9u);

    const CZProgressInfo& bar = c.m_infoTotalProgress;  // entry 5
    EXPECT_EQ(bar.GetBarImage(), "bar5.bmp");
    // The style flag is written as "1" and the bold flag as "0", so exchanging the two would fail
    // here.
    EXPECT_TRUE(bar.m_bDefaultStyle);
    EXPECT_EQ(bar.m_nRed, 5u);
    EXPECT_EQ(bar.m_nBlue, 7u);
    EXPECT_FALSE(bar.m_bBold);
    EXPECT_EQ(bar.GetFontFace(), "Face5");
    EXPECT_EQ(bar.m_nFontSize, 13u);

    const CZStartButtonInfo& start = c.m_infoStartGame;
    EXPECT_EQ(start.m_nLeft, 60);
    EXPECT_EQ(start.GetReadyNormalImage(), "k6_1");
    EXPECT_EQ(start.GetReadyHoverImage(), "k6_2");
    EXPECT_EQ(start.GetReadyPressedImage(), "k6_3");
    EXPECT_EQ(start.GetNotReadyNormalImage(), "k6_4");
    EXPECT_EQ(start.GetNotReadyHoverImage(), "k6_5");
    EXPECT_EQ(start.GetNotReadyPressedImage(), "k6_6");
    EXPECT_EQ(start.GetBusyImage(), "k6_7");

    // The first and last entries of the button and link groups are checked, since a shift by one
    // entry would show at these borders.
    EXPECT_EQ(c.m_infoQuitGame.GetNormalImage(), "k10_1");
    EXPECT_EQ(c.m_infoQuitGame.GetPressedImage(), "k10_3");
    EXPECT_EQ(c.m_infoHomepage.GetHoverImage(), "k11_2");
    EXPECT_EQ(c.m_infoHomepage.GetURL(), "k11_4");
    EXPECT_EQ(c.m_infoReserved_3.GetURL(), "k26_4");
    EXPECT_EQ(c.m_infoServerList.m_nLeft, 300);
    EXPECT_EQ(c.m_infoServerList.GetFontFace(), "Face30");
    EXPECT_EQ(c.m_infoServerList.m_nFontSize, 38u);
}

TEST_F(SkinFiles, BrowserPanesComeAs1029Then1028Then1030) {
    CInterfaceConfig c;
    ASSERT_TRUE(LoadXml(c, Xml(CompleteSkin())));
    // Entry 27 fills pane 1029. A reader that took the panes by number would put "k27_1" into 1028
    // instead.
    EXPECT_EQ(c.m_infoBrowser1029.GetURL(), "k27_1");
    EXPECT_EQ(c.m_infoBrowser1029.m_strText1, "a27");
    EXPECT_EQ(c.m_infoBrowser1028.GetURL(), "k28_1");
    EXPECT_EQ(c.m_infoBrowser1028.m_nLeft, 280);
    EXPECT_EQ(c.m_infoBrowser1030.GetURL(), "k29_1");
}

TEST_F(SkinFiles, NamesCommentsAndExtraAttributesChangeNothing) {
    CInterfaceConfig plain;
    ASSERT_TRUE(LoadXml(plain, Xml(CompleteSkin())));

    // The names, the comments, the loose text and the extra attributes all change at once; equal
    // dumps then show that only the position of elements and attributes counts.
    Style other;
    other.root = "whatever";
    other.element = "x-";
    other.attribute = "q";
    other.comments = true;
    other.extraAttributes = 3;
    CInterfaceConfig renamed;
    ASSERT_TRUE(LoadXml(renamed, Xml(CompleteSkin(), other)));
    EXPECT_EQ(Dump(renamed), Dump(plain));
}

TEST_F(SkinFiles, ElementsAfterTheLastEntryAreIgnored) {
    std::vector<Element> skin = CompleteSkin();
    // This is element 64. It would be too short for a common element, but the load succeeds
    // because the 30 entries are already complete.
    skin.push_back({"unused", "also unused"});
    CInterfaceConfig c;
    EXPECT_TRUE(LoadXml(c, Xml(skin)));
}

TEST_F(SkinFiles, HeaderAndTenEntriesFailWithThoseTenKept) {
    std::vector<Element> skin = CompleteSkin();
    // That leaves 23 elements, so reading stops where the common element of entry 11 should be.
    skin.resize(3 + 2 * 10);
    CInterfaceConfig c;
    EXPECT_FALSE(LoadXml(c, Xml(skin)));
    // A failed load does not roll back what it has already set. Whoever uses the description has
    // to go by the result or m_bLoaded, not by whether fields are filled.
    EXPECT_FALSE(c.m_bLoaded);
    EXPECT_EQ(c.m_infoQuitGame.m_strText1, "a10");
    EXPECT_EQ(c.m_infoQuitGame.GetPressedImage(), "k10_3");
    EXPECT_EQ(c.m_infoProgressInfo.m_nFontSize, 9u);

    // Entries 11 to 30 as constructed: one line of the dump per entry, after the header's.
    const std::vector<std::string> loaded = Lines(Dump(c)), fresh = Lines(Dump(CInterfaceConfig()));
    ASSERT_EQ(loaded.size(), 31u);
    for (size_t entry = 11; entry <= 30; ++entry) EXPECT_EQ(loaded[entry], fresh[entry]) << entry;
    // The last entry that was read must differ from a fresh one; otherwise the loop above could
    // pass merely because nothing had been loaded.
    EXPECT_NE(loaded[10], fresh[10]);
}

// One attribute too few fails the load at that point: what came before keeps its new values.
TEST_F(SkinFiles, OneAttributeTooFewFailsAtThatPoint) {
    {
        SCOPED_TRACE("link button kind element without its address");
        std::vector<Element> skin = CompleteSkin();
        // Index 26, where the address is the fourth attribute. The three images before it are
        // kept, the address stays empty and entry 13 is not started.
        skin[3 + 2 * 11 + 1].pop_back();  // entry 12's kind element
        CInterfaceConfig c;
        EXPECT_FALSE(LoadXml(c, Xml(skin)));
        EXPECT_EQ(c.m_infoHomepage.GetURL(), "k11_4");
        EXPECT_EQ(c.m_infoGameFeature.m_nHeight, 212);
        EXPECT_EQ(c.m_infoGameFeature.GetPressedImage(), "k12_3");
        EXPECT_EQ(c.m_infoGameFeature.GetURL(), "");
        EXPECT_EQ(c.m_infoGameScreenshot.m_strText1, "");
    }
    {
        SCOPED_TRACE("common element without its height");
        std::vector<Element> skin = CompleteSkin();
        // Index 9. The width, 4 + 100, is already stored when the height turns out to be missing,
        // so the height keeps its initial 0 and the kind element with the bar image is not
        // reached.
        skin[3 + 2 * 3].pop_back();  // entry 4's common element
        CInterfaceConfig c;
        EXPECT_FALSE(LoadXml(c, Xml(skin)));
        EXPECT_EQ(c.m_infoNewVersion.m_nFontSize, 11u);
        EXPECT_EQ(c.m_infoNowProgress.m_nWidth, 104);
        EXPECT_EQ(c.m_infoNowProgress.m_nHeight, 0);
        EXPECT_EQ(c.m_infoNowProgress.GetBarImage(), "");
    }
    {
        SCOPED_TRACE("label kind element without its font size");
        std::vector<Element> skin = CompleteSkin();
        // The font size comes last, so the font face is already set when the load stops, and entry
        // 2 stays empty.
        skin[3 + 1].pop_back();  // entry 1's kind element
        CInterfaceConfig c;
        EXPECT_FALSE(LoadXml(c, Xml(skin)));
        EXPECT_EQ(c.m_infoProgressInfo.GetFontFace(), "Face1");
        EXPECT_EQ(c.m_infoNowVersion.m_strText1, "");
    }
    {
        SCOPED_TRACE("header without the mask image");
        std::vector<Element> skin = CompleteSkin();
        // The third header element is still present, but reading ends at the second, so the flag
        // for updating without a click keeps its initial false.
        skin[1].pop_back();
        CInterfaceConfig c;
        EXPECT_FALSE(LoadXml(c, Xml(skin)));
        EXPECT_EQ(c.GetSkinFolder(), "Skin\\");
        EXPECT_EQ(c.GetBackgroundImage(), "back.png");
        EXPECT_FALSE(c.m_bUpdateWithoutClick);
        EXPECT_EQ(c.m_infoProgressInfo.m_strText1, "");
    }
    {
        SCOPED_TRACE("the last kind element missing entirely");
        std::vector<Element> skin = CompleteSkin();
        // The common element of entry 30 is still there and is taken over; only its colours and
        // font are missing.
        skin.pop_back();
        CInterfaceConfig c;
        EXPECT_FALSE(LoadXml(c, Xml(skin)));
        EXPECT_EQ(c.m_infoBrowser1030.GetURL(), "k29_1");
        EXPECT_EQ(c.m_infoServerList.m_strText1, "a30");
    }
    {
        SCOPED_TRACE("an element without attributes");
        std::vector<Element> skin = CompleteSkin();
        // Index 14 is written as an element with no attributes at all, so the load fails at the
        // first image, after the common element has already set the position.
        skin[3 + 2 * 5 + 1].clear();  // entry 6's kind element
        CInterfaceConfig c;
        EXPECT_FALSE(LoadXml(c, Xml(skin)));
        EXPECT_EQ(c.m_infoStartGame.m_nLeft, 60);
        EXPECT_EQ(c.m_infoStartGame.GetReadyNormalImage(), "");
    }
}

TEST_F(SkinFiles, UnreadableFilesFail) {
    // "<root/>" is well-formed XML, but it has no first element to take the skin folder from, so
    // it has to fail like the others and leave the folder empty.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not XML", "this is not xml <"},
        {"no root element", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n"},
        {"empty root", "<root/>"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        CInterfaceConfig skin;
        EXPECT_FALSE(LoadXml(skin, c.second));
        EXPECT_FALSE(skin.m_bLoaded);
        EXPECT_EQ(skin.GetSkinFolder(), "");
    }
    CInterfaceConfig missing;
    EXPECT_FALSE(missing.Load("NoSuchFile.xml", m_folder));
}

// Elements nested thousands deep once ran the parser's recursion off the stack (2,700 under the
// host build's AddressSanitizer, 20,000 in the launcher's own build under Wine). Such a file is a
// skin that cannot be read: the load fails and sets no field, as for any file that is not XML.
TEST_F(SkinFiles, DeeplyNestedElementsAreASkinThatCannotBeRead) {
    // Left open, the text is not well-formed XML at any depth. Closed, it is, so a refusal can
    // then come only from the depth.
    auto nested = [](int levels, bool closed) {
        std::string open, close;
        for (int i = 0; i < levels; ++i) open += "<a>";
        if (closed)
            for (int i = 0; i < levels; ++i) close += "</a>";
        return open + close;
    };
    std::string complete = Xml(CompleteSkin());
    // The levels go in just before the closing root tag, after entry 30. Unlike an extra flat
    // element there, they make the whole file unreadable, and none of the 30 good entries is kept.
    complete.insert(complete.rfind("</InterfaceConfig>"), nested(20000, true));
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"2,700 open elements", nested(2700, false)},
        {"20,000 open elements", nested(20000, false)},
        {"a complete skin with 20,000 levels after its last entry", complete},
    };
    const std::string untouched = Dump(CInterfaceConfig());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // An identifier is on disk during the failing load, so the comparison with the untouched
        // dump also shows that it leaves no trace.
        Write("DistributeID.dat", "id");
        CInterfaceConfig skin;
        EXPECT_FALSE(LoadXml(skin, c.second));
        EXPECT_FALSE(skin.m_bLoaded);
        EXPECT_EQ(Dump(skin), untouched);
    }
    // Children a few levels deep, as a skin may carry them, are read past as before.
    std::string shallow = Xml(CompleteSkin());
    // Ten levels in the same place are accepted, so it is the depth and not the additional element
    // that causes the refusal above.
    shallow.insert(shallow.rfind("</InterfaceConfig>"), nested(10, true));
    CInterfaceConfig skin;
    EXPECT_TRUE(LoadXml(skin, shallow));
}

TEST(SkinConversions, Flags) {
    // The comparison is exact: "true", "TRUE" and "1" count as set, while mixed case or a blank on
    // either side gives false.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"true", true}, {"TRUE", true}, {"1", true},     {"True", false}, {"yes", false},
        {"0", false},   {"", false},    {" 1", false},   {"1 ", false},   {"true ", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToBool(c.first), c.second) << '"' << c.first << '"';
}

TEST(SkinConversions, Numbers) {
    // Leading blanks and a sign are accepted, and reading stops at the first character that is not
    // a digit, so "12 34" gives 12. A number beyond the range gives 0 rather than the nearest
    // limit: 2147483647 is kept, 2147483648 is not.
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"42", 42},           {"   42", 42},         {"\t42", 42},         {"42abc", 42},
        {"abc", 0},           {"", 0},               {"-10", -10},         {"+7", 7},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"2147483648", 0}, {"-", 0},
        {"12 34", 12},
    };
    for (const auto& c : ints) EXPECT_EQ(TextToInt(c.first), c.second) << '"' << c.first << '"';

    // A negative number wraps round, so "-1" becomes 4294967295. This is why the colour test below
    // expects 255 for "-1".
    const std::vector<std::pair<std::string, uint32_t>> uints = {
        {"42", 42u}, {"  42", 42u}, {"42px", 42u}, {"abc", 0u}, {"", 0u},
        {"-1", 4294967295u}, {"4294967295", 4294967295u}, {"300", 300u},
    };
    for (const auto& c : uints) EXPECT_EQ(TextToUInt(c.first), c.second) << '"' << c.first << '"';
}

TEST_F(SkinFiles, ColourPartsAreClampedTo255) {
    const std::vector<std::pair<std::string, uint32_t>> cases = {
        {"300", 255u}, {"255", 255u}, {"-1", 255u}, {"0", 0u}, {"254", 254u}, {"red", 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::vector<Element> skin = CompleteSkin();
        // The colour stands at a different position in each kind of element. In a bar the image,
        // the style flag and red come before green, which makes it attribute 3.
        skin[3 + 1][0] = c.first;           // entry 1 (label): red
        skin[3 + 2 * 4 + 1][3] = c.first;   // entry 5 (bar): green
        skin[3 + 2 * 29 + 1][2] = c.first;  // entry 30 (list box): blue
        CInterfaceConfig skinConfig;
        ASSERT_TRUE(LoadXml(skinConfig, Xml(skin)));
        EXPECT_EQ(skinConfig.m_infoProgressInfo.m_nRed, c.second);
        EXPECT_EQ(skinConfig.m_infoTotalProgress.m_nGreen, c.second);
        EXPECT_EQ(skinConfig.m_infoServerList.m_nBlue, c.second);
    }
    EXPECT_EQ(ClampColourPart(256), 255u);
    EXPECT_EQ(ClampColourPart(4294967295u), 255u);
}

TEST_F(SkinFiles, DistributionIdentifierGoesAfterTheFirstUtmMedium) {
    struct Case {
        const char* what;
        std::string url;
        bool writeId;
        std::string id;
        std::string expected;
        bool inserted;
    };
    // One byte over the limit. An identifier that is too long is not shortened; the address stays
    // as it was, whereas one of exactly the maximum size goes in whole.
    const std::string big(kMaxDistributeIDSize + 1, 'x');
    // An empty file counts as inserted although the address does not change, while a missing file
    // does not. Characters that would break an address are percent-encoded, so a quote becomes %22
    // and a blank %20. The explicit length of 5 keeps the zero byte in the test data, and what
    // follows that byte is dropped.
    const std::vector<Case> cases = {
        {"plain", "http://r.example/?utm_medium=&x=1", true, "abc", "http://r.example/?utm_medium=abc&x=1", true},
        {"line break encoded", "http://r/?utm_medium=", true, "id7\r\n", "http://r/?utm_medium=id7%0D%0A", true},
        {"quotes and blanks encoded", "http://r/?utm_medium=&x=1", true, "id\" --evil \"x",
         "http://r/?utm_medium=id%22%20--evil%20%22x&x=1", true},
        {"first of two", "u?utm_medium=&utm_medium=", true, "Z", "u?utm_medium=Z&utm_medium=", true},
        {"up to a zero byte", "u?utm_medium=", true, std::string("ab\0cd", 5), "u?utm_medium=ab", true},
        {"no key", "http://r/?utm_source=1", true, "abc", "http://r/?utm_source=1", false},
        {"empty file", "u?utm_medium=x", true, "", "u?utm_medium=x", true},
        {"no file", "u?utm_medium=x", false, "", "u?utm_medium=x", false},
        {"too large", "u?utm_medium=", true, big, "u?utm_medium=", false},
        {"at the bound", "u?utm_medium=", true, std::string(kMaxDistributeIDSize, 'y'),
         "u?utm_medium=" + std::string(kMaxDistributeIDSize, 'y'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Removes the identifier of the previous case, so that "no file" really finds none.
        fs::remove(m_dir / "DistributeID.dat", ec);
        if (c.writeId) Write("DistributeID.dat", c.id);
        std::vector<Element> skin = CompleteSkin();
        // Index 44 is the kind element of entry 21, and attribute 3 is its address.
        skin[3 + 2 * 20 + 1][3] = c.url;  // entry 21: account registration
        CInterfaceConfig config;
        ASSERT_TRUE(LoadXml(config, Xml(skin)));
        EXPECT_EQ(config.m_infoRegisterAccount.GetURL(), c.expected);
        EXPECT_EQ(config.m_infoHomepage.GetURL(), "k11_4");
        // The step's own result, on a fresh description with the same address.
        CInterfaceConfig again;
        // Load has already inserted the identifier into config, and a second call there would
        // insert it again, so the result is taken from a fresh object.
        again.m_infoRegisterAccount.m_strURL = c.url;
        EXPECT_EQ(again.ApplyDistributeID(m_folder), c.inserted);
    }
}

TEST_F(SkinFiles, FailedLoadStillAppliesTheIdentifierToAnEmptyAddress) {
    Write("DistributeID.dat", "abc");
    CInterfaceConfig c;
    // Without a skin the registration address is empty and has no utm_medium key, so there is no
    // place for the identifier and the address has to stay empty.
    EXPECT_FALSE(c.Load("Missing.xml", m_folder));
    EXPECT_EQ(c.m_infoRegisterAccount.GetURL(), "");
}

TEST_F(SkinFiles, CopiesAreIndependent) {
    Write("DistributeID.dat", "dist9");
    std::vector<Element> skin = CompleteSkin();
    skin[3 + 2 * 20 + 1][3] = "http://reg/?utm_medium=";
    CInterfaceConfig loaded;
    ASSERT_TRUE(LoadXml(loaded, Xml(skin)));
    const std::string before = Dump(loaded);

    CInterfaceConfig copy(loaded);
    EXPECT_EQ(Dump(copy), before);
    // The inserted identifier is part of the copied address; the copy does not read the file
    // again.
    EXPECT_EQ(copy.m_infoRegisterAccount.GetURL(), "http://reg/?utm_medium=dist9");
    // Changes a text of the description itself, a text inside an entry and two numbers, so that
    // sharing at either level would show in the original.
    copy.m_strSkinFolder = "changed";
    copy.m_infoGameBBS.m_strURL += "#changed";
    copy.m_infoStartGame.m_nLeft = -1;
    copy.m_infoServerList.m_nRed = 9;
    EXPECT_EQ(Dump(loaded), before);

    CInterfaceConfig assigned;
    // Declared first and assigned afterwards, so that the assignment operator runs and not the
    // copy constructor used above.
    assigned = loaded;
    EXPECT_EQ(Dump(assigned), before);
    // Now the source changes, to show independence in the other direction for both the assigned
    // object and the earlier copy.
    loaded.m_infoNowProgress.m_strBarImage = "other.bmp";
    loaded.m_bLoaded = false;
    EXPECT_EQ(assigned.m_infoNowProgress.GetBarImage(), "bar4.bmp");
    EXPECT_TRUE(assigned.m_bLoaded);
    EXPECT_EQ(Dump(copy).find("other.bmp"), std::string::npos);
}

TEST(DistributeID, InsertsAfterTheKeyOnly) {
    // The string is changed in place, and text already behind the key is kept, so "b" becomes
    // "Xb". In the second address the key lacks one letter, which gives false and leaves the
    // string alone.
    std::string url = "a?utm_medium=b";
    EXPECT_TRUE(InsertDistributeID(url, "X"));
    EXPECT_EQ(url, "a?utm_medium=Xb");
    std::string none = "a?utm_mediu=b";
    EXPECT_FALSE(InsertDistributeID(none, "X"));
    EXPECT_EQ(none, "a?utm_mediu=b");
}

}  // namespace
