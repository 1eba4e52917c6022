// The window draws a picture only in a frame in which something visible changed, on SDL's
// dummy display (a window that shows nowhere) and the dummy sound device.
#include "app/PlayWindow.hpp"

#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/Screen.hpp"
#include "support/EngineTest.hpp"

#include <cstdlib>

namespace {

class PlayWindowTest : public testing_support::EngineTest {
protected:
    PlayWindowTest() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::Screen::SetSize(90, 160);
        engine::Scene scene = MakeScene();
        engine::GameObject* canvas = scene.CreateUiObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        m_image = AddWidget(scene, "Panel", canvas, 10, 10, 40, 40)->AddComponent<engine::Image>();
    }

    engine::Image* m_image;
};

TEST_F(PlayWindowTest, AFrameWithNothingChangedDrawsNothing) {
    auto window = app::PlayWindow::Open(Runtime(), 1.0f, std::nullopt);
    ASSERT_TRUE(window) << window.Error();
    const app::PlayWindow& play = **window;
    RunFrames(1);
    EXPECT_EQ(play.Pictures(), 1u) << "the first frame draws";
    RunFrames(5);
    EXPECT_EQ(play.Frames(), 6u);
    EXPECT_EQ(play.Pictures(), 1u) << "frames with nothing changed draw nothing";
    m_image->Color = {1, 0, 0, 1};
    RunFrames(3);
    EXPECT_EQ(play.Pictures(), 2u) << "a change draws once";
    engine::Screen::SetSize(160, 90);
    RunFrames(1);
    EXPECT_EQ(play.Pictures(), 3u) << "a turned screen draws";
}

} // namespace
