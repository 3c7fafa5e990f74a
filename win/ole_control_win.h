#pragma once
// A minimal OLE control container: a child window of ours that hosts one in-place active
// control (the WebBrowser, say) and offers its automation interface. The thread must have called
// OleInitialize (EnableControlContainer).

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include "win/window_win.h"

namespace win {

// Initialises OLE on the calling thread for the controls it hosts.
bool EnableControlContainer();

class OleControlHost : public Window {
public:
    OleControlHost() = default;
    ~OleControlHost() override;

    // Creates the host window (style, id and rectangle as given, in the parent's client
    // coordinates) and the control of class clsid activated in place inside it.
    bool Create(REFCLSID clsid, HWND parent, int id, DWORD style, const RECT& rect);

    // The control's automation interface, or null; not AddRef'ed for the caller.
    IDispatch* Automation() const { return m_dispatch; }
    // Calls a method or property of the control's automation; DISP_E_MEMBERNOTFOUND when none.
    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class Site;
    void CloseControl();

    Site* m_site = nullptr;
    IOleObject* m_object = nullptr;
    IOleInPlaceObject* m_inPlace = nullptr;
    IDispatch* m_dispatch = nullptr;
};

}  // namespace win
