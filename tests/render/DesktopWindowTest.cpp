/*
 * Checks how a window shows the engine's screen at a scale: which screen point lies under a window
 * pixel, which scale is the default, and whether a picture drawn smaller matches the full one. The
 * first two are tables of plain arithmetic and open no window. The third builds its scene in the
 * fixture and runs a frame, then one renderer draws it at full size and again through SDL's
 * software renderer at half, and the pixels that differ are counted against an allowed share.
 */
#include "render/DesktopWindow.hpp"

#include "ScreenComparison.hpp"
#include "engine/Button.hpp"
#include "engine/Camera.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/Screen.hpp"
#include "engine/Sprite.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Text.hpp"
#include "engine/TextMesh.hpp"
#include "render/Renderer.hpp"
#include "support/EngineTest.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using render::DesktopWindow;
using render_testing::Picture;

// The expected values are x = (px + 0.5) / scale and y = height - (py + 0.5) / scale, the half
// being added before the division to reach the pixel's centre. For the button case 215.5 / 0.4 is
// 538.75, and 547.5 / 0.4 is 1368.75 from the top, which leaves 2340 - 1368.75 = 971.25 from the
// bottom.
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

// The expected scale is the smallest of 1, usable width / screen width and usable height / screen
// height. For 1080x2340 in 1280x1024 the ratios are about 1.19 and 0.44, so the height wins.
// Bounds of 0 are a case of their own, since the ratios alone would give a scale of 0.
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

// A dialog over the world, as the shell's screens are made: a backdrop over the whole screen, a
// rounded panel with a title, a wrapped message and two buttons with their labels, a picture,
// and under them world sprites and an outlined world text through a camera.
class WindowScaleTest : public testing_support::EngineTest {
protected:
    // Both sides are even, so half scale is exactly 540 x 1170 pixels, with no half pixel left
    // over.
    static constexpr int WIDTH = 1080;
    static constexpr int HEIGHT = 2340;

    // The screen's size and density are set before the scene is made, and the frame at the end
    // runs after the last widget is added, so the test body finds a finished scene to draw.
    WindowScaleTest() {
        engine::Screen::SetSize(WIDTH, HEIGHT);
        engine::Screen::SetDpi(440);
        m_scene = MakeScene();
        engine::GameObject* eye = m_scene.CreateGameObject("Camera");
        eye->GetTransform()->LocalPosition = {0, 0, -10};
        eye->AddComponent<engine::Camera>()->OrthographicSize = 5;
        const auto disc = Disc(64);
        // The gems share one white texture and differ in place and tint: the second lies at (0,
        // -3.2) with the colour (1, 0.4, 0.7).
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* object = m_scene.CreateGameObject("Gem");
            object->GetTransform()->LocalPosition = {-1.5f + 1.5f * i, -3.5f + 0.3f * i, 0};
            auto* drawn = object->AddComponent<engine::SpriteRenderer>();
            drawn->sprite = engine::Sprite::Whole(disc, {0.5f, 0.5f}, 64);
            drawn->Color = {1, 0.4f * i, 1 - 0.3f * i, 1};
        }
        engine::GameObject* number = m_scene.CreateGameObject("Level");
        number->GetTransform()->LocalPosition = {0, -4.3f, 0};
        auto* mesh = number->AddComponent<engine::TextMesh>();
        mesh->text = "20";
        mesh->CharacterSize = 0.5f;
        mesh->OutlineWidth = 0.04f;

        engine::GameObject* canvas = m_scene.CreateUiObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        // At 0.4 opacity the backdrop darkens the world without hiding it, so the gems and the
        // number still count in the comparison.
        AddWidget(m_scene, "Backdrop", canvas, 0, 0, WIDTH, HEIGHT)
            ->AddComponent<engine::Image>()
            ->Color = {0, 0, 0, 0.4f};
        // The widths add up to even margins: 90 + 900 + 90 is the screen's 1080, and the two
        // buttons fill the panel's 900 as 60 + 360 + 60 + 360 + 60.
        engine::GameObject* panel = AddWidget(m_scene, "Panel", canvas, 90, 750, 900, 1140);
        panel->AddComponent<engine::Image>();
        AddText(panel, 60, 930, 780, 150, "Erro!", 96);
        AddWidget(m_scene, "Picture", panel, 330, 420, 240, 180)
            ->AddComponent<engine::Image>()
            ->sprite = engine::Sprite::Whole(Gradient(40, 30));
        AddButton(panel, 60, 45, "Entrar anonimamente");
        AddButton(panel, 480, 45, "Fechar");
        RunFrames(1);
    }

    // A white disc, its edge smoothed, on transparent texels.
    static std::shared_ptr<engine::Texture> Disc(int side) {
        auto texture = engine::Texture::Create(side, side, engine::TextureFormat::RGBA32, false);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - side / 2.0f;
                const float dy = static_cast<float>(y) + 0.5f - side / 2.0f;
                // The distance from the texel's centre to the rim, cut to 0..1, serves as
                // coverage, so the edge fades over about one texel. With side 64, texel (0, 32) is
                // 31.504 from the middle, which gives 0.496 and an alpha of 126; the corner texel
                // is about 44.5 away and is cut to 0.
                const float inside =
                    std::clamp(side / 2.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                std::uint8_t* texel = &texture->Pixels[(y * side + x) * 4];
                // The colour is white even where the alpha is 0, so that filtering between texels
                // at the rim mixes in no dark colour.
                texel[0] = texel[1] = texel[2] = 255;
                texel[3] = static_cast<std::uint8_t>(inside * 255);
            }
        }
        return texture;
    }

    // Red across, green down, opaque.
    static std::shared_ptr<engine::Texture> Gradient(int width, int height) {
        auto texture = engine::Texture::Create(width, height, engine::TextureFormat::RGBA32, false);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* texel = &texture->Pixels[(y * width + x) * 4];
                // Dividing by width - 1 makes the last column reach 255 exactly; a width or height
                // of 1 would divide by zero. At width 40, x = 20 gives 5100 / 39 = 130.
                texel[0] = static_cast<std::uint8_t>(255 * x / (width - 1));
                texel[1] = static_cast<std::uint8_t>(255 * y / (height - 1));
                texel[2] = 96;
                texel[3] = 255;
            }
        }
        return texture;
    }

    void AddText(engine::GameObject* parent, float x, float y, float width, float height,
                 const char* text, float size) {
        auto* lettering =
            AddWidget(m_scene, "Text", parent, x, y, width, height)->AddComponent<engine::Text>();
        lettering->SetText(text);
        lettering->FontSize = size;
    }

    void AddButton(engine::GameObject* parent, float x, float y, const char* label) {
        engine::GameObject* button = AddWidget(m_scene, label, parent, x, y, 360, 135);
        button->AddComponent<engine::Image>();
        button->AddComponent<engine::Button>();
        AddWidget(m_scene, "Label", button, 0, 0, 360, 135)
            ->AddComponent<engine::Text>()
            ->SetText(label);
    }

    // Copies row by row because `pitch`, the bytes from one row to the next, may exceed width * 4;
    // the padding is dropped and the result is tightly packed. Being a copy, it outlives the
    // memory it was read from.
    static Picture Rows(const unsigned char* pixels, int width, int height, int pitch) {
        Picture picture{width, height, {}};
        for (int y = 0; y < height; ++y) {
            picture.rgba.insert(picture.rgba.end(), pixels + y * pitch,
                                pixels + y * pitch + width * 4);
        }
        return picture;
    }

    // What `renderer` draws onto a software picture of `width` x `height` at `scale`.
    static Picture DrawnAt(render::Renderer& renderer, int width, int height, float scale) {
        // RGBA32 is SDL's name for the byte order r, g, b, a on any machine, which is the order
        // Picture compares.
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* output = SDL_CreateSoftwareRenderer(surface);
        renderer.Draw(output, scale);
        Picture picture =
            Rows(static_cast<const unsigned char*>(surface->pixels), width, height, surface->pitch);
        // The renderer lets go of the pictures it made on `output` before it goes.
        renderer.Draw();
        // The software renderer paints into the surface's memory, so it is destroyed before the
        // surface is freed.
        SDL_DestroyRenderer(output);
        SDL_FreeSurface(surface);
        return picture;
    }

    engine::Scene m_scene;
};

TEST_F(WindowScaleTest, AtHalfScaleTheWindowShowsTheFullPictureHalved) {
    render::Renderer renderer;
    renderer.Draw();
    // The full picture is copied before DrawnAt, which makes the same renderer draw again.
    const Picture expected = Rows(renderer.Pixels(), WIDTH, HEIGHT, renderer.Pitch()).Halved();
    const Picture half = DrawnAt(renderer, WIDTH / 2, HEIGHT / 2, 0.5f);
    long differing = 0;
    for (std::size_t i = 0; i < half.rgba.size(); i += 4) {
        // The two pictures are walked with one index, four bytes a pixel, so they must have the
        // same size and row order.
        differing += render_testing::Differs(&half.rgba[i], &expected.rgba[i]);
    }
    // Smoothed edges and letters cannot come out identical by both ways, so a share of the 540 *
    // 1170 = 631800 pixels may differ.
    EXPECT_LE(differing,
              static_cast<long>(render_testing::DIFFERING_SHARE * WIDTH / 2 * HEIGHT / 2));
    EXPECT_EQ(CountErrors(), 0);
}

} // namespace
