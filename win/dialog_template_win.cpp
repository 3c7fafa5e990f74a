/*
 * Converts extended dialog templates between their packed byte form and DialogTemplate values.
 * LoadDialogTemplate finds the resource and hands its bytes to ParseDialogTemplate, which walks
 * them with a Reader; BuildDialogTemplate puts the same fields back through a Writer. The layout
 * has no field offsets, so both directions must handle the fields in the same order, with the same
 * widths and the same alignment steps. A change to one needs the matching change in the other.
 */
#include "win/dialog_template_win.h"

#include <cstring>

namespace win {
namespace {

// A bounds-checked cursor over bytes it does not own. A read past the end yields zero or nothing,
// leaves the position alone and clears m_ok for good, so a caller can read a run of fields and
// test ok() once afterwards.
class Reader {
public:
    Reader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}
    bool ok() const { return m_ok; }
    template <class T>
    T Get() {
        T value{};
        if (m_pos + sizeof(T) > m_size) {
            m_ok = false;
            return value;
        }
        // Copied bytewise because a field may lie at an address not aligned for its type.
        std::memcpy(&value, m_data + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return value;
    }
    std::wstring String() {
        std::wstring s;
        for (;;) {
            WCHAR c = Get<WCHAR>();
            // The m_ok test ends the loop when the text has no terminator before the data runs
            // out.
            if (!m_ok || c == 0) return s;
            s.push_back(c);
        }
    }
    TemplateName Name() {
        TemplateName n;
        // The first word selects the form: 0 is an empty name, 0xFFFF announces an ordinal in the
        // next word, and anything else is already the first character of a text.
        WORD first = Get<WORD>();
        if (!m_ok || first == 0) return n;
        if (first == 0xFFFF) {
            n.ordinal = Get<WORD>();
            return n;
        }
        n.text.push_back(static_cast<WCHAR>(first));
        n.text += String();
        return n;
    }
    void Bytes(std::vector<BYTE>& out, size_t count) {
        if (m_pos + count > m_size) {
            m_ok = false;
            return;
        }
        out.assign(m_data + m_pos, m_data + m_pos + count);
        m_pos += count;
    }
    // Rounds up relative to the start of the template: 18 becomes 20, and 20 stays 20. The result
    // may pass the end; the next read then fails.
    void AlignDword() { m_pos = (m_pos + 3) & ~static_cast<size_t>(3); }

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

class Writer {
public:
    template <class T>
    void Put(T value) {
        const BYTE* p = reinterpret_cast<const BYTE*>(&value);
        m_bytes.insert(m_bytes.end(), p, p + sizeof(T));
    }
    void String(const std::wstring& s) {
        for (WCHAR c : s) Put<WCHAR>(c);
        Put<WCHAR>(0);
    }
    void Name(const TemplateName& n) {
        // A non-zero ordinal wins over the text. With neither, String writes a lone zero word,
        // which Reader::Name reads back as an empty name.
        if (n.ordinal) {
            Put<WORD>(0xFFFF);
            Put<WORD>(n.ordinal);
        } else {
            String(n.text);
        }
    }
    void Bytes(const std::vector<BYTE>& b) { m_bytes.insert(m_bytes.end(), b.begin(), b.end()); }
    void AlignDword() {
        while (m_bytes.size() % 4) m_bytes.push_back(0);
    }
    // Padding first makes the size a multiple of four, so the division drops no bytes: 30 bytes
    // become 32, returned as 8 DWORDs.
    std::vector<DWORD> Result() {
        AlignDword();
        std::vector<DWORD> out(m_bytes.size() / 4);
        if (!out.empty()) std::memcpy(out.data(), m_bytes.data(), m_bytes.size());
        return out;
    }

private:
    std::vector<BYTE> m_bytes;
};

}  // namespace

bool DialogItemTemplate::IsOleControl() const {
    const std::wstring& c = windowClass.text;
    // More than two characters are required, so a bare "{}" does not count as a class id.
    return windowClass.ordinal == 0 && c.size() > 2 && c.front() == L'{' && c.back() == L'}';
}

bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out) {
    Reader r(static_cast<const BYTE*>(data), size);
    // Version 1 followed by 0xFFFF marks the extended form. A mismatch leaves out untouched, while
    // a failure further on leaves it partly filled.
    if (r.Get<WORD>() != 1 || r.Get<WORD>() != 0xFFFF) return false;
    out = DialogTemplate{};
    out.helpId = r.Get<DWORD>();
    out.exStyle = r.Get<DWORD>();
    out.style = r.Get<DWORD>();
    const WORD count = r.Get<WORD>();
    out.x = r.Get<short>();
    out.y = r.Get<short>();
    out.cx = r.Get<short>();
    out.cy = r.Get<short>();
    out.menu = r.Name();
    out.windowClass = r.Name();
    out.title = r.String();
    if (out.style & (DS_SETFONT | DS_SHELLFONT)) {
        out.pointSize = r.Get<WORD>();
        out.weight = r.Get<WORD>();
        out.italic = r.Get<BYTE>();
        out.charset = r.Get<BYTE>();
        out.typeface = r.String();
    }
    // The count comes from the data, so the loop also stops at the first short read.
    for (WORD i = 0; i < count && r.ok(); ++i) {
        r.AlignDword();
        DialogItemTemplate item;
        item.helpId = r.Get<DWORD>();
        item.exStyle = r.Get<DWORD>();
        item.style = r.Get<DWORD>();
        item.x = r.Get<short>();
        item.y = r.Get<short>();
        item.cx = r.Get<short>();
        item.cy = r.Get<short>();
        item.id = r.Get<DWORD>();
        item.windowClass = r.Name();
        item.title = r.Name();
        const WORD extra = r.Get<WORD>();
        r.Bytes(item.extra, extra);
        out.items.push_back(std::move(item));
    }
    return r.ok();
}

std::vector<DWORD> BuildDialogTemplate(const DialogTemplate& d) {
    Writer w;
    w.Put<WORD>(1);
    w.Put<WORD>(0xFFFF);
    w.Put<DWORD>(d.helpId);
    w.Put<DWORD>(d.exStyle);
    w.Put<DWORD>(d.style);
    // The count is taken from the list, so items can be removed before building without adjusting
    // anything else.
    w.Put<WORD>(static_cast<WORD>(d.items.size()));
    w.Put<short>(d.x);
    w.Put<short>(d.y);
    w.Put<short>(d.cx);
    w.Put<short>(d.cy);
    w.Name(d.menu);
    w.Name(d.windowClass);
    w.String(d.title);
    if (d.style & (DS_SETFONT | DS_SHELLFONT)) {
        w.Put<WORD>(d.pointSize);
        w.Put<WORD>(d.weight);
        w.Put<BYTE>(d.italic);
        w.Put<BYTE>(d.charset);
        w.String(d.typeface);
    }
    for (const DialogItemTemplate& item : d.items) {
        // Each item must start on a DWORD boundary, and the texts before it can end on any even
        // offset.
        w.AlignDword();
        w.Put<DWORD>(item.helpId);
        w.Put<DWORD>(item.exStyle);
        w.Put<DWORD>(item.style);
        w.Put<short>(item.x);
        w.Put<short>(item.y);
        w.Put<short>(item.cx);
        w.Put<short>(item.cy);
        w.Put<DWORD>(item.id);
        w.Name(item.windowClass);
        w.Name(item.title);
        w.Put<WORD>(static_cast<WORD>(item.extra.size()));
        w.Bytes(item.extra);
    }
    return w.Result();
}

bool LoadDialogTemplate(HINSTANCE instance, int templateId, DialogTemplate& out) {
    HRSRC info = FindResourceA(instance, MAKEINTRESOURCEA(templateId), MAKEINTRESOURCEA(5));
    if (!info) return false;
    HGLOBAL res = LoadResource(instance, info);
    // Resource memory belongs to the module and needs no release; the parsed values are copies and
    // do not point into it.
    const void* data = res ? LockResource(res) : nullptr;
    if (!data) return false;
    return ParseDialogTemplate(data, SizeofResource(instance, info), out);
}

}  // namespace win
