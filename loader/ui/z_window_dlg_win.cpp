/*
 * Binds the controls of a dialog template to member objects, applies the skin to them and passes
 * clicks and messages on to the logic object. Creating the window leads to OnInitDialog, which
 * binds the controls, sets up the transparent background, starts the logic and then loads images
 * and runs the layout steps, so the configuration has to be set before Create. Label, Link, Button
 * and Pane turn a control id into its member, or null when it has none. Server names enter the
 * list as ANSI text and are read back the same way.
 */
#include "loader/ui/z_window_dlg_win.h"

#include <shellapi.h>
#include <tinyxml.h>

#include "loader/app/quillmark_app_win.h"
#include "loader/core/loader_settings.h"
#include "loader/res/resource.h"
#include "loader/ui/skin_plan.h"

namespace {
// Serves as both the dialog's background brush and the layered window's key; if the two differed,
// the background would show.
const COLORREF kColourKey = RGB(255, 0, 255);
}

// Members are initialised in declaration order, so m_Logic receives this pointer while m_Config,
// m_openInShell and m_hOwner are not yet constructed.
CZWindowDlg::CZWindowDlg(HWND owner) : m_Logic(this), m_hOwner(owner) {}

// IsWindow covers a handle whose window is already gone, since owned windows are destroyed along
// with their owner.
CZWindowDlg::~CZWindowDlg() {
    // The window goes before the members it is bound to.
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

bool CZWindowDlg::Create() {
    return CreateModeless(GetModuleHandleA(nullptr), IDD_ZWINDOW_DIALOG, m_hOwner);
}

// LoadSkinImages and ApplyLayout cast the result to CZProgress for the two progress ids, so those
// must go on returning CZProgress members.
CZColorStatic* CZWindowDlg::Label(int id) {
    switch (id) {
    case IDC_PROGRESS_INFO: return &m_ProgressInfo;
    case IDC_NOW_VERSION: return &m_NowVersion;
    case IDC_NEW_VERSION: return &m_NewVersion;
    case IDC_NOW_PROGRESS: return &m_NowProgress;
    case IDC_TOTAL_PROGRESS: return &m_TotalProgress;
    }
    return nullptr;
}

CZWebLinkButton* CZWindowDlg::Link(int id) {
    switch (id) {
    case IDC_HOMEPAGE: return &m_Homepage;
    case IDC_GAME_FEATURE: return &m_GameFeature;
    case IDC_GAME_SCREENSHOT: return &m_GameScreenshot;
    case IDC_ORIGINAL_PAINTING: return &m_OriginalPainting;
    case IDC_DOWNLOAD_CENTER: return &m_DownloadCenter;
    case IDC_MOVIE: return &m_Movie;
    case IDC_FAQ: return &m_FAQ;
    case IDC_GAME_BBS: return &m_GameBBS;
    case IDC_RANKING_LIST: return &m_RankingList;
    case IDC_PATH_DOWNLOAD: return &m_PathDownload;
    case IDC_REGISTER_ACCOUNT: return &m_RegisterAccount;
    case IDC_PLAYER_MANUAL: return &m_PlayerManual;
    case IDC_POINT_PAY: return &m_PointPay;
    case IDC_RESERVED_1: return &m_Reserved_1;
    case IDC_RESERVED_2: return &m_Reserved_2;
    case IDC_RESERVED_3: return &m_Reserved_3;
    }
    return nullptr;
}

CZButton* CZWindowDlg::Button(int id) {
    switch (id) {
    case IDC_START_GAME: return &m_StartGame;
    case IDC_GAME_CONFIG: return &m_GameConfig;
    case IDC_MINIMIZE: return &m_Minimize;
    case IDC_COLSE: return &m_Colse;
    case IDC_QUIT_GAME: return &m_QuitGame;
    }
    // Link buttons are buttons too, so ids not listed above are looked up there, and null comes
    // back only when neither knows the id.
    return Link(id);
}

CExplorer1* CZWindowDlg::Pane(int id) {
    switch (id) {
    case IDC_EXPLORER1028: return &m_Browser1028;
    case IDC_EXPLORER1029: return &m_Browser1029;
    case IDC_EXPLORER1030: return &m_Browser1030;
    }
    return nullptr;
}

void CZWindowDlg::DoDataExchange() {
    // The ids are walked as one range, so a control whose id lies outside it is never bound here.
    // Ids without a control in the template are skipped.
    for (int id = IDC_PROGRESS_INFO; id <= IDC_SERVER_LIST; ++id) {
        HWND control = GetDlgItem(m_hWnd, id);
        if (!control) continue;
        if (CZColorStatic* label = Label(id)) label->Subclass(control);
        else if (CZButton* button = Button(id)) button->Subclass(control);
        else if (CExplorer1* pane = Pane(id)) pane->Attach(control);
    }
    // None of the lookups knows the list box, so the loop passes over it and it is bound here.
    m_ServerList.Subclass(GetDlgItem(m_hWnd, IDC_SERVER_LIST));
}

BOOL CZWindowDlg::OnInitDialog() {
    // Comes first because the images and layout below reach the controls through the objects bound
    // here.
    DoDataExchange();
    m_brushDlg.Reset(CreateSolidBrush(kColourKey));
    m_brushList.Reset(CreateSolidBrush(RGB(0, 0, 0)));

    // The layered style must be in place before the key is set, as SetLayeredWindowAttributes
    // fails on a window without it.
    SetWindowLongA(m_hWnd, GWL_EXSTYLE, GetWindowLongA(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    if (HMODULE user32 = LoadLibraryA("User32.DLL")) {
        using SetAttributesFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
        auto set = reinterpret_cast<SetAttributesFn>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
        // With LWA_COLORKEY alone the alpha value of 0 is ignored; pixels of the key colour vanish
        // and the rest stay opaque.
        if (set) set(m_hWnd, kColourKey, 0, LWA_COLORKEY);
        FreeLibrary(user32);
    }

    // PostQuitMessage only queues the end of the message loop, so the rest of this function still
    // runs after a failed start.
    if (!m_Logic.Init()) PostQuitMessage(0);
    m_Logic.m_bUpdateWithoutClick = m_Config.m_bUpdateWithoutClick;
    if (m_Config.m_bLoaded) {
        LoadSkinImages();
        ApplyLayout();
    } else {
        PostQuitMessage(0);
    }
    return TRUE;
}

std::string CZWindowDlg::MakeSkinPath(std::string fileName) const {
    return JoinSkinPath(TheApp().GetModuleDir(), m_Config.m_strSkinFolder, fileName);
}

bool CZWindowDlg::LoadSkinImages() {
    std::string errors;
    bool result = true;
    // Failures gather in errors, so one bad file does not stop the remaining loads and the user
    // sees a single message box.
    for (const SkinImageLoad& load : PlanSkinImages(m_Config, TheApp().GetModuleDir())) {
        const std::vector<std::string>& p = load.paths;
        if (load.id == IDC_NOW_PROGRESS || load.id == IDC_TOTAL_PROGRESS) {
            // The indexes are not checked: the plan has to give one path for a bar, seven for the
            // start button and three for the other buttons.
            result = static_cast<CZProgress*>(Label(load.id))->LoadBarImage(p[0], errors);
        } else if (load.id == IDC_START_GAME) {
            result = m_StartGame.LoadImages(p[0], p[1], p[2], p[3], p[4], p[5], p[6], errors);
        } else if (CZButton* button = Button(load.id)) {
            result = button->LoadImages(p[0], p[1], p[2], errors);
        }
    }
    if (!errors.empty()) {
        MessageBoxA(m_hWnd, errors.c_str(), CQuillmarkApp::AppName().c_str(), MB_OK);
        result = false;
    }
    return result;
}

void CZWindowDlg::ApplyLayout() {
    for (const LayoutStep& s : PlanLayout(m_Config)) {
        HWND control = GetDlgItem(m_hWnd, s.id);
        switch (s.kind) {
        case LayoutStep::Disable:
            EnableWindow(control, FALSE);
            break;
        case LayoutStep::Enable:
            EnableWindow(control, TRUE);
            break;
        case LayoutStep::Place:
            // SWP_NOZORDER makes the HWND_TOPMOST argument ignored, so only position, size and
            // visibility change.
            SetWindowPos(control, HWND_TOPMOST, s.left, s.top, s.width, s.height,
                         SWP_SHOWWINDOW | SWP_NOZORDER);
            break;
        case LayoutStep::LabelStyle:
            if (CZColorStatic* label = Label(s.id)) {
                label->m_crText = s.colour;
                // SetBold goes first: it stores the weight and builds a font from the window's own
                // face, which SetTextFont then replaces with the skin's face in that weight,
                // redrawing with the new colour.
                label->SetBold(s.bold);
                label->SetTextFont(s.text, s.size);
            }
            break;
        case LayoutStep::ResetBar:
            static_cast<CZProgress*>(Label(s.id))->SetPos(0);
            break;
        case LayoutStep::ClearReady:
            m_StartGame.m_bReady = false;
            break;
        case LayoutStep::SetUrl:
            if (CZWebLinkButton* link = Link(s.id)) link->SetURL(s.text);
            break;
        case LayoutStep::Navigate:
            if (CExplorer1* pane = Pane(s.id))
                pane->Navigate(s.text.c_str(), nullptr, nullptr, nullptr, nullptr);
            break;
        case LayoutStep::Pause:
            Sleep(1);
            break;
        case LayoutStep::ListFont:
            m_ServerList.SetTextFont(s.text, s.size);
            break;
        }
    }
}

void CZWindowDlg::FillServerList(const std::vector<ServerEntry>& servers) {
    HWND list = GetDlgItem(m_hWnd, IDC_SERVER_LIST);
    CLoaderSettings* settings = CLoaderSettings::Instance();
    std::vector<std::string> names;
    names.reserve(servers.size());
    size_t bytes = 0;
    for (const ServerEntry& server : servers) {
        names.push_back(settings->Utf8ToAnsi(server.name));
        // One more byte for the terminating zero: names of 3 and 4 bytes reserve storage for 2
        // entries and 9 bytes.
        bytes += names.back().size() + 1;
    }
    // A long list is filled in one go: no redraw per entry, the storage reserved once and each
    // entry handed straight to the list box. A redraw per entry kept the window from answering
    // for minutes with 100,000 servers.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    SendMessageA(list, LB_INITSTORAGE, names.size(), bytes);
    m_ServerList.AddStrings(names);
    // The choice that stands unless a match is found below; on an empty list the message fails and
    // nothing is selected.
    SendMessageA(list, LB_SETCURSEL, 0, 0);

    // The same file as the game start writes: the executable's folder, not the current one.
    TiXmlDocument doc((TheApp().GetModuleDir() + "game_client_config.xml").c_str());
    // A configuration that cannot be read, or lacks the element or its attribute, leaves the first
    // entry selected.
    if (doc.LoadFile()) {
        TiXmlElement* root = doc.FirstChildElement();
        TiXmlNode* node = root ? root->FirstChild("LoginServer") : nullptr;
        TiXmlElement* login = node ? node->ToElement() : nullptr;
        if (const char* address = login ? login->Attribute("Address") : nullptr) {
            // The last match wins; one selection is enough to say so.
            for (size_t i = servers.size(); i-- > 0;) {
                // The position in servers is used as the list index, which holds as long as the
                // list box does not sort its entries. Counting down from 3 servers visits 2, 1 and
                // 0.
                if (servers[i].address == address) {
                    SendMessageA(list, LB_SETCURSEL, i, 0);
                    break;
                }
            }
        }
    }
    // Turning redraw back on does not repaint what changed meanwhile, hence the invalidation after
    // it.
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

std::string CZWindowDlg::GetSelectedServer() {
    HWND list = GetDlgItem(m_hWnd, IDC_SERVER_LIST);
    const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR) return std::string();
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0);
    if (length == LB_ERR) return std::string();
    // LB_GETTEXT also writes a terminating zero that the length leaves out: 5 characters need 6
    // bytes, and the resize below drops the extra one.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const LRESULT got = SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(selected),
                                     reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got == LB_ERR ? 0 : static_cast<size_t>(got));
    return text;
}

void CZWindowDlg::OnStartGame() {
    // Painted directly instead of waiting for a paint message, then invalidated below so that the
    // button is drawn again once the logic returns.
    m_StartGame.OnPaint();
    m_Logic.StartGameOrUpdate();
    InvalidateRect(m_StartGame.Handle(), nullptr, TRUE);
}

void CZWindowDlg::OnGameConfig() {
    m_GameConfig.OnPaint();
    m_Logic.ShowGameSettings();
    InvalidateRect(m_GameConfig.Handle(), nullptr, TRUE);
}

void CZWindowDlg::OnQuitGame(CZButton& clicked) {
    clicked.OnPaint();
    m_Logic.ConfirmQuit();
    // InvalidateRect with a null handle would redraw all windows on the desktop, so the handle is
    // tested once the quit question has been answered.
    if (clicked.Handle()) InvalidateRect(clicked.Handle(), nullptr, TRUE);
}

// Minimizing the owner hides the windows it owns, so this dialog disappears with it.
void CZWindowDlg::OnMinimize() { ShowWindow(m_hOwner, SW_MINIMIZE); }

void CZWindowDlg::OnWebLink(CZWebLinkButton& button) {
    button.OnPaint();
    const std::string address = button.m_strURL;
    // The shell would start a program or open a local file as readily as a page, so an address
    // from the skin is passed on only if IsWebAddress accepts it.
    if (!address.empty() && IsWebAddress(address)) {
        if (m_openInShell)
            m_openInShell(address);
        else
            ShellExecuteA(nullptr, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    InvalidateRect(button.Handle(), nullptr, TRUE);
}

bool CZWindowDlg::OnButtonClicked(int id, HWND control) {
    switch (id) {
    case IDC_START_GAME: OnStartGame(); return true;
    case IDC_GAME_CONFIG: OnGameConfig(); return true;
    case IDC_QUIT_GAME: OnQuitGame(m_QuitGame); return true;
    // Shares the quit handler; the button is passed along so that the one pressed is repainted.
    case IDC_COLSE: OnQuitGame(m_Colse); return true;
    case IDC_MINIMIZE: OnMinimize(); return true;
    }
    if (CZWebLinkButton* link = Link(id)) {
        OnWebLink(*link);
        return true;
    }
    // Enter and Esc reach the empty OnOK and OnCancel.
    return win::Dialog::OnButtonClicked(id, control);
}

HBRUSH CZWindowDlg::OnCtlColor(HDC dc, UINT message) {
    if (message == WM_CTLCOLORDLG) return m_brushDlg.Get();
    if (message == WM_CTLCOLORLISTBOX) {
        SetTextColor(dc, RGB(255, 255, 255));
        // The cells behind the text take this colour and the rest of the list takes the brush, so
        // both have to be black.
        SetBkColor(dc, RGB(0, 0, 0));
        return m_brushList.Get();
    }
    return nullptr;
}

bool CZWindowDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_CTLCOLORDLG || message == WM_CTLCOLORLISTBOX) {
        HBRUSH brush = OnCtlColor(reinterpret_cast<HDC>(wParam), message);
        // Without a brush the query counts as unhandled and gets the default answer.
        if (!brush) return false;
        result = reinterpret_cast<LRESULT>(brush);
        return true;
    }
    bool handled = false;
    // Messages other than the two colour queries go to the logic, which reports through handled
    // whether result is to be used.
    result = ForwardLoaderMessage(m_Logic, message, wParam, handled);
    (void)lParam;
    return handled;
}
