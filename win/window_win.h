#pragma once
// The thin window layer: a C++ object per window, found through a window property, with one
// virtual OnMessage. No exception ever leaves a window procedure.

#include <windows.h>

namespace win {

// A window we create from a registered class, or a control we subclass.
class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    HWND Handle() const { return m_hWnd; }

    // Takes over an existing window's procedure (a dialog's control, say); its messages then reach
    // OnMessage, and Default passes them on to the original procedure.
    bool Subclass(HWND window);
    void Unsubclass();

    // Registers (once) a window class whose procedure forwards to the object, then creates the
    // window; the object is attached before WM_NCCREATE, so OnMessage sees every message.
    bool Create(const char* className, const char* title, DWORD style, DWORD exStyle, int x, int y,
                int width, int height, HWND parent, HMENU menuOrId, UINT classStyle = 0);

    // The object attached to a window, or null.
    static Window* FromHandle(HWND window);

protected:
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;

private:
    static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK ClassProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void Detach();

    WNDPROC m_prevProc = nullptr;
};

// A dialog from a resource template, modal or modeless.
class Dialog {
public:
    Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    virtual ~Dialog();

    HWND Handle() const { return m_hWnd; }

    INT_PTR DoModal(HINSTANCE instance, int templateId, HWND parent);
    bool CreateModeless(HINSTANCE instance, int templateId, HWND parent);
    // Ends a modal dialog; destroys a modeless one.
    void End(INT_PTR result);

    static Dialog* FromHandle(HWND window);

protected:
    // Return TRUE to let the system set the focus.
    virtual BOOL OnInitDialog() { return TRUE; }
    // Return true when handled; `result` is the message's result (SetWindowLongPtr DWLP_MSGRESULT).
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Named handlers for what OnMessage leaves: WM_COMMAND goes to OnCommand, which hands
    // BN_CLICKED to OnButtonClicked, which hands IDOK and IDCANCEL to OnOK and OnCancel.
    // Each returns true when it handled the command.
    virtual bool OnCommand(int id, int code, HWND control);
    virtual bool OnButtonClicked(int id, HWND control);
    // End the dialog with IDOK / IDCANCEL.
    virtual void OnOK() { End(IDOK); }
    virtual void OnCancel() { End(IDCANCEL); }

    HWND m_hWnd = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    // A template whose items name OLE controls by class id is created without them; the controls
    // are created in their place before OnInitDialog. Null when the template is used as it is.
    const DLGTEMPLATE* PrepareTemplate(HINSTANCE instance, int templateId);
    void CreateOleControls();

    bool m_modal = false;
    // The stripped template and its OLE items and controls; owned, deleted with the dialog.
    struct OleParts;
    OleParts* m_ole = nullptr;
};

// Centres a top-level window on its owner, as the framework places a modal dialog, kept on the
// work area of the owner's monitor; on that work area when the owner is missing, hidden or
// minimised.
void CenterOnOwner(HWND window);

}  // namespace win
