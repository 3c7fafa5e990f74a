/*
 * Drives a WebBrowser control through automation calls. The control comes either from Create,
 * which makes and owns a host, or from Attach, which borrows the one behind an existing window.
 * Both set m_host, which Navigate calls through and without which it does nothing.
 */
#include "loader/ui/explorer_win.h"

#include <string>

#include "win/code_page_win.h"

namespace {
// The WebBrowser control, {8856F961-340A-11D0-A96B-00C04FD705A2}.
const CLSID kWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const DISPID kNavigate = 104;
}  // namespace

CExplorer1::~CExplorer1() = default;

BOOL CExplorer1::Create(const char*, const char* windowName, DWORD style, const RECT& rect,
                        HWND parent, UINT id, void*) {
    auto host = std::make_unique<win::OleControlHost>();
    // The members change only after this succeeds, so a failed Create keeps an earlier host.
    if (!host->Create(kWebBrowser, parent, static_cast<int>(id), style, rect)) return FALSE;
    if (windowName) SetWindowTextA(host->Handle(), windowName);
    m_owned = std::move(host);
    m_host = m_owned.get();
    return TRUE;
}

bool CExplorer1::Attach(HWND control) {
    // A window of another class gives null, which also drops any host bound before.
    m_host = dynamic_cast<win::OleControlHost*>(win::Window::FromHandle(control));
    return m_host != nullptr;
}

void CExplorer1::Navigate(const char* url, VARIANT* flags, VARIANT* targetFrameName,
                          VARIANT* postData, VARIANT* headers) {
    if (!m_host) return;
    const std::wstring wide = win::AnsiToWideText(url ? url : "");
    BSTR address = SysAllocString(wide.c_str());
    // Arguments go in reverse order: the four VARIANT pointers, then the address.
    VARIANT args[5];
    VARIANT* refs[4] = {headers, postData, targetFrameName, flags};
    for (int i = 0; i < 4; ++i) {
        VariantInit(&args[i]);
        // These variants only point at the caller's, so the address string is the one thing to
        // free here.
        args[i].vt = VT_VARIANT | VT_BYREF;
        args[i].pvarVal = refs[i];
    }
    VariantInit(&args[4]);
    args[4].vt = VT_BSTR;
    args[4].bstrVal = address;
    DISPPARAMS params = {args, nullptr, 5, 0};
    m_host->Invoke(kNavigate, DISPATCH_METHOD, &params, nullptr);
    SysFreeString(address);
}
