/*
 * Hosts an OLE control inside a plain window. Create makes the window and the control, gives the
 * control a Site through which it asks about its surroundings, and activates it in place. From
 * then on Invoke reaches its properties and methods, and WM_SIZE keeps it as large as the host.
 * CloseControl takes everything down in reverse, from WM_DESTROY or from the destructor, whichever
 * comes first. The thread needs OLE initialised before Create, which is what
 * EnableControlContainer does.
 */
#include "win/ole_control_win.h"

namespace win {

bool EnableControlContainer() {
    const HRESULT hr = OleInitialize(nullptr);
    // S_FALSE, meaning OLE was already initialised on this thread, counts as success too.
    return SUCCEEDED(hr);
}

// The control's view of its container: client site, in-place site and the frame, all answering
// for the host window.
class OleControlHost::Site : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
public:
    explicit Site(HWND host) : m_host(host) {}

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Each base has its own vtable, so the pointer must be cast to the base that matches the
        // requested interface. IUnknown is answered through the same base each time, because COM
        // compares those pointers to establish identity.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *out = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
            *out = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame)
            *out = static_cast<IOleInPlaceFrame*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_refs); }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because the object may be gone by the return.
        const LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0) delete this;
        return static_cast<ULONG>(refs);
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (both the site and the frame)
    STDMETHODIMP GetWindow(HWND* out) override {
        if (!out) return E_POINTER;
        *out = m_host;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                  LPRECT pos, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
        if (frame) {
            *frame = this;
            // The frame pointer handed out carries its own reference, which the control releases.
            AddRef();
        }
        // A null document window tells the control that the frame is also its document window.
        if (doc) *doc = nullptr;
        RECT client = {};
        GetClientRect(m_host, &client);
        // Position and clip are both the whole client area, so the control fills the host from the
        // start.
        if (pos) *pos = client;
        if (clip) *clip = client;
        if (info) {
            info->fMDIApp = FALSE;
            info->hwndFrame = GetAncestor(m_host, GA_ROOT);
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow, IOleInPlaceFrame: no menus, toolbars or borders of ours.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE reports the key as not translated.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    // Private, so that outside code cannot delete a Site directly; it ends through Release.
    virtual ~Site() = default;
    HWND m_host;
    // Starts at one for the creator's reference, which m_site holds until CloseControl releases
    // it.
    LONG m_refs = 1;
};

OleControlHost::~OleControlHost() { CloseControl(); }

// Returns true only when window, object and activation all succeed. After a false return the
// window or the object may already exist; they stay in the members and are cleaned up by the usual
// teardown.
bool OleControlHost::Create(REFCLSID clsid, HWND parent, int id, DWORD style, const RECT& rect) {
    if (!Window::Create("win.OleControlHost", "", style | WS_CLIPCHILDREN, 0, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id))))
        return false;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&m_object))))
        return false;
    m_site = new Site(m_hWnd);
    // The site must be set before activation, since the control asks it for the window and the
    // frame during DoVerb.
    m_object->SetClientSite(m_site);
    IPersistStreamInit* persist = nullptr;
    if (SUCCEEDED(m_object->QueryInterface(IID_IPersistStreamInit,
                                           reinterpret_cast<void**>(&persist)))) {
        // No saved state is loaded, so a control that supports this interface is told to start
        // from its defaults.
        persist->InitNew();
        persist->Release();
    }
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const HRESULT hr = m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_site, 0, m_hWnd, &client);
    // These two queries do not affect the result. A control without IDispatch leaves m_dispatch
    // null, and Invoke then answers DISP_E_MEMBERNOTFOUND; one without the in-place interface is
    // simply not resized.
    m_object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_inPlace));
    m_object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_dispatch));
    return SUCCEEDED(hr);
}

HRESULT OleControlHost::Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
    if (!m_dispatch) return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none = {};
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS* p = params ? params : &none;
    // A property put names its one argument.
    if ((flags & DISPATCH_PROPERTYPUT) && p->cNamedArgs == 0) {
        p->cNamedArgs = 1;
        p->rgdispidNamedArgs = &named;
    }
    EXCEPINFO error = {};
    UINT badArg = 0;
    const HRESULT hr = m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, p, result,
                                          &error, &badArg);
    // The caller of IDispatch::Invoke owns these strings. SysFreeString accepts null, so they are
    // freed whether or not an exception was reported; only the HRESULT is passed on.
    SysFreeString(error.bstrSource);
    SysFreeString(error.bstrDescription);
    SysFreeString(error.bstrHelpFile);
    return hr;
}

// Each pointer is cleared once released, so a second call does nothing; the destructor relies on
// this after WM_DESTROY has already closed the control. The control is deactivated before it is
// closed, and the site goes last because the control may call it during both.
void OleControlHost::CloseControl() {
    if (m_dispatch) {
        m_dispatch->Release();
        m_dispatch = nullptr;
    }
    if (m_inPlace) {
        m_inPlace->InPlaceDeactivate();
        m_inPlace->Release();
        m_inPlace = nullptr;
    }
    if (m_object) {
        m_object->Close(OLECLOSE_NOSAVE);
        // Makes the control drop its reference to the site, so that the release below can be the
        // final one.
        m_object->SetClientSite(nullptr);
        m_object->Release();
        m_object = nullptr;
    }
    if (m_site) {
        m_site->Release();
        m_site = nullptr;
    }
}

LRESULT OleControlHost::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (m_inPlace) {
            // The low word is the new width and the high word the height: 0x01E00280 gives a
            // rectangle of 640 by 480.
            RECT client = {0, 0, LOWORD(lParam), HIWORD(lParam)};
            m_inPlace->SetObjectRects(&client, &client);
        }
        return 0;
    case WM_DESTROY:
        // WM_DESTROY arrives while the child windows still exist, so the control can deactivate
        // with its window intact.
        CloseControl();
        break;
    }
    return Default(message, wParam, lParam);
}

}  // namespace win
