#include "loader/ui/z_list_box_win.h"

#include "loader/ui/z_color_static_win.h"

void CZListBox::SetTextFont(const std::string& face, uint32_t points) {
    m_font.Reset();
    m_font = CreateWeightedFont(FaceFontDescription(face, points), m_bBold);
}
