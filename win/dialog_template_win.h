#pragma once
// Extended dialog templates (DLGTEMPLATEEX) read into plain values and written back, so that a
// dialog can be created without the items that name an OLE control by class id.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace win {

// A name or an ordinal, as templates store class names, captions and menus.
struct TemplateName {
    std::wstring text;
    WORD ordinal = 0;  // non-zero: an ordinal, text empty
};

struct DialogItemTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    TemplateName windowClass;
    TemplateName title;
    std::vector<BYTE> extra;

    // The class is an OLE class id in braces, "{...}".
    bool IsOleControl() const;
};

struct DialogTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    TemplateName menu;
    TemplateName windowClass;
    std::wstring title;
    // Present when the style has DS_SETFONT or DS_SHELLFONT.
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::wstring typeface;
    std::vector<DialogItemTemplate> items;
};

// False when the bytes are not a whole extended template.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out);
// The template in memory, DWORD-aligned as CreateDialogIndirect needs it.
std::vector<DWORD> BuildDialogTemplate(const DialogTemplate& dialog);
// The template resource of a module, parsed; false when missing or not extended.
bool LoadDialogTemplate(HINSTANCE instance, int templateId, DialogTemplate& out);

}  // namespace win
