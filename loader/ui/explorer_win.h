#pragma once
// A browser pane: the WebBrowser control hosted by the window layer's OLE container, of which the
// launcher uses one method, Navigate.

#include <windows.h>
#include <oaidl.h>

#include <memory>

#include "win/ole_control_win.h"

class CExplorer1 {
public:
    CExplorer1() = default;
    CExplorer1(const CExplorer1&) = delete;
    CExplorer1& operator=(const CExplorer1&) = delete;
    virtual ~CExplorer1();

    // Creates a WebBrowser control of its own (the launcher's panes come from the template).
    // The class name and the creation context are not used.
    virtual BOOL Create(const char* className, const char* windowName, DWORD style,
                        const RECT& rect, HWND parent, UINT id, void* context = nullptr);
    // Binds the object to a control that the dialog created from its template.
    bool Attach(HWND control);

    HWND Handle() const { return m_host ? m_host->Handle() : nullptr; }
    // The control's automation interface (not AddRef'ed), or null.
    IDispatch* Automation() const { return m_host ? m_host->Automation() : nullptr; }

    // Starts loading the address (ANSI) through the control's method 104; returns at once.
    void Navigate(const char* url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                  VARIANT* headers);

private:
    win::OleControlHost* m_host = nullptr;
    std::unique_ptr<win::OleControlHost> m_owned;
};
