#pragma once
// The main window: a frameless modeless dialog over the background window that carries every
// control. Its magenta background is its colour key, so only the controls show and presses on the
// rest fall through to the background window beneath.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "loader/core/loader_logic_win.h"
#include "loader/core/server_entry.h"
#include "loader/ui/explorer_win.h"
#include "loader/ui/interface_config.h"
#include "loader/ui/z_button_win.h"
#include "loader/ui/z_color_static_win.h"
#include "loader/ui/z_list_box_win.h"
#include "win/gdi_win.h"
#include "win/window_win.h"

class CZWindowDlg : public win::Dialog {
public:
    // owner: the background window, which owns this one and receives the launcher's messages.
    explicit CZWindowDlg(HWND owner);
    ~CZWindowDlg() override;

    // Creates the window from its template as a modeless dialog owned by the owner window.
    bool Create();
    HWND GetSafeHwnd() const { return Handle(); }
    // The background window (the application's main window).
    HWND GetOwnerHwnd() const { return m_hOwner; }

    void SetConfig(CInterfaceConfig config) { m_Config = config; }
    // Fills the list in server order and selects the entry whose address matches the
    // LoginServer address of game_client_config.xml in the executable's folder (the last such),
    // else the first entry.
    void FillServerList(const std::vector<ServerEntry>& servers);
    // The selected entry's text (ANSI), or the empty text when nothing is selected.
    std::string GetSelectedServer();

    // The skin application, run once from OnInitDialog when the skin is loaded.
    std::string MakeSkinPath(std::string fileName) const;
    bool LoadSkinImages();
    void ApplyLayout();

    CZColorStatic m_ProgressInfo;
    CZColorStatic m_NowVersion;
    CZColorStatic m_NewVersion;
    CZProgress m_NowProgress;
    CZProgress m_TotalProgress;
    CZStartButton m_StartGame;
    CZButton m_GameConfig;
    CZButton m_Minimize;
    CZButton m_Colse;
    CZButton m_QuitGame;
    CZWebLinkButton m_Homepage;
    CZWebLinkButton m_GameFeature;
    CZWebLinkButton m_GameScreenshot;
    CZWebLinkButton m_OriginalPainting;
    CZWebLinkButton m_DownloadCenter;
    CZWebLinkButton m_Movie;
    CZWebLinkButton m_FAQ;
    CZWebLinkButton m_GameBBS;
    CZWebLinkButton m_RankingList;
    CZWebLinkButton m_PathDownload;
    CZWebLinkButton m_RegisterAccount;
    CZWebLinkButton m_PlayerManual;
    CZWebLinkButton m_PointPay;
    CZWebLinkButton m_Reserved_1;
    CZWebLinkButton m_Reserved_2;
    CZWebLinkButton m_Reserved_3;
    CExplorer1 m_Browser1028;
    CExplorer1 m_Browser1029;
    CExplorer1 m_Browser1030;
    CZListBox m_ServerList;
    win::Brush m_brushDlg;
    win::Brush m_brushList;
    CLoaderLogic m_Logic;
    CInterfaceConfig m_Config;

    // Hands a link button's web address to the shell (ShellExecuteA when empty); tests put in
    // their own to see what would be opened.
    std::function<void(const std::string& address)> m_openInShell;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnButtonClicked(int id, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void DoDataExchange();
    void OnStartGame();
    void OnGameConfig();
    void OnQuitGame(CZButton& clicked);
    void OnMinimize();
    void OnWebLink(CZWebLinkButton& button);
    // The brush for a colour query, or null for the default answer.
    HBRUSH OnCtlColor(HDC dc, UINT message);
    CZColorStatic* Label(int id);
    CZButton* Button(int id);
    CZWebLinkButton* Link(int id);
    CExplorer1* Pane(int id);

    HWND m_hOwner;
};
