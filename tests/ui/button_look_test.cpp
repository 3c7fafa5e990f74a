// Which image the skinned buttons draw.
#include "loader/ui/button_look.h"

#include <gtest/gtest.h>

namespace {

TEST(ButtonLook, ThreeImageButton) {
    struct Case {
        bool hover, pressed;
        int32_t count;
        ButtonImage image;
    };
    const Case cases[] = {
        {false, false, 3, ButtonImage::Normal},  {false, true, 3, ButtonImage::Normal},
        {true, false, 3, ButtonImage::Hover},    {true, true, 3, ButtonImage::Pressed},
        // Without the whole set the pressed look is never drawn.
        {true, true, 0, ButtonImage::None},      {true, true, 7, ButtonImage::None},
        {false, false, 0, ButtonImage::Normal},  {true, false, 0, ButtonImage::Hover},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseButtonImage(c.hover, c.pressed, c.count), c.image)
            << c.hover << c.pressed << ' ' << c.count;
}

TEST(ButtonLook, StartButton) {
    using S = StartButtonImage;
    struct Case {
        bool hover, pressed, ready, busy;
        int32_t count;
        S image;
    };
    const Case cases[] = {
        // Busy wins over everything once the seven are loaded.
        {false, false, false, true, 7, S::Busy},       {true, true, true, true, 7, S::Busy},
        {true, false, true, true, 7, S::Busy},
        // Without the set, busy means nothing and the ready flag picks as usual.
        {false, false, true, true, 0, S::ReadyNormal}, {true, true, false, true, 0, S::None},
        {false, false, true, false, 7, S::ReadyNormal},
        {false, true, false, false, 7, S::NotReadyNormal},
        {true, false, true, false, 7, S::ReadyHover},  {true, false, false, false, 7, S::NotReadyHover},
        {true, true, true, false, 7, S::ReadyPressed}, {true, true, false, false, 7, S::NotReadyPressed},
        {true, true, true, false, 3, S::None},         {true, true, false, false, 0, S::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseStartButtonImage(c.hover, c.pressed, c.ready, c.busy, c.count), c.image)
            << c.hover << c.pressed << c.ready << c.busy << ' ' << c.count;
}

}  // namespace
