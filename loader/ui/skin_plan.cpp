/*
 * Turns an interface configuration into two ordered lists of plain data, touching no window
 * itself: PlanSkinImages names the image files for each control, and PlanLayout lists the steps
 * that arrange the controls. Both draw on the same tables of control ids and entries, so a button
 * or link added there reaches both lists. An entry that is not shown gets no images and a single
 * disabling step.
 */
#include "loader/ui/skin_plan.h"

#include "loader/res/resource.h"

std::string JoinSkinPath(const std::string& moduleDir, const std::string& skinFolder,
                         const std::string& fileName) {
    // No separator is added, so the folders must end with their own: "Skin" and "a.bmp" would give
    // "Skina.bmp".
    return moduleDir + skinFolder + fileName;
}

namespace {

// info points into the configuration the table was built from, so a table must not outlive it.
struct ButtonEntry {
    int id;
    const CZButtonInfo* info;
};
struct LinkEntry {
    int id;
    const CZWebLinkButtonInfo* info;
};

// The order here is the order of both the image loads and the layout steps.
std::vector<ButtonEntry> Buttons(const CInterfaceConfig& c) {
    return {{IDC_GAME_CONFIG, &c.m_infoGameConfig},
            {IDC_MINIMIZE, &c.m_infoMinimize},
            {IDC_COLSE, &c.m_infoColse},
            {IDC_QUIT_GAME, &c.m_infoQuitGame}};
}

// Links have their own table because PlanLayout needs m_strURL, which CZButtonInfo does not have.
std::vector<LinkEntry> Links(const CInterfaceConfig& c) {
    return {{IDC_HOMEPAGE, &c.m_infoHomepage},
            {IDC_GAME_FEATURE, &c.m_infoGameFeature},
            {IDC_GAME_SCREENSHOT, &c.m_infoGameScreenshot},
            {IDC_ORIGINAL_PAINTING, &c.m_infoOriginalPainting},
            {IDC_DOWNLOAD_CENTER, &c.m_infoDownloadCenter},
            {IDC_MOVIE, &c.m_infoMovie},
            {IDC_FAQ, &c.m_infoFAQ},
            {IDC_GAME_BBS, &c.m_infoGameBBS},
            {IDC_RANKING_LIST, &c.m_infoRankingList},
            {IDC_PATH_DOWNLOAD, &c.m_infoPathDownload},
            {IDC_REGISTER_ACCOUNT, &c.m_infoRegisterAccount},
            {IDC_PLAYER_MANUAL, &c.m_infoPlayerManual},
            {IDC_POINT_PAY, &c.m_infoPointPay},
            {IDC_RESERVED_1, &c.m_infoReserved_1},
            {IDC_RESERVED_2, &c.m_infoReserved_2},
            {IDC_RESERVED_3, &c.m_infoReserved_3}};
}

LayoutStep Step(LayoutStep::Kind kind, int id) {
    LayoutStep s;
    s.kind = kind;
    s.id = id;
    return s;
}

// Position and size pass through as read, without a range check.
LayoutStep Place(int id, const CCtrlBaseInfo& info) {
    LayoutStep s = Step(LayoutStep::Place, id);
    s.left = info.m_nLeft;
    s.top = info.m_nTop;
    s.width = info.m_nWidth;
    s.height = info.m_nHeight;
    return s;
}

// Progress bars use this too, since CZProgressInfo derives from CZColorStaticInfo.
LayoutStep LabelStyle(int id, const CZColorStaticInfo& info) {
    LayoutStep s = Step(LayoutStep::LabelStyle, id);
    // Packs the parts as a Windows COLORREF, red in the lowest byte: red 255, green 128, blue 0
    // gives 0x000080FF.
    s.colour = (info.m_nRed & 0xFF) | ((info.m_nGreen & 0xFF) << 8) | ((info.m_nBlue & 0xFF) << 16);
    s.bold = info.m_bBold;
    s.text = info.m_strFontFace;
    s.size = info.m_nFontSize;
    return s;
}

}  // namespace

std::vector<SkinImageLoad> PlanSkinImages(const CInterfaceConfig& c, const std::string& moduleDir) {
    std::vector<SkinImageLoad> loads;
    auto path = [&](const std::string& name) {
        return JoinSkinPath(moduleDir, c.m_strSkinFolder, name);
    };
    const std::pair<int, const CZProgressInfo*> bars[] = {
        {IDC_NOW_PROGRESS, &c.m_infoNowProgress}, {IDC_TOTAL_PROGRESS, &c.m_infoTotalProgress}};
    for (const auto& [id, info] : bars) {
        // An empty image name still produces a load, whose path is then just the folder.
        if (info->m_bShown) loads.push_back({id, {path(info->m_strBarImage)}});
    }
    const CZStartButtonInfo& s = c.m_infoStartGame;
    if (s.m_bShown) {
        // The paths follow the order of StartButtonImage after None, with the busy image last, so
        // keep the two in step.
        loads.push_back({IDC_START_GAME,
                         {path(s.m_strReadyNormalImage), path(s.m_strReadyHoverImage),
                          path(s.m_strReadyPressedImage), path(s.m_strNotReadyNormalImage),
                          path(s.m_strNotReadyHoverImage), path(s.m_strNotReadyPressedImage),
                          path(s.m_strBusyImage)}});
    }
    auto addButton = [&](int id, const CZButtonInfo& info) {
        if (!info.m_bShown) return;
        loads.push_back({id,
                         {path(info.m_strNormalImage), path(info.m_strHoverImage),
                          path(info.m_strPressedImage)}});
    };
    for (const ButtonEntry& b : Buttons(c)) addButton(b.id, *b.info);
    // Each link is passed as its CZButtonInfo base; its address plays no part in loading images.
    for (const LinkEntry& l : Links(c)) addButton(l.id, *l.info);
    return loads;
}

// Each of the 30 entries adds at least one step, so a configuration with nothing shown gives
// exactly 30 Disable steps. A shown link with a web address gives Place and SetUrl.
std::vector<LayoutStep> PlanLayout(const CInterfaceConfig& c) {
    std::vector<LayoutStep> steps;
    // An entry that is not shown only disables its control: it keeps the template's place and look.
    auto begin = [&](int id, const CCtrlBaseInfo& info) {
        if (!info.m_bShown) {
            steps.push_back(Step(LayoutStep::Disable, id));
            // False tells the caller to add nothing more for this control.
            return false;
        }
        steps.push_back(Place(id, info));
        return true;
    };

    const std::pair<int, const CZColorStaticInfo*> labels[] = {
        {IDC_PROGRESS_INFO, &c.m_infoProgressInfo},
        {IDC_NOW_VERSION, &c.m_infoNowVersion},
        {IDC_NEW_VERSION, &c.m_infoNewVersion}};
    for (const auto& [id, info] : labels) {
        if (begin(id, *info)) steps.push_back(LabelStyle(id, *info));
    }

    const std::pair<int, const CZProgressInfo*> bars[] = {
        {IDC_NOW_PROGRESS, &c.m_infoNowProgress}, {IDC_TOTAL_PROGRESS, &c.m_infoTotalProgress}};
    for (const auto& [id, info] : bars) {
        if (!begin(id, *info)) continue;
        // A bar in the default style gets no colour or font step, but the reset follows for every
        // shown bar.
        if (!info->m_bDefaultStyle) steps.push_back(LabelStyle(id, *info));
        steps.push_back(Step(LayoutStep::ResetBar, id));
    }

    if (begin(IDC_START_GAME, c.m_infoStartGame))
        steps.push_back(Step(LayoutStep::ClearReady, IDC_START_GAME));

    // The result is dropped because a plain button needs nothing beyond being placed or disabled.
    for (const ButtonEntry& b : Buttons(c)) begin(b.id, *b.info);

    // A link whose address is no web address keeps the empty one: a click then only repaints.
    for (const LinkEntry& l : Links(c)) {
        // begin has to come first in this test: it adds the Place or Disable step, which must
        // happen even when the address is refused.
        if (!begin(l.id, *l.info) || !IsWebAddress(l.info->m_strURL)) continue;
        LayoutStep s = Step(LayoutStep::SetUrl, l.id);
        s.text = l.info->m_strURL;
        steps.push_back(s);
    }

    const std::pair<int, const CExplorerInfo*> panes[] = {
        {IDC_EXPLORER1029, &c.m_infoBrowser1029},
        {IDC_EXPLORER1028, &c.m_infoBrowser1028},
        {IDC_EXPLORER1030, &c.m_infoBrowser1030}};
    // Panes bypass begin because a shown one needs an Enable step ahead of its Place. With a web
    // address the full sequence is Enable, Place, Navigate, Pause; without one, Navigate drops
    // out.
    for (const auto& [id, info] : panes) {
        if (!info->m_bShown) {
            steps.push_back(Step(LayoutStep::Disable, id));
            continue;
        }
        steps.push_back(Step(LayoutStep::Enable, id));
        steps.push_back(Place(id, *info));
        // Only web addresses are loaded; the pause follows every shown pane all the same.
        if (IsWebAddress(info->m_strURL)) {
            LayoutStep s = Step(LayoutStep::Navigate, id);
            s.text = info->m_strURL;
            steps.push_back(s);
        }
        steps.push_back(Step(LayoutStep::Pause, id));
    }

    // The list box keeps the dialog's font; the font built here from the status label's face and
    // size is never given to its window.
    if (begin(IDC_SERVER_LIST, c.m_infoServerList)) {
        LayoutStep s = Step(LayoutStep::ListFont, IDC_SERVER_LIST);
        s.text = c.m_infoProgressInfo.m_strFontFace;
        s.size = c.m_infoProgressInfo.m_nFontSize;
        steps.push_back(s);
    }
    return steps;
}
