/*
 * Reuses the label's font helpers without turning smoothing off, and appends entries one by one
 * through the control's default procedure.
 */
#include "loader/ui/z_list_box_win.h"

#include "loader/ui/z_color_static_win.h"

void CZListBox::SetTextFont(const std::string& face, uint32_t points) {
    m_font.Reset();
    m_font = CreateWeightedFont(FaceFontDescription(face, points), m_bBold);
}

void CZListBox::AddStrings(const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
        Default(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}
