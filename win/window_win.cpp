/*
 * Ties C++ objects to Win32 windows and dialogs through window properties, so that static
 * procedures can find the object a message belongs to. A Window either creates its own window,
 * attached by ClassProc at WM_NCCREATE, or takes over an existing one through Subclass; both paths
 * meet in Dispatch, which stops exceptions and detaches at WM_NCDESTROY. A Dialog attaches at
 * WM_INITDIALOG; if its template holds OLE controls, a copy without them is built first and the
 * controls are added once the dialog exists. An object may outlive its window, and its m_hWnd is
 * then null.
 */
#include "win/window_win.h"

#include <objbase.h>

#include <memory>
#include <vector>

#include "win/dialog_template_win.h"
#include "win/ole_control_win.h"

namespace win {
namespace {
// One property per kind of object: a lookup of one kind never yields an object of the other.
const char kObjectProp[] = "win.object";
const char kDialogProp[] = "win.dialog";
}

Window::~Window() { Detach(); }

Window* Window::FromHandle(HWND window) {
    return static_cast<Window*>(GetPropA(window, kObjectProp));
}

bool Window::Subclass(HWND window) {
    // A second object on one window would find itself again through its original procedure.
    if (!window || m_hWnd || FromHandle(window)) return false;
    // The object is found before the first message through the new procedure can arrive.
    if (!SetPropA(window, kObjectProp, this)) return false;
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
    // SetWindowLongPtrA returns the former procedure, so null means that the exchange failed.
    if (!previous) {
        // Refused (a window of another process, say): nothing stays attached, so that the
        // window is never taken for ours, nor destroyed with the object.
        RemovePropA(window, kObjectProp);
        return false;
    }
    m_hWnd = window;
    m_prevProc = previous;
    return true;
}

// On a window made by Create there is no procedure to restore: only the property goes, and the
// window lives on with ClassProc passing its messages to DefWindowProcA.
void Window::Unsubclass() {
    if (m_hWnd && m_prevProc) {
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_prevProc));
        m_prevProc = nullptr;
    }
    if (m_hWnd) RemovePropA(m_hWnd, kObjectProp);
    m_hWnd = nullptr;
}

// A subclassed window belongs to someone else and is only released; a window from Create is
// destroyed with its object.
void Window::Detach() {
    if (!m_hWnd) return;
    if (m_prevProc) {
        Unsubclass();
    } else if (IsWindow(m_hWnd)) {
        // The property goes before DestroyWindow, so the messages of destruction find no object
        // and cannot call into one whose derived part has already been destructed.
        RemovePropA(m_hWnd, kObjectProp);
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        DestroyWindow(h);
    }
    m_hWnd = nullptr;
}

// The class is registered at the first use of its name, so classStyle has no effect on later
// windows of that name. The name must not belong to a class with another procedure: ClassProc
// would not run and m_hWnd would stay null.
bool Window::Create(const char* className, const char* title, DWORD style, DWORD exStyle, int x,
                    int y, int width, int height, HWND parent, HMENU menuOrId, UINT classStyle) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc = {};
    if (!GetClassInfoExA(instance, className, &wc)) {
        wc.cbSize = sizeof(wc);
        wc.style = classStyle;
        wc.lpfnWndProc = &ClassProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = className;
        if (!RegisterClassExA(&wc)) return false;
    }
    return CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menuOrId,
                           instance, this) != nullptr;
}

LRESULT Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return Default(message, wParam, lParam);
}

LRESULT Window::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_prevProc) return CallWindowProcA(m_prevProc, m_hWnd, message, wParam, lParam);
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // An exception must not unwind into the system code that called the procedure. The 0 returned
    // instead has the message's own meaning: for WM_NCCREATE it refuses the window, for WM_CREATE
    // it lets creation go on.
    try {
        result = OnMessage(message, wParam, lParam);
    } catch (...) {
        result = 0;
    }
    // Done after OnMessage, so that the handler and Default still have m_hWnd and the original
    // procedure for this last message.
    if (message == WM_NCDESTROY) {
        // The window is gone; the object stays, detached.
        if (m_prevProc) {
            WNDPROC prev = m_prevProc;
            SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev));
            m_prevProc = nullptr;
        }
        RemovePropA(m_hWnd, kObjectProp);
        m_hWnd = nullptr;
    }
    return result;
}

LRESULT CALLBACK Window::SubclassProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* self = FromHandle(h);
    if (!self) return DefWindowProcA(h, message, wParam, lParam);
    return self->Dispatch(message, wParam, lParam);
}

LRESULT CALLBACK Window::ClassProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* self = static_cast<Window*>(cs->lpCreateParams);
        // Create discards the returned handle, so this is where m_hWnd gets its value.
        if (self) {
            self->m_hWnd = h;
            SetPropA(h, kObjectProp, self);
        }
    }
    Window* self = FromHandle(h);
    if (!self) return DefWindowProcA(h, message, wParam, lParam);
    return self->Dispatch(message, wParam, lParam);
}

struct Dialog::OleParts {
    struct Item {
        DialogItemTemplate item;
        CLSID clsid;
        DWORD previousId;  // the item before it in the template, 0 for the first
    };
    // DWORD elements give the alignment a DLGTEMPLATE needs. The buffer must stay alive while the
    // dialog is being created from it.
    std::vector<DWORD> dialogTemplate;
    std::vector<Item> items;
    std::vector<std::unique_ptr<OleControlHost>> controls;
};

Dialog::~Dialog() {
    if (m_hWnd && IsWindow(m_hWnd)) {
        // Without the property, DialogProc ignores the messages that DestroyWindow sends, so none
        // reaches a partly destructed dialog.
        RemovePropA(m_hWnd, kDialogProp);
        if (!m_modal) DestroyWindow(m_hWnd);
    }
    delete m_ole;
}

Dialog* Dialog::FromHandle(HWND window) {
    return static_cast<Dialog*>(GetPropA(window, kDialogProp));
}


INT_PTR Dialog::DoModal(HINSTANCE instance, int templateId, HWND parent) {
    // Set before the dialog exists, because a handler may call End while this call is still
    // running.
    m_modal = true;
    if (const DLGTEMPLATE* t = PrepareTemplate(instance, templateId))
        return DialogBoxIndirectParamA(instance, t, parent, &DialogProc,
                                       reinterpret_cast<LPARAM>(this));
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), parent, &DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

bool Dialog::CreateModeless(HINSTANCE instance, int templateId, HWND parent) {
    m_modal = false;
    if (const DLGTEMPLATE* t = PrepareTemplate(instance, templateId))
        return CreateDialogIndirectParamA(instance, t, parent, &DialogProc,
                                          reinterpret_cast<LPARAM>(this)) != nullptr;
    return CreateDialogParamA(instance, MAKEINTRESOURCEA(templateId), parent, &DialogProc,
                              reinterpret_cast<LPARAM>(this)) != nullptr;
}

// Splits the items into those the system can create and those CreateOleControls adds later. An
// item whose class text does not convert to a class id stays in the template.
const DLGTEMPLATE* Dialog::PrepareTemplate(HINSTANCE instance, int templateId) {
    delete m_ole;
    m_ole = nullptr;
    DialogTemplate t;
    if (!LoadDialogTemplate(instance, templateId, t)) return nullptr;
    auto parts = std::make_unique<OleParts>();
    std::vector<DialogItemTemplate> kept;
    DWORD previous = 0;
    for (DialogItemTemplate& item : t.items) {
        CLSID clsid;
        if (item.IsOleControl() &&
            SUCCEEDED(CLSIDFromString(const_cast<LPOLESTR>(item.windowClass.text.c_str()), &clsid))) {
            parts->items.push_back(OleParts::Item{item, clsid, previous});
        } else {
            kept.push_back(item);
        }
        // Recorded for OLE items too. With ids 10 (button), 20 and 30 (both OLE), 20 remembers 10
        // and 30 remembers 20, which exists by then because the hosts are created in template
        // order.
        previous = item.id;
    }
    if (parts->items.empty()) return nullptr;
    t.items = std::move(kept);
    parts->dialogTemplate = BuildDialogTemplate(t);
    m_ole = parts.release();
    return reinterpret_cast<const DLGTEMPLATE*>(m_ole->dialogTemplate.data());
}

void Dialog::CreateOleControls() {
    if (!m_ole) return;
    for (const OleParts::Item& ole : m_ole->items) {
        const DialogItemTemplate& item = ole.item;
        RECT rect = {item.x, item.y, item.x + item.cx, item.y + item.cy};
        // Template units depend on the dialog's font, so they can be converted only now. With base
        // units of 8 by 16 pixels, x = 7 becomes 7 * 8 / 4 = 14 and y = 10 becomes 10 * 16 / 8 =
        // 20.
        MapDialogRect(m_hWnd, &rect);
        auto host = std::make_unique<OleControlHost>();
        host->Create(ole.clsid, m_hWnd, static_cast<int>(item.id), item.style, rect);
        // Keep the template's order among the siblings.
        if (host->Handle()) {
            HWND after = ole.previousId ? GetDlgItem(m_hWnd, static_cast<int>(ole.previousId))
                                        : HWND_TOP;
            if (after)
                SetWindowPos(host->Handle(), after, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        m_ole->controls.push_back(std::move(host));
    }
}

void Dialog::End(INT_PTR result) {
    if (!m_hWnd) return;
    if (m_modal) {
        // EndDialog only marks the dialog as finished; DoModal returns the result after the
        // current handler has returned.
        EndDialog(m_hWnd, result);
    } else {
        DestroyWindow(m_hWnd);
    }
}

bool Dialog::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool Dialog::OnCommand(int id, int code, HWND control) {
    // BN_CLICKED is 0, the code menu commands carry as well, so these also reach OnButtonClicked,
    // with a null control.
    if (code == BN_CLICKED) return OnButtonClicked(id, control);
    return false;
}

bool Dialog::OnButtonClicked(int id, HWND) {
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

INT_PTR CALLBACK Dialog::DialogProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* self = nullptr;
    if (message == WM_INITDIALOG) {
        // The object arrives in lParam only with this message. Earlier ones, such as WM_SETFONT,
        // find no property and get the default handling.
        self = reinterpret_cast<Dialog*>(lParam);
        self->m_hWnd = h;
        SetPropA(h, kDialogProp, self);
        try {
            self->CreateOleControls();
            return self->OnInitDialog();
        } catch (...) {
            return TRUE;
        }
    }
    self = FromHandle(h);
    if (!self) return FALSE;
    LRESULT result = 0;
    bool handled = false;
    try {
        handled = self->OnMessage(message, wParam, lParam, result);
        if (!handled && message == WM_COMMAND)
            handled = self->OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    } catch (...) {
        handled = false;
    }
    if (message == WM_NCDESTROY) {
        RemovePropA(h, kDialogProp);
        self->m_hWnd = nullptr;
        // The child windows are already destroyed at this point, so this frees only the host
        // objects.
        if (self->m_ole) self->m_ole->controls.clear();
    }
    if (!handled) return FALSE;
    // These messages return their result directly instead of through DWLP_MSGRESULT.
    if ((message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_COMPAREITEM ||
        message == WM_VKEYTOITEM || message == WM_CHARTOITEM || message == WM_QUERYDRAGICON)
        return static_cast<INT_PTR>(result);
    SetWindowLongPtrA(h, DWLP_MSGRESULT, result);
    return TRUE;
}

void CenterOnOwner(HWND window) {
    HWND owner = GetWindow(window, GW_OWNER);
    // A minimised or hidden owner has no useful position on screen to centre on.
    if (owner && (!IsWindowVisible(owner) || IsIconic(owner))) owner = nullptr;
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoA(MonitorFromWindow(owner ? owner : window, MONITOR_DEFAULTTOPRIMARY), &mi);
    const RECT work = mi.rcWork;
    RECT around = work;
    if (owner) GetWindowRect(owner, &around);
    RECT self = {};
    GetWindowRect(window, &self);
    const LONG w = self.right - self.left, h = self.bottom - self.top;
    // With a work area from 0 to 1920, an owner from 1500 to 1900 and a width of 600, left is 1700
    // - 300 = 1400; the right edge would be at 2000, so left moves back to 1320.
    LONG left = (around.left + around.right) / 2 - w / 2;
    LONG top = (around.top + around.bottom) / 2 - h / 2;
    // Within the work area, its top-left corner first when the window is larger.
    if (left + w > work.right) left = work.right - w;
    if (left < work.left) left = work.left;
    if (top + h > work.bottom) top = work.bottom - h;
    if (top < work.top) top = work.top;
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace win
