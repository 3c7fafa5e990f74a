#pragma once
// The server list box. Its colours come from the parent; it keeps a font built from the skin.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "win/gdi_win.h"
#include "win/window_win.h"

class CZListBox : public win::Window {
public:
    // Builds m_font from the face, size and m_bBold as a label does; the window's font is left as
    // the dialog gave it.
    void SetTextFont(const std::string& face, uint32_t points);
    // Appends the texts (ANSI) in order, handing each straight to the list box's own procedure:
    // for a long list the message round per entry, with its lookup of this object, is what
    // costs (tens of microseconds each under Wine).
    void AddStrings(const std::vector<std::string>& texts);

    bool m_bBold = false;
    win::Font m_font;
};
