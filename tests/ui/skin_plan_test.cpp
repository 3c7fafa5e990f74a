// The skin application's decisions: the image loads of shown entries in entry and image order,
// and the layout's calls control by control.
#include "loader/ui/skin_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "loader/res/resource.h"

namespace {

// Every entry shown, each image named after its entry, the panes with web addresses.
CInterfaceConfig ShownSkin() {
    CInterfaceConfig c;
    c.m_bLoaded = true;
    c.m_strSkinFolder = "skin\\";
    // The order here fixes each entry's number in the rectangle loop below: the status label is 1
    // and the server list is 30. The layout test reads the numbers back from its first step, so a
    // new entry belongs at the end, or at least not before the status label.
    CCtrlBaseInfo* all[] = {
        &c.m_infoProgressInfo, &c.m_infoNowVersion, &c.m_infoNewVersion, &c.m_infoNowProgress,
        &c.m_infoTotalProgress, &c.m_infoStartGame, &c.m_infoGameConfig, &c.m_infoMinimize,
        &c.m_infoColse, &c.m_infoQuitGame, &c.m_infoHomepage, &c.m_infoGameFeature,
        &c.m_infoGameScreenshot, &c.m_infoOriginalPainting, &c.m_infoDownloadCenter,
        &c.m_infoMovie, &c.m_infoFAQ, &c.m_infoGameBBS, &c.m_infoRankingList,
        &c.m_infoPathDownload, &c.m_infoRegisterAccount, &c.m_infoPlayerManual,
        &c.m_infoPointPay, &c.m_infoReserved_1, &c.m_infoReserved_2, &c.m_infoReserved_3,
        &c.m_infoBrowser1028, &c.m_infoBrowser1029, &c.m_infoBrowser1030, &c.m_infoServerList};
    int n = 0;
    for (CCtrlBaseInfo* e : all) {
        e->m_bShown = true;
        // The four values differ within an entry, so swapped fields show up. Entry 1 gets left 1,
        // top 2, width 3 and height -1. The negative height must reach the layout step as it is,
        // neither clamped nor made positive.
        e->m_nLeft = ++n;
        e->m_nTop = n * 2;
        e->m_nWidth = n * 3;
        e->m_nHeight = -n;
    }
    c.m_infoNowProgress.m_strBarImage = "now.bmp";
    c.m_infoTotalProgress.m_strBarImage = "total.bmp";
    CZStartButtonInfo& s = c.m_infoStartGame;
    s.m_strReadyNormalImage = "rn";
    s.m_strReadyHoverImage = "rh";
    s.m_strReadyPressedImage = "rp";
    s.m_strNotReadyNormalImage = "nn";
    s.m_strNotReadyHoverImage = "nh";
    s.m_strNotReadyPressedImage = "np";
    s.m_strBusyImage = "busy";
    // The order matters twice. An entry's place gives its image prefix, b1 to b20, and the first
    // four are plain buttons while the rest are links, which the cast below depends on.
    CZButtonInfo* buttons[] = {&c.m_infoGameConfig, &c.m_infoMinimize, &c.m_infoColse,
                               &c.m_infoQuitGame, &c.m_infoHomepage, &c.m_infoGameFeature,
                               &c.m_infoGameScreenshot, &c.m_infoOriginalPainting,
                               &c.m_infoDownloadCenter, &c.m_infoMovie, &c.m_infoFAQ,
                               &c.m_infoGameBBS, &c.m_infoRankingList, &c.m_infoPathDownload,
                               &c.m_infoRegisterAccount, &c.m_infoPlayerManual, &c.m_infoPointPay,
                               &c.m_infoReserved_1, &c.m_infoReserved_2, &c.m_infoReserved_3};
    int b = 0;
    for (CZButtonInfo* e : buttons) {
        const std::string k = "b" + std::to_string(++b);
        e->m_strNormalImage = k + "n";
        e->m_strHoverImage = k + "h";
        e->m_strPressedImage = k + "p";
    }
    for (size_t i = 4; i < sizeof(buttons) / sizeof(buttons[0]); ++i)
        static_cast<CZWebLinkButtonInfo*>(buttons[i])->m_strURL = "http://a/link" + std::to_string(i);
    // Three spellings of the scheme, http, https and upper case, and the layout test expects a
    // Navigate step for each of them.
    c.m_infoBrowser1028.m_strURL = "http://a/1028";
    c.m_infoBrowser1029.m_strURL = "https://a/1029";
    c.m_infoBrowser1030.m_strURL = "HTTP://a/1030";
    c.m_infoProgressInfo.m_strFontFace = "StatusFace";
    c.m_infoProgressInfo.m_nFontSize = 11;
    // Deliberately unlike the status label's face and size, so a test can tell which of the two
    // entries a font was taken from.
    c.m_infoServerList.m_strFontFace = "ListFace";
    c.m_infoServerList.m_nFontSize = 14;
    return c;
}

// Reduces the loads to their control ids in plan order, so one comparison checks which controls
// load images and in what sequence.
std::vector<int> Ids(const std::vector<SkinImageLoad>& loads) {
    std::vector<int> ids;
    for (const auto& l : loads) ids.push_back(l.id);
    return ids;
}

TEST(SkinPlan, PathsAreJoinedAsTheyStand) {
    EXPECT_EQ(JoinSkinPath("C:\\game\\", "skin\\", "a.bmp"), "C:\\game\\skin\\a.bmp");
    // No separator is supplied: a folder without its trailing backslash runs into the file name,
    // which is why the fixture's folder is written as skin\.
    EXPECT_EQ(JoinSkinPath("C:\\game\\", "skin", "a.bmp"), "C:\\game\\skina.bmp");
    EXPECT_EQ(JoinSkinPath("C:\\game\\", "", "a.bmp"), "C:\\game\\a.bmp");
    // An empty name names the skin folder itself.
    EXPECT_EQ(JoinSkinPath("C:\\game\\", "skin\\", ""), "C:\\game\\skin\\");
}

TEST(SkinPlan, ImagesOfShownEntriesInEntryAndImageOrder) {
    const CInterfaceConfig c = ShownSkin();
    const auto loads = PlanSkinImages(c, "D:\\g\\");
    // 23 of the 30 shown entries load images: two bars, the start button and twenty buttons. The
    // three labels, the three panes and the server list have none. The ids follow the entries and
    // are not sorted.
    EXPECT_EQ(Ids(loads), (std::vector<int>{1020, 1021, 1022, 1024, 1031, 1032, 1027, 1025, 1033,
                                            1034, 1035, 1036, 1037, 1038, 1026, 1039, 1040, 1023,
                                            1045, 1046, 1041, 1043, 1044}));
    EXPECT_EQ(loads[0].paths, std::vector<std::string>{"D:\\g\\skin\\now.bmp"});
    // A path's position tells which state it belongs to: normal, hover and pressed when ready, the
    // same three when not ready, then busy.
    EXPECT_EQ(loads[2].paths,
              (std::vector<std::string>{"D:\\g\\skin\\rn", "D:\\g\\skin\\rh", "D:\\g\\skin\\rp",
                                        "D:\\g\\skin\\nn", "D:\\g\\skin\\nh", "D:\\g\\skin\\np",
                                        "D:\\g\\skin\\busy"}));
    EXPECT_EQ(loads[4].paths, (std::vector<std::string>{"D:\\g\\skin\\b2n", "D:\\g\\skin\\b2h",
                                                        "D:\\g\\skin\\b2p"}));
    // The registration link is the eleventh link entry.
    EXPECT_EQ(loads[17].paths[0], "D:\\g\\skin\\b15n");
}

TEST(SkinPlan, EntriesNotShownLoadNothing) {
    CInterfaceConfig c = ShownSkin();
    c.m_infoNowProgress.m_bShown = false;
    c.m_infoStartGame.m_bShown = false;
    c.m_infoMinimize.m_bShown = false;
    c.m_infoReserved_3.m_bShown = false;
    const auto ids = Ids(PlanSkinImages(c, ""));
    // One entry of each sort is hidden: a bar, the start button, a plain button and a link.
    for (int gone : {1020, 1022, 1031, 1044})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), gone), 0) << gone;
    // 23 loads for the full skin less the four hidden ones, so hiding an entry leaves the others'
    // loads in place.
    EXPECT_EQ(ids.size(), 19u);
}

std::string Describe(const LayoutStep& s) {
    // Indexed by the step's kind, so the names must stand in the order of the kind's values. A
    // kind added without a name here would read past the end of the array.
    static const char* names[] = {"Disable", "Enable", "Place", "LabelStyle", "ResetBar",
                                  "ClearReady", "SetUrl", "Navigate", "Pause", "ListFont"};
    return std::to_string(s.id) + " " + names[s.kind];
}

TEST(SkinPlan, LayoutOfAShownSkin) {
    CInterfaceConfig c = ShownSkin();
    // Set on one bar only, to show the difference: 1020 gets a LabelStyle step between Place and
    // ResetBar, while 1021 goes straight from Place to ResetBar.
    c.m_infoTotalProgress.m_bDefaultStyle = true;
    c.m_infoProgressInfo.m_nRed = 0x12;
    c.m_infoProgressInfo.m_nGreen = 0x34;
    c.m_infoProgressInfo.m_nBlue = 0x156;  // only the low 8 bits count
    c.m_infoProgressInfo.m_bBold = true;
    c.m_infoRegisterAccount.m_strURL = "http://reg?utm_medium=7";
    const auto steps = PlanLayout(c);
    std::vector<std::string> got;
    for (const auto& s : steps) got.push_back(Describe(s));
    std::vector<std::string> want = {
        "1017 Place", "1017 LabelStyle", "1018 Place", "1018 LabelStyle", "1019 Place",
        "1019 LabelStyle", "1020 Place", "1020 LabelStyle", "1020 ResetBar", "1021 Place",
        "1021 ResetBar", "1022 Place", "1022 ClearReady", "1024 Place", "1031 Place",
        "1032 Place", "1027 Place"};
    // The sixteen links, each placed and then given its address. The four plain buttons before
    // them end with Place, as they have no address.
    for (int id : {1025, 1033, 1034, 1035, 1036, 1037, 1038, 1026, 1039, 1040, 1023, 1045, 1046,
                   1041, 1043, 1044}) {
        want.push_back(std::to_string(id) + " Place");
        want.push_back(std::to_string(id) + " SetUrl");
    }
    // The panes come in the order 1029, 1028, 1030, not by number, and each is enabled and placed
    // before it navigates.
    for (int id : {1029, 1028, 1030}) {
        want.push_back(std::to_string(id) + " Enable");
        want.push_back(std::to_string(id) + " Place");
        want.push_back(std::to_string(id) + " Navigate");
        want.push_back(std::to_string(id) + " Pause");
    }
    want.push_back("1047 Place");
    want.push_back("1047 ListFont");
    EXPECT_EQ(got, want);

    EXPECT_EQ(steps[0].left, 1);
    EXPECT_EQ(steps[0].top, 2);
    EXPECT_EQ(steps[0].width, 3);
    EXPECT_EQ(steps[0].height, -1);
    // Red is the lowest byte and blue the highest: 0x12, 0x34 and 0x156 cut to 0x56 give 0x563412.
    EXPECT_EQ(steps[1].colour, 0x563412u);
    EXPECT_TRUE(steps[1].bold);
    EXPECT_EQ(steps[1].text, "StatusFace");
    EXPECT_EQ(steps[1].size, 11u);
    const auto url = std::find_if(steps.begin(), steps.end(), [](const LayoutStep& s) {
        return s.id == IDC_REGISTER_ACCOUNT && s.kind == LayoutStep::SetUrl;
    });
    EXPECT_EQ(url->text, "http://reg?utm_medium=7");
    // Finds the first Navigate step, which belongs to 1029 because that pane is laid out first.
    const auto nav = std::find_if(steps.begin(), steps.end(),
                                  [](const LayoutStep& s) { return s.kind == LayoutStep::Navigate; });
    EXPECT_EQ(nav->text, "https://a/1029");
    // The list's font comes from the status label's entry.
    EXPECT_EQ(steps.back().text, "StatusFace");
    EXPECT_EQ(steps.back().size, 11u);
}

TEST(SkinPlan, EntriesNotShownAreOnlyDisabled) {
    CInterfaceConfig c = ShownSkin();
    // One entry of each sort: a label, a bar, the start button, a link, a pane and the list.
    c.m_infoNowVersion.m_bShown = false;
    c.m_infoNowProgress.m_bShown = false;
    c.m_infoStartGame.m_bShown = false;
    c.m_infoHomepage.m_bShown = false;
    c.m_infoBrowser1028.m_bShown = false;
    c.m_infoServerList.m_bShown = false;
    for (const auto& s : PlanLayout(c)) {
        if (s.id == 1018 || s.id == 1020 || s.id == 1022 || s.id == 1025 || s.id == 1028 ||
            s.id == 1047)
            EXPECT_EQ(s.kind, LayoutStep::Disable) << Describe(s);
    }
    const auto steps = PlanLayout(c);
    // The loop above would also pass if a hidden entry got no step at all, so the total must be
    // six as well. It also catches a Disable step given to a shown entry.
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(),
                            [](const LayoutStep& s) { return s.kind == LayoutStep::Disable; }),
              6);
}

TEST(SkinPlan, PanesWithoutAWebAddressAreShownButNotNavigated) {
    CInterfaceConfig c = ShownSkin();
    c.m_infoBrowser1029.m_strURL = "";
    c.m_infoBrowser1028.m_strURL = "http://a/x\" --evil \"y";
    std::vector<std::string> got;
    for (const auto& s : PlanLayout(c))
        if (s.id >= 1028 && s.id <= 1030) got.push_back(Describe(s));
    // Only Navigate drops out for the two panes. Enable, Place and Pause stay, and 1030 still
    // navigates, so one pane's address does not affect another's.
    EXPECT_EQ(got, (std::vector<std::string>{"1029 Enable", "1029 Place", "1029 Pause",
                                             "1028 Enable", "1028 Place", "1028 Pause",
                                             "1030 Enable", "1030 Place", "1030 Navigate",
                                             "1030 Pause"}));
}

// A link whose address is no web address is placed but gets no address, so it keeps the empty
// one; the others get theirs unchanged.
TEST(SkinPlan, LinksWithoutAWebAddressGetNone) {
    CInterfaceConfig c = ShownSkin();
    c.m_infoHomepage.m_strURL = "http://a/x\" --evil \"y";
    // A well-formed address, but its scheme is neither http nor https.
    c.m_infoGameBBS.m_strURL = "file:///C:/windows/win.ini";
    c.m_infoFAQ.m_strURL = "";
    c.m_infoRegisterAccount.m_strURL = "https://reg/?utm_medium=a%22b";
    std::vector<int> placed, addressed;
    std::string registration;
    for (const auto& s : PlanLayout(c)) {
        if (s.kind == LayoutStep::Place) placed.push_back(s.id);
        if (s.kind != LayoutStep::SetUrl) continue;
        addressed.push_back(s.id);
        if (s.id == IDC_REGISTER_ACCOUNT) registration = s.text;
    }
    for (int id : {IDC_HOMEPAGE, IDC_GAME_BBS, IDC_FAQ}) {
        EXPECT_EQ(std::count(placed.begin(), placed.end(), id), 1) << id;
        EXPECT_EQ(std::count(addressed.begin(), addressed.end(), id), 0) << id;
    }
    // Sixteen links less the three without a web address.
    EXPECT_EQ(addressed.size(), 13u);
    // The escaped quote is accepted and stays escaped: %22 is not decoded on the way.
    EXPECT_EQ(registration, "https://reg/?utm_medium=a%22b");
}

}  // namespace
