// The controller's decisions from plain values: progress records, status records, the texts it
// builds, the chosen server and the write of game_client_config.xml.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "loader/core/loader_logic.h"
#include "tests/core/core_test_files.h"

namespace {

// The progress values are stored after FillLoaderNotify, so they hold whatever that call writes to
// the record.
LoaderNotify Record(int32_t code, int32_t file, int32_t total, const char* text) {
    LoaderNotify r;
    std::memset(&r, 0xCC, sizeof(r));  // what the sender left unset must not matter
    FillLoaderNotify(r, code, 0, text);
    r.fileProgress = file;
    r.totalProgress = total;
    return r;
}

// One line per effect, in the order the view applies them.
std::string Render(const NotifyView& v) {
    // A value shows up only when its flag is set, so comparing the whole string catches an effect
    // that is missing, unexpected or out of place. A follow-up step other than the two named here
    // adds nothing.
    std::string s;
    if (v.setStatus) s += "status=" + v.status + ";";
    if (v.setNowBar) s += "now=" + std::to_string(v.nowBar) + ";";
    if (v.setTotalBar) s += "total=" + std::to_string(v.totalBar) + ";";
    if (v.setTotalText) s += "totaltext=" + v.totalText + ";";
    if (v.then == NotifyView::Then::UpdateComplete) s += "complete;";
    if (v.then == NotifyView::Then::Quit) s += "quit;";
    return s;
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line breaks as stored, which the byte-exact comparisons below rely on. A
    // file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

TEST(UpdateNotify, EachCodeSetsItsLabelsAndBarsInOrder) {
    CLoaderSettings texts;
    texts.m_strDownLoadBegin = "Begin";
    texts.m_strDownLoadFile = "File";
    texts.m_strDownLoadProgress = "Prog";
    texts.m_strDownLoadAllProgress = "All";
    texts.m_strDownLoadFinnish = "Done";
    texts.m_strDownLoadAllFinnish = "AllDone";
    struct Case {
        int32_t code;
        bool showText;
        const char* expected;
    };
    // The record carries 40 and 75 in each row, yet code 2 resets the current bar to 0 and leaves
    // the total bar alone. The switch for the total text adds only that text in codes 3 and 6;
    // both bars move either way. Codes 4 and 6 append an exclamation mark to their label and
    // ignore the record's text. An empty expectation means the code has no effect at all.
    const Case cases[] = {
        {2, true, "status=Begin:a.zip;now=0;"},
        {3, false, "status=File:a.zip,Prog:40;now=40;total=75;"},
        {3, true, "status=File:a.zip,Prog:40;now=40;total=75;totaltext=All:75;"},
        {4, true, "status=Done!;now=40;total=75;"},
        {6, false, "status=AllDone!;now=40;total=75;"},
        {6, true, "status=AllDone!;now=40;total=75;totaltext=All:75;"},
        {10, true, "status=a.zip;complete;"},
        {20, true, "status=a.zip;"},
        {100, true, "quit;"},
        {5, true, ""},
        {1, true, ""},
        {-1, true, ""},
    };
    for (const Case& c : cases) {
        // Two different progress numbers make a swap of the bars visible.
        const LoaderNotify r = Record(c.code, 40, 75, "a.zip");
        EXPECT_EQ(Render(DecideUpdateNotify(r, texts, c.showText)), c.expected) << c.code;
    }
}

TEST(UpdateNotify, ATextWithoutTerminatorIsReadNoFurtherThanTheRecord) {
    LoaderNotify r = Record(20, 0, 0, nullptr);
    // Fills the whole array and leaves no zero byte, so the reader has to stop at the array's size
    // of 200.
    std::memset(r.text, 'x', sizeof(r.text));
    EXPECT_EQ(RecordText(r), std::string(200, 'x'));
    // When filling, one byte is kept for the terminator: 300 characters are cut to 199.
    FillLoaderNotify(r, 20, 0, std::string(300, 'y').c_str());
    EXPECT_EQ(RecordText(r), std::string(199, 'y'));
    CLoaderSettings texts;
    // Code 20 passes the text through without a label, so the default settings do not affect the
    // result.
    EXPECT_EQ(DecideUpdateNotify(r, texts, false).status, std::string(199, 'y'));
}

TEST(StatusRecords, OnlyTheirOwnCodesChangeTheState) {
    struct Case {
        int32_t current;
        uint32_t message;
        int32_t code;
        int32_t state;
    };
    // A row that starts from 0 and expects 0 cannot tell "unchanged" from "reset to 0". The last
    // row settles it for status code 4: it starts from STATE_REPLY_DONE and still ends at 0, the
    // one way out of that state in this table. Status codes 1 to 3 lead to STATE_CONNECTING even
    // from a connected or failed state.
    const Case cases[] = {
        {0, WM_LOADER_CONNECTING, 1, STATE_CONNECTING},
        {0, WM_LOADER_CONNECTING, 2, 0},
        {0, WM_LOADER_CONNECT_FAILED, 1, STATE_CONNECT_FAILED},
        {0, WM_LOADER_CONNECT_FAILED, 0, 0},
        {STATE_CONNECTING, WM_LOADER_CONNECTED, 1, STATE_CONNECTED},
        {0, WM_LOADER_CONNECTED, 3, 0},
        {STATE_CONNECTED, WM_LOADER_STATUS, 1, STATE_CONNECTING},
        {0, WM_LOADER_STATUS, 2, STATE_CONNECTING},
        {STATE_FAILED, WM_LOADER_STATUS, 3, STATE_CONNECTING},
        {0, WM_LOADER_STATUS, 4, 0},
        {0, WM_LOADER_STATUS, 0, 0},
        {0, WM_LOADER_NOTIFY, 1, 0},
        // Records handled after the version reply: shown, the state stays.
        {STATE_REPLY_DONE, WM_LOADER_CONNECTING, 1, STATE_REPLY_DONE},
        {STATE_REPLY_DONE, WM_LOADER_CONNECT_FAILED, 1, STATE_REPLY_DONE},
        {STATE_REPLY_DONE, WM_LOADER_CONNECTED, 1, STATE_REPLY_DONE},
        {STATE_REPLY_DONE, WM_LOADER_STATUS, 1, STATE_REPLY_DONE},
        {STATE_REPLY_DONE, WM_LOADER_STATUS, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StateAfterStatus(c.current, c.message, c.code), c.state)
            << c.current << " " << c.message << " " << c.code;
}

TEST(Texts, TheInfoTextJoinsSevenFieldsAsTheyStand) {
    CLoaderSettings s;
    s.m_strLatestVersion = "1.0.0.3";
    s.m_strFileVersion = "1.0.0.1";
    s.m_strPatchServer = "ftp.test";
    // A colon inside a field is copied as it is, so the result holds seven colons instead of the
    // six that separate the fields.
    s.m_strPatchUser = "u:ser";
    s.m_strPatchPassword = "pw";
    s.m_nPatchPort = -21;
    s.m_strPatchExtra = "";
    EXPECT_EQ(BuildUpdateInfoText(s), "1.0.0.3:1.0.0.1:ftp.test:u:ser:pw:-21:");
    // Default settings still yield all six separators, with the port written as 0 and the other
    // fields empty.
    EXPECT_EQ(BuildUpdateInfoText(CLoaderSettings()), ":::::0:");
}

TEST(Texts, TheGameCommandLineKeepsItsBlankAndTheMessagesNameTheirSubjects) {
    // The blank after the program name stays even when there are no arguments.
    EXPECT_EQ(BuildGameCommandLine("game.exe", ""), "game.exe ");
    EXPECT_EQ(BuildGameCommandLine("game.exe", "-w 1"), "game.exe -w 1");
    EXPECT_EQ(MissingGameText("game.exe"), "game.exe cannt find!");
    // Only the presence of the address is checked, so the wording around it can change without
    // breaking the test.
    EXPECT_NE(TooOldClientMessage("http://portal.test/").find("http://portal.test/"),
              std::string::npos);
    EXPECT_NE(UpdaterMissingMessage("http://portal.test/").find("http://portal.test/"),
              std::string::npos);
}

TEST(ChosenServer, TheFirstEntryWhoseConvertedNameMatchesExactly) {
    // "South" differs by case and is passed over, and of the two equal "south" entries the earlier
    // one wins, giving 10.0.0.3.
    const std::vector<ServerEntry> servers = {
        {"north", "10.0.0.1", ""}, {"South", "10.0.0.2", ""}, {"south", "10.0.0.3", ""},
        {"south", "10.0.0.4", ""}};
    // The conversion stands in for UTF-8 to ANSI: the selection is compared with its result.
    const auto toAnsi = [](const std::string& s) { return "<" + s + ">"; };
    const ServerEntry* chosen = FindChosenServer(servers, "<south>", toAnsi);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->address, "10.0.0.3");
    // The unconverted name finds nothing, which proves that the comparison uses the converted
    // form.
    EXPECT_EQ(FindChosenServer(servers, "south", toAnsi), nullptr);
    EXPECT_EQ(FindChosenServer(servers, "", toAnsi), nullptr);
    EXPECT_EQ(FindChosenServer({}, "<south>", toAnsi), nullptr);
}

TEST(GameConfig, OnlyTheLoginServersAddressChanges) {
    coretest::TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const ServerEntry chosen{"b", "10.9.8.7", ""};
    // The address stands between two other attributes, and a second LoginServer follows, to show
    // that one value changes while its neighbours, their order and the later element stay.
    const std::string xml =
        "<Config>\n"
        "  <Other Address=\"keep\" />\n"
        "  <LoginServer Port=\"7000\" Address=\"1.1.1.1\" Name=\"x\" />\n"
        "  <LoginServer Address=\"2.2.2.2\" />\n"
        "</Config>\n";
    const std::string path = dir.Write("game_client_config.xml", xml);
    std::string error;
    EXPECT_EQ(WriteLoginServer(path, &chosen, error), GameConfigResult::Written);
    std::string after = ReadFile(path);
    // Searching for single elements instead of comparing the whole file leaves the saved layout,
    // such as indentation, open.
    EXPECT_NE(after.find("<LoginServer Port=\"7000\" Address=\"10.9.8.7\" Name=\"x\" />"),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("<Other Address=\"keep\" />"), std::string::npos) << after;
    EXPECT_NE(after.find("<LoginServer Address=\"2.2.2.2\" />"), std::string::npos) << after;
}

TEST(GameConfig, NothingIsWrittenWithoutAChoiceOrALoginServer) {
    coretest::TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const ServerEntry chosen{"b", "10.9.8.7", ""};
    struct Case {
        const char* xml;
        bool choose;
    };
    // The first case has an element to change but no choice; the other two have a choice but no
    // LoginServer directly under the root.
    const Case cases[] = {
        {"<Config>\n<LoginServer Address=\"1.1.1.1\"/>\n</Config>\n", false},
        {"<Config>\n<Other Address=\"1.1.1.1\"/>\n</Config>\n", true},
        // A LoginServer that is not the root's child does not count.
        {"<Config>\n<Group><LoginServer Address=\"1.1.1.1\"/></Group>\n</Config>\n", true},
    };
    for (const Case& c : cases) {
        // The same file name is written anew in each round, so no case sees what an earlier one
        // left behind.
        const std::string path = dir.Write("game_client_config.xml", c.xml);
        std::string error;
        EXPECT_EQ(WriteLoginServer(path, c.choose ? &chosen : nullptr, error),
                  GameConfigResult::Unchanged)
            << c.xml;
        // The exact comparison would also expose a save that changed nothing but the spacing of
        // the markup.
        EXPECT_EQ(ReadFile(path), c.xml);
    }
}

TEST(GameConfig, AFileThatCannotBeLoadedGivesTheParsersDescription) {
    coretest::TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const ServerEntry chosen{"b", "10.9.8.7", ""};
    std::string error;
    EXPECT_EQ(WriteLoginServer(dir.File("missing.xml"), &chosen, error),
              GameConfigResult::LoadFailed);
    EXPECT_EQ(error, "Failed to open file");
    // LoginServer is never closed, so the closing Config tag does not match and parsing fails.
    const std::string bad = "<Config><LoginServer Address=\"1\"></Config>";
    const std::string path = dir.Write("bad.xml", bad);
    // Emptied so that the check below proves the second call filled in its own description.
    error.clear();
    EXPECT_EQ(WriteLoginServer(path, &chosen, error), GameConfigResult::LoadFailed);
    EXPECT_FALSE(error.empty());
    // A failed load must leave the file on disk as it was.
    EXPECT_EQ(ReadFile(path), bad);
}
