/*
 * Shows the game's display settings in a modal dialog and writes the accepted ones back to the ini
 * file. Opening fills the two lists before it selects anything, because a selection needs its
 * entry to exist. DoDataExchange moves values between the member fields and the controls in both
 * directions, so the loading and saving code works on the fields. Saving makes a backup, writes
 * key by key, then reopens the file to cut its last line break, and puts the backup back when that
 * step fails. The choices that need no window are made in game_set_rules.
 */
#include "loader/core/game_set_dialog_win.h"

#include <utility>
#include <vector>

#include "loader/core/loader_settings.h"
#include "loader/res/resource.h"

namespace {

const char kSection[] = "RenderDevice";
const char kFileName[] = "CorvaneQuorlin.ini";
const char kBackupName[] = "CorvaneQuorlin_bak.ini";
constexpr DWORD kValueBuffer = 10;  // 9 characters

// A missing file, section or key reads as empty, so callers cannot tell absent from empty. The
// buffer size counts the terminator: a value of 12 characters comes back as its first 9.
std::string ReadValue(const char* key, const std::string& path) {
    char buf[kValueBuffer] = {};
    GetPrivateProfileStringA(kSection, key, "", buf, kValueBuffer, path.c_str());
    return buf;
}

// Replaces this one key and leaves the others of the section as they are; Windows creates the file
// or the section when it is missing.
void WriteValue(const char* key, const std::string& value, const std::string& path) {
    WritePrivateProfileStringA(kSection, key, value.c_str(), path.c_str());
}

// CB_GETLBTEXTLEN does not count the terminator, hence one more byte in the buffer. An index
// outside the list gives CB_ERR and so an empty text.
std::string EntryText(HWND combo, int index) {
    const LRESULT len = SendMessageA(combo, CB_GETLBTEXTLEN, index, 0);
    if (len == CB_ERR) return std::string();
    std::vector<char> buf(static_cast<size_t>(len) + 1, '\0');
    SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(buf.data()));
    return buf.data();
}

// A drop-down list's text: the selected entry, or empty when none is selected.
void ExchangeComboText(HWND dialog, int id, std::string& value, bool save) {
    HWND combo = GetDlgItem(dialog, id);
    if (save) {
        const LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        value = sel == CB_ERR ? std::string() : EntryText(combo, static_cast<int>(sel));
        return;
    }
    std::vector<std::string> entries;
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) entries.push_back(EntryText(combo, i));
    // A result of -1 is also what makes CB_SETCURSEL clear the selection. OnSave depends on this:
    // a box left without a selection tells it to keep the file's value.
    SendMessageA(combo, CB_SETCURSEL, FindEntryBeginningWith(entries, value), 0);
}

// BST_UNCHECKED and BST_CHECKED are 0 and 1, so the BOOL passes in both directions without a
// conversion.
void ExchangeCheck(HWND dialog, int id, BOOL& value, bool save) {
    HWND box = GetDlgItem(dialog, id);
    if (save)
        value = static_cast<BOOL>(SendMessageA(box, BM_GETCHECK, 0, 0));
    else
        SendMessageA(box, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// The radio buttons from `firstId` up to the next control that starts a group; the value is the
// index of the checked one, -1 when none is.
void ExchangeRadio(HWND dialog, int firstId, int& value, bool save) {
    HWND control = GetDlgItem(dialog, firstId);
    if (save) value = -1;
    int index = 0;
    // The walk follows the sibling order, which is the order of the controls in the dialog
    // template. Only radio buttons advance the index, so a label between two of them does not
    // shift the numbers.
    while (control) {
        if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (save) {
                if (SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
            } else {
                SendMessageA(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        control = GetWindow(control, GW_HWNDNEXT);
        // Tested after stepping on, because the first button may carry WS_GROUP itself and would
        // otherwise end the walk at once.
        if (control && (GetWindowLongA(control, GWL_STYLE) & WS_GROUP)) break;
    }
}

// Cuts the open file's trailing CR LF; false when its length or last bytes cannot be read or the
// length cannot be set.
bool CutTrailingLineBreak(HANDLE file) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return false;
    std::string last;
    // A file of fewer than two bytes leaves the text empty, which the length rule answers with the
    // unchanged length, so the function succeeds without touching the file.
    if (size.QuadPart >= 2) {
        LARGE_INTEGER at;
        at.QuadPart = size.QuadPart - 2;
        char bytes[2] = {};
        DWORD read = 0;
        if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
            !ReadFile(file, bytes, 2, &read, nullptr) || read != 2)
            return false;
        last.assign(bytes, 2);
    }
    LARGE_INTEGER length;
    length.QuadPart = LengthWithoutTrailingLineBreak(size.QuadPart, last);
    if (length.QuadPart == size.QuadPart) return true;
    // SetEndOfFile cuts at the file pointer, so the pointer moves first: a file of 120 bytes
    // ending in CR LF is positioned at 118 and ends there.
    return SetFilePointerEx(file, length, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

}  // namespace

bool SystemDisplayModes::Mode(std::uint32_t number, std::uint32_t& width,
                              std::uint32_t& height) const {
    DEVMODEA mode;
    ZeroMemory(&mode, sizeof(mode));
    mode.dmSize = sizeof(mode);
    // Number 0 makes Windows gather the mode list that later numbers read from, so a listing has
    // to start at 0 and count up.
    if (!EnumDisplaySettingsA(nullptr, number, &mode)) return false;
    width = mode.dmPelsWidth;
    height = mode.dmPelsHeight;
    return true;
}

// m_modes points into this very object, at m_systemModes, so the dialog has to stay where it was
// constructed. The empty m_folder makes Folder() use the launcher's own.
CGameSetDialog::CGameSetDialog(HWND parent)
    : m_bHDR(0), m_cbResolution(nullptr), m_cbTexture(nullptr), m_nMode(0), m_parent(parent),
      m_modes(&m_systemModes) {}

// The mode source is kept by address and must outlive the dialog. The folder is given without a
// trailing backslash, since the callers of Folder() add one.
CGameSetDialog::CGameSetDialog(HWND parent, const DisplayModeSource& modes, std::string folder)
    : m_bHDR(0), m_cbResolution(nullptr), m_cbTexture(nullptr), m_nMode(0), m_parent(parent),
      m_modes(&modes), m_folder(std::move(folder)) {}

CGameSetDialog::~CGameSetDialog() = default;

INT_PTR CGameSetDialog::DoModal() {
    return win::Dialog::DoModal(GetModuleHandleA(nullptr), IDD_GAMESET_DIALOG, m_parent);
}

std::string CGameSetDialog::Folder() const {
    if (!m_folder.empty()) return m_folder;
    char path[MAX_PATH] = {};
    // One less than the buffer, so its zeroed last byte terminates even a path that was cut.
    GetModuleFileNameA(nullptr, path, MAX_PATH - 1);
    std::string folder = path;
    const size_t slash = folder.rfind('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

void CGameSetDialog::DoDataExchange(bool save) {
    ExchangeComboText(m_hWnd, IDC_RESOLUTION, m_strResolution, save);
    ExchangeComboText(m_hWnd, IDC_TEXTURE, m_strTexture, save);
    ExchangeCheck(m_hWnd, IDC_HDR, m_bHDR, save);
    m_cbResolution = GetDlgItem(m_hWnd, IDC_RESOLUTION);
    m_cbTexture = GetDlgItem(m_hWnd, IDC_TEXTURE);
    ExchangeRadio(m_hWnd, IDC_WINDOW_MODE, m_nMode, save);
}

BOOL CGameSetDialog::OnInitDialog() {
    // The lists are still empty here. What this exchange is needed for is setting m_cbResolution
    // and m_cbTexture, the handles InitControls sends its entries to.
    UpdateData(false);
    InitControls();
    // Where the framework puts a modal dialog: over the middle of the launcher.
    win::CenterOnOwner(m_hWnd);
    return TRUE;
}

bool CGameSetDialog::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    result = 0;
    // Handled here because the default dialog procedure turns WM_CLOSE into an IDCANCEL command,
    // which OnCancel ignores: the close box would then do nothing.
    if (message == WM_CLOSE) {
        OnClose();
        return true;
    }
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return false;
    switch (LOWORD(wParam)) {
        case IDOK:
            OnSave();
            return true;
        case IDC_GAMESET_EXIT:
            OnExit();
            return true;
        case IDCANCEL:
            OnCancel();
            return true;
        default:
            return false;
    }
}

std::set<std::uint64_t> CGameSetDialog::ListDisplayModes() const {
    // The leading :: reaches the free function, which the member of the same name hides.
    return ::ListDisplayModes(*m_modes);
}

void CGameSetDialog::InitControls() {
    for (std::uint64_t mode : ListDisplayModes())
        SendMessageA(m_cbResolution, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(DisplayModeText(mode).c_str()));

    const CLoaderSettings* settings = CLoaderSettings::Instance();
    SetWindowTextA(m_hWnd, settings->m_strGameOptionInfo.c_str());
    SetDlgItemTextA(m_hWnd, IDC_WINDOW_MODE, settings->m_strWindowModeInfo.c_str());
    SetDlgItemTextA(m_hWnd, IDC_FULLSCREEN_MODE, settings->m_strFullScreenModeInfo.c_str());
    SetDlgItemTextA(m_hWnd, IDOK, settings->m_strOKButtonInfo.c_str());
    SetDlgItemTextA(m_hWnd, IDC_GAMESET_EXIT, settings->m_strCancleButtonInfo.c_str());
    SetDlgItemTextA(m_hWnd, IDC_SCREEN_SET, settings->m_strScreenSetInfo.c_str());
    SetDlgItemTextA(m_hWnd, IDC_SCREEN_PIXEL, settings->m_strScreenPixelInfo.c_str());
    SetDlgItemTextA(m_hWnd, IDC_SCREEN_QUALITY, settings->m_strScreenQuailityInfo.c_str());

    for (const char* name : kTextureNames)
        SendMessageA(m_cbTexture, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));

    const std::string path = Folder() + "\\" + kFileName;
    // Only the exact text "true" counts; "True", "1" or a missing key means window mode.
    m_nMode = ReadValue("FullScreen", path) == "true" ? 1 : 0;
    m_bHDR = ReadValue("HDREnabled", path) == "true" ? 1 : 0;
    m_strTexture = TextureNameOf(ReadValue("TextureSizePercent", path));
    // Each mode has its own pair of keys, so m_nMode must be known first. "1920" and "1080" become
    // "1920*1080"; two missing keys leave "*", which matches no listed mode.
    if (m_nMode == 1)
        m_strResolution = ReadValue("FullScreenWidth", path) + "*" + ReadValue("FullScreenHeight", path);
    else
        m_strResolution = ReadValue("WindowedWidth", path) + "*" + ReadValue("WindowedHeight", path);

    // Repeated now that the lists have entries, so the values just read can be selected.
    UpdateData(false);
}

void CGameSetDialog::OnSave() {
    const std::string folder = Folder();
    const std::string path = folder + "\\" + kFileName;
    const std::string backup = folder + "\\" + kBackupName;
    // Has to come before the first WriteValue, so that the backup holds the old contents. FALSE
    // lets it replace a backup left by an earlier save.
    CopyFileA(path.c_str(), backup.c_str(), FALSE);

    UpdateData(true);
    // A box with nothing selected could not show the file's value (no offered mode or texture
    // begins with it): the file keeps that value rather than losing it to an empty one.
    const bool resolutionChosen = SendMessageA(m_cbResolution, CB_GETCURSEL, 0, 0) != CB_ERR;
    const bool textureChosen = SendMessageA(m_cbTexture, CB_GETCURSEL, 0, 0) != CB_ERR;
    std::string width, height;
    SplitResolution(m_strResolution, width, height);
    // Only the size keys of the chosen mode are written; the other mode keeps its stored size.
    if (m_nMode != 0) {
        WriteValue("FullScreen", "true", path);
        if (resolutionChosen) {
            WriteValue("FullScreenWidth", width, path);
            WriteValue("FullScreenHeight", height, path);
        }
    } else {
        WriteValue("FullScreen", "false", path);
        if (resolutionChosen) {
            WriteValue("WindowedWidth", width, path);
            WriteValue("WindowedHeight", height, path);
        }
    }
    if (textureChosen) WriteValue("TextureSizePercent", TextureNumberOf(m_strTexture), path);

    // Others may read the file meanwhile but not write it; it is not created here.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // The backup stays for whoever holds the file.
        CopyFileA(backup.c_str(), path.c_str(), FALSE);
        OnOK();
        return;
    }
    const bool cut = CutTrailingLineBreak(file);
    // Closed before the copy below, because the handle does not share writing and the copy could
    // not replace the file while it is open.
    CloseHandle(file);
    if (!cut) CopyFileA(backup.c_str(), path.c_str(), FALSE);
    DeleteFileA(backup.c_str());
    OnOK();
}

// Reads the controls once more, so the public fields hold the final choices when DoModal returns.
// OnExit ends here too, so its caller also gets IDOK.
void CGameSetDialog::OnOK() {
    UpdateData(true);
    End(IDOK);
}
