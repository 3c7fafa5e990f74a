#pragma once
// Which image a skinned button draws, from its flags and the size of its loaded image set.

#include <cstdint>

enum class ButtonImage { None, Normal, Hover, Pressed };

enum class StartButtonImage {
    None,
    ReadyNormal,
    ReadyHover,
    ReadyPressed,
    NotReadyNormal,
    NotReadyHover,
    NotReadyPressed,
    Busy,
};

// The pressed look needs the whole set of three; without it nothing is drawn.
ButtonImage ChooseButtonImage(bool hover, bool pressed, int32_t imageCount);

// Busy wins when the set of seven is loaded; otherwise the ready flag picks the set.
StartButtonImage ChooseStartButtonImage(bool hover, bool pressed, bool ready, bool busy,
                                        int32_t imageCount);
