#pragma once
// What applying the skin does, decided from the skin description and the executable's folder
// alone: which images each shown control loads, and the ordered calls of the layout. The window
// glue only carries the steps out on its controls.

#include <cstdint>
#include <string>
#include <vector>

#include "loader/ui/interface_config.h"
#include "loader/ui/web_address.h"

// Executable folder + skin folder + file name, joined as they stand.
std::string JoinSkinPath(const std::string& moduleDir, const std::string& skinFolder,
                         const std::string& fileName);

// One control's image load: one path for a bar, three for a button, seven for the start button.
struct SkinImageLoad {
    int id;
    std::vector<std::string> paths;
};

// The loads of the shown image-bearing entries, in entry order.
std::vector<SkinImageLoad> PlanSkinImages(const CInterfaceConfig& config,
                                          const std::string& moduleDir);

struct LayoutStep {
    enum Kind {
        Disable,     // EnableWindow(FALSE)
        Enable,      // EnableWindow(TRUE)
        Place,       // SetWindowPos with the rectangle, shown, z-order kept
        LabelStyle,  // m_crText := colour, SetBold(bold), SetTextFont(text, size)
        ResetBar,    // SetPos(0)
        ClearReady,  // the start button's m_bReady := false
        SetUrl,      // the link button's address := text (a web address only)
        Navigate,    // the pane loads text
        Pause,       // Sleep(1)
        ListFont,    // the list box's SetTextFont(text, size)
    };
    Kind kind;
    int id;
    int32_t left = 0, top = 0, width = 0, height = 0;
    uint32_t colour = 0;
    bool bold = false;
    std::string text;
    uint32_t size = 0;
};

// Every step of the layout, control by control in entry order.
std::vector<LayoutStep> PlanLayout(const CInterfaceConfig& config);
