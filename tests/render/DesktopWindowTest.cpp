#include "render/DesktopWindow.hpp"

#include <gtest/gtest.h>

namespace {

using render::DesktopWindow;

TEST(DesktopWindowTest, AWindowPixelIsTheScreenPointUnderItsCentre) {
    struct Case {
        int x, y;
        float scale;
        int screenHeight;
        float screenX, screenY;
    };
    const Case cases[] = {
        // The top left pixel is at the top of the screen, y counted from the bottom.
        {0, 0, 1, 2340, 0.5f, 2339.5f},
        {1079, 2339, 1, 2340, 1079.5f, 0.5f},
        // A point on "Jogar" on a 1080x2340 screen, in a window of scale 0.4.
        {215, 547, 0.4f, 2340, 538.75f, 971.25f},
        // A window larger than the screen.
        {3, 1, 2, 100, 1.75f, 99.25f},
    };
    for (const Case& c : cases) {
        const engine::Vector2 at = DesktopWindow::ToScreen(c.x, c.y, c.scale, c.screenHeight);
        EXPECT_FLOAT_EQ(at.x, c.screenX) << c.x << "," << c.y << " at scale " << c.scale;
        EXPECT_FLOAT_EQ(at.y, c.screenY) << c.x << "," << c.y << " at scale " << c.scale;
    }
}

TEST(DesktopWindowTest, TheDefaultScaleIsTheLargestUpToOneAtWhichTheScreenFits) {
    struct Case {
        int screenWidth, screenHeight, usableWidth, usableHeight;
        float scale;
    };
    const Case cases[] = {
        {1080, 2340, 1280, 1024, 1024.0f / 2340}, // the height decides
        {2340, 1080, 1280, 1024, 1280.0f / 2340}, // turned, the width does
        {720, 1280, 1920, 1400, 1},               // fits as it is: never larger
        {1080, 2340, 1080, 2340, 1},
        {1080, 2340, 0, 0, 1}, // no bounds known: as the screen is
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(DesktopWindow::FittingScale(c.screenWidth, c.screenHeight, c.usableWidth,
                                                    c.usableHeight),
                        c.scale)
            << c.screenWidth << "x" << c.screenHeight << " in " << c.usableWidth << "x"
            << c.usableHeight;
    }
}

} // namespace
