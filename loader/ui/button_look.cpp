/*
 * Picks the image a skinned button draws by testing its flags in a fixed order, hover before
 * pressed, so a press counts only while the hover flag is set.
 */
#include "loader/ui/button_look.h"

ButtonImage ChooseButtonImage(bool hover, bool pressed, int32_t imageCount) {
    if (!hover) return ButtonImage::Normal;
    if (!pressed) return ButtonImage::Hover;
    return imageCount == 3 ? ButtonImage::Pressed : ButtonImage::None;
}

StartButtonImage ChooseStartButtonImage(bool hover, bool pressed, bool ready, bool busy,
                                        int32_t imageCount) {
    // With any other image count the busy flag is ignored and the ready, hover and pressed flags
    // decide.
    if (busy && imageCount == 7) return StartButtonImage::Busy;
    if (!hover) return ready ? StartButtonImage::ReadyNormal : StartButtonImage::NotReadyNormal;
    if (!pressed) return ready ? StartButtonImage::ReadyHover : StartButtonImage::NotReadyHover;
    if (imageCount == 7)
        return ready ? StartButtonImage::ReadyPressed : StartButtonImage::NotReadyPressed;
    return StartButtonImage::None;
}
