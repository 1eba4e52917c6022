// The renderer's video pass: a player's current picture covers the screen, cropped to its
// shape (or fits inside it whole), faded by the player's opacity, over its scene's canvases and
// under later scenes'.
#include "Pixels.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Screen.hpp"
#include "engine/VideoPlayer.hpp"
#include "render/Renderer.hpp"
#include "support/EngineTest.hpp"

#include <cstdlib>
#include <stb_image_write.h>
#include <vector>

namespace {

using namespace render_testing;

// A 360 x 640 screen at 160 dpi; a clip of two landscape frames of 80 x 20 pixels, one per
// half second. The first is white, red and blue across (20, 20 and 40
// columns), so that only its red and blue show when it covers the portrait screen; the second
// is green.
class VideoPainterTest : public testing_support::EngineTest {
protected:
    VideoPainterTest() : m_scene(MakeScene()) {
        engine::Screen::SetSize(360, 640);
        engine::Screen::SetDpi(160);
        m_clip = std::make_shared<engine::VideoClip>();
        m_clip->Length = 1.005;
        for (int frame = 0; frame < 2; ++frame) {
            std::vector<std::uint8_t> pixels(80 * 20 * 4);
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 80; ++x) {
                    const Pixel pixel = frame == 1 ? GREEN : x < 20 ? WHITE : x < 40 ? RED : BLUE;
                    std::uint8_t* at = &pixels[static_cast<std::size_t>((y * 80 + x) * 4)];
                    at[0] = pixel.r;
                    at[1] = pixel.g;
                    at[2] = pixel.b;
                    at[3] = pixel.a;
                }
            }
            const auto file = DataDir() / (std::to_string(frame) + ".png");
            EXPECT_TRUE(stbi_write_png(file.c_str(), 80, 20, 4, pixels.data(), 80 * 4));
            m_clip->FrameFiles.push_back(file);
        }
    }

    engine::VideoPlayer* AddPlayer(engine::Scene& scene) {
        // Given its clip before its first enable, which plays it.
        engine::GameObject* host = scene.CreateGameObject("Video");
        host->SetActive(false);
        auto* player = host->AddComponent<engine::VideoPlayer>();
        player->Clip = m_clip;
        host->SetActive(true);
        return player;
    }

    // A canvas with a 100 x 100 image of that colour at `x` from the screen's centre.
    static void AddCanvasWithImage(engine::Scene& scene, int sortingOrder, float x, Pixel colour) {
        engine::GameObject* canvas = scene.CreateUiObject("Canvas");
        canvas->AddComponent<engine::Canvas>()->SortingOrder = sortingOrder;
        engine::GameObject* object = scene.CreateUiObject("Image", canvas->GetTransform());
        auto* rect = static_cast<engine::RectTransform*>(object->GetTransform());
        rect->AnchoredPosition = {x, 0};
        rect->SizeDelta = {100, 100};
        object->AddComponent<engine::Image>()->Color = {colour.r / 255.0f, colour.g / 255.0f,
                                                        colour.b / 255.0f, 1};
    }

    static bool Near(Pixel a, Pixel b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    }

    engine::Scene m_scene;
    std::shared_ptr<engine::VideoClip> m_clip;
};

TEST_F(VideoPainterTest, TheCurrentFrameCoversTheScreenCroppedAndFaded) {
    engine::VideoPlayer* player = AddPlayer(m_scene);
    RunFrames(1);
    render::Renderer renderer;
    renderer.Draw();
    // Scaled to the screen's height and centred: the middle 11 of its 80 columns show, the red
    // on the left and the blue on the right, never the white of its left edge.
    EXPECT_EQ(renderer.PixelAt(0, 320), RED);
    EXPECT_EQ(renderer.PixelAt(20, 10), RED);
    EXPECT_EQ(renderer.PixelAt(340, 630), BLUE);
    EXPECT_EQ(renderer.PixelAt(359, 320), BLUE);

    player->TargetCameraAlpha = 0.5f;
    renderer.Draw();
    EXPECT_PRED2(Near, renderer.PixelAt(359, 320), (Pixel{9, 16, 165, 255}));

    // The next frame, and after the end the last one, still faded.
    RunSeconds(0.6);
    renderer.Draw();
    EXPECT_PRED2(Near, renderer.PixelAt(180, 320), (Pixel{9, 144, 37, 255}));
    RunSeconds(1);
    ASSERT_FALSE(player->IsPlaying());
    renderer.Draw();
    EXPECT_PRED2(Near, renderer.PixelAt(180, 320), (Pixel{9, 144, 37, 255}));

    // Nothing once faded out, stopped, or switched off.
    player->SetEnabled(false);
    for (auto hide : {+[](engine::VideoPlayer* p) { p->TargetCameraAlpha = 0; },
                      +[](engine::VideoPlayer* p) { p->Stop(); },
                      +[](engine::VideoPlayer* p) { p->SetEnabled(false); },
                      +[](engine::VideoPlayer* p) { p->GetGameObject()->SetActive(false); }}) {
        engine::VideoPlayer* shown = AddPlayer(m_scene);
        RunFrames(1);
        renderer.Draw();
        ASSERT_EQ(renderer.PixelAt(20, 320), RED);
        hide(shown);
        renderer.Draw();
        EXPECT_EQ(renderer.PixelAt(20, 320), BACKGROUND);
        shown->GetGameObject()->SetActive(false);
    }
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(VideoPainterTest, AWholeFrameFitsInsideTheScreenBetweenBandsOfTheBackground) {
    engine::VideoPlayer* player = AddPlayer(m_scene);
    player->AspectRatio = engine::VideoAspectRatio::FitInside;
    RunFrames(1);
    render::Renderer renderer;
    renderer.Draw();
    // 80 x 20 scaled 4.5 times to the screen's width: 90 pixels high about its middle row.
    EXPECT_EQ(renderer.PixelAt(0, 320), WHITE);
    EXPECT_EQ(renderer.PixelAt(100, 320), RED);
    EXPECT_EQ(renderer.PixelAt(359, 320), BLUE);
    EXPECT_EQ(renderer.PixelAt(359, 276), BLUE);
    EXPECT_EQ(renderer.PixelAt(359, 272), BACKGROUND);
    EXPECT_EQ(renderer.PixelAt(180, 368), BACKGROUND);
}

TEST_F(VideoPainterTest, TheVideoLiesOverItsOwnAndEarlierScenesAndUnderLaterOnes) {
    engine::Scene before = m_scene;
    AddCanvasWithImage(before, 100, -120, GREEN);
    engine::Scene video = MakeScene("Video");
    AddCanvasWithImage(video, 50, 0, GREEN);
    AddPlayer(video);
    engine::Scene after = MakeScene("Dialog");
    AddCanvasWithImage(after, -10, 120, GREEN);
    RunFrames(1);
    render::Renderer renderer;
    renderer.Draw();
    // Whatever their sorting orders.
    EXPECT_EQ(renderer.PixelAt(180 - 120, 320), RED);
    EXPECT_EQ(renderer.PixelAt(150, 320), RED);
    EXPECT_EQ(renderer.PixelAt(180 + 120, 320), GREEN);
}

} // namespace
