// The smallest dialog program we compare the launcher's start with (scripts/bench-start): a
// modal dialog from an in-memory template with a few controls, placed while it initialises.

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

// Appends one item (or the header's texts) to a DLGTEMPLATE in memory, WORD-aligned.
void Align(std::vector<WORD>& t, size_t words) {
    while (t.size() % words) t.push_back(0);
}

void AddText(std::vector<WORD>& t, const wchar_t* s) {
    do t.push_back(static_cast<WORD>(*s)); while (*s++);
}

void AddItem(std::vector<WORD>& t, DWORD style, short x, short y, short cx, short cy, WORD id,
             WORD atom, const wchar_t* text) {
    Align(t, 2);
    DLGITEMTEMPLATE item = {};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = id;
    const WORD* w = reinterpret_cast<const WORD*>(&item);
    t.insert(t.end(), w, w + sizeof(item) / 2);
    t.push_back(0xFFFF);
    t.push_back(atom);
    AddText(t, text);
    t.push_back(0);  // no creation data
}

INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // Placed in pixels while initialising, as the launcher places its controls.
        SetWindowPos(GetDlgItem(dialog, 1001), nullptr, 20, 20, 200, 20, SWP_NOZORDER | SWP_SHOWWINDOW);
        SetWindowPos(GetDlgItem(dialog, 1002), nullptr, 20, 60, 120, 30, SWP_NOZORDER | SWP_SHOWWINDOW);
        SendDlgItemMessageW(dialog, 1003, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"server"));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == 1002) EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    std::vector<WORD> t;
    DLGTEMPLATE header = {};
    header.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER;
    header.cdit = 3;
    header.cx = 386;
    header.cy = 230;
    const WORD* w = reinterpret_cast<const WORD*>(&header);
    t.insert(t.end(), w, w + sizeof(header) / 2);
    t.push_back(0);  // no menu
    t.push_back(0);  // standard class
    AddText(t, L"mini dialog");
    AddItem(t, SS_LEFT, 10, 10, 100, 10, 1001, 0x0082, L"status");
    AddItem(t, BS_PUSHBUTTON, 10, 40, 60, 14, 1002, 0x0080, L"start");
    AddItem(t, WS_BORDER | LBS_NOTIFY, 200, 100, 80, 60, 1003, 0x0083, L"");
    return static_cast<int>(DialogBoxIndirectParamW(
        instance, reinterpret_cast<DLGTEMPLATE*>(t.data()), nullptr, &Proc, 0));
}
