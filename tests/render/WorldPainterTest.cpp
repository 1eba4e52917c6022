// The world under the interfaces: where sprites and texts land through the showing camera, in
// which order they are drawn, and what a camera or a sprite left out does.
#include "render/WorldPainter.hpp"

#include "Pixels.hpp"
#include "engine/Camera.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Screen.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TextMesh.hpp"
#include "render/Renderer.hpp"
#include "render/TextureCache.hpp"
#include "support/EngineTest.hpp"
#include "support/Pictures.hpp"

#include <algorithm>

namespace {

using namespace render_testing;

// A 360 x 640 screen; the camera at (2, 3) shows 8 units high, so a unit is 80 pixels and the
// world point (2, 3) is the screen's centre (180, 320).
class WorldPainterTest : public testing_support::EngineTest {
protected:
    WorldPainterTest() {
        engine::Screen::SetSize(360, 640);
        engine::Screen::SetDpi(160);
        m_scene = MakeScene();
        m_camera = AddCamera({2, 3, -10}, 4);
        // Ten texels to a unit: a sprite of this texture is one unit square.
        m_white = engine::Texture::Create(10, 10, engine::TextureFormat::RGBA32, false);
        std::fill(m_white->Pixels.data(), m_white->Pixels.data() + m_white->Pixels.size(), 255);
    }

    engine::Camera* AddCamera(engine::Vector3 position, float size) {
        engine::GameObject* object = m_scene.CreateGameObject("Camera");
        object->GetTransform()->LocalPosition = position;
        auto* camera = object->AddComponent<engine::Camera>();
        camera->OrthographicSize = size;
        return camera;
    }

    engine::SpriteRenderer* AddSprite(engine::Vector3 position, engine::Color colour,
                                      engine::Vector2 pivot = {},
                                      engine::GameObject* parent = nullptr) {
        engine::GameObject* object =
            m_scene.CreateGameObject("Sprite", parent ? parent->GetTransform() : nullptr);
        object->GetTransform()->LocalPosition = position;
        auto* drawn = object->AddComponent<engine::SpriteRenderer>();
        drawn->sprite = engine::Sprite::Whole(m_white, pivot, 10);
        drawn->Color = colour;
        return drawn;
    }

    const render::Renderer& Draw() {
        RunFrames(1);
        m_renderer.Draw();
        return m_renderer;
    }

    engine::Scene m_scene;
    engine::Camera* m_camera = nullptr;
    std::shared_ptr<engine::Texture> m_white;
    render::Renderer m_renderer;
};

TEST_F(WorldPainterTest, ASpriteCoversItsWorldRectangleThroughTheCameraWithItsPivot) {
    struct Case {
        engine::Vector2 pivot;
        int left, bottom; // where its 80-pixel square should start on the screen
    };
    for (const Case& c : {Case{{0, 0}, 260, 400}, Case{{0.5f, 0.5f}, 220, 360},
                          Case{{1, 1}, 180, 320}, Case{{0, 1}, 260, 320}}) {
        SCOPED_TRACE(testing::Message() << "pivot " << c.pivot.x << ", " << c.pivot.y);
        engine::SpriteRenderer* sprite = AddSprite({3, 4, 0}, {1, 0, 0, 1}, c.pivot);
        const render::Renderer& picture = Draw();
        EXPECT_EQ(CountInBox(picture, c.left, c.bottom, c.left + 80, c.bottom + 80, RED), 80 * 80);
        EXPECT_EQ(CountInBox(picture, 0, 0, 360, 640, RED), 80 * 80) << "nothing outside it";
        engine::Object::Destroy(sprite->GetGameObject());
    }
}

// What a draw made of a texture is kept for the next; a texture whose pixels changed is drawn
// anew, small (one copy) or large (filled runs and tiles of scaled texels).
TEST_F(WorldPainterTest, ATextureIsDrawnAsItIsNowAfterItsPixelsChange) {
    engine::SpriteRenderer* small = AddSprite({1, 4, 0}, {1, 1, 1, 1});
    small->GetTransform()->LocalScale = {0.1f, 0.1f, 1}; // 8 x 8 pixels
    AddSprite({3, 4, 0}, {1, 1, 1, 1});                  // 80 x 80 pixels
    EXPECT_EQ(CountInBox(Draw(), 0, 0, 360, 640, WHITE), 80 * 80 + 8 * 8);

    for (std::size_t i = 0; i < m_white->Pixels.size(); i += 4) {
        m_white->Pixels[i + 1] = m_white->Pixels[i + 2] = 0;
    }
    m_white->MarkChanged();
    const render::Renderer& picture = Draw();
    EXPECT_EQ(CountInBox(picture, 0, 0, 360, 640, WHITE), 0);
    EXPECT_EQ(CountInBox(picture, 0, 0, 360, 640, RED), 80 * 80 + 8 * 8);

    ASSERT_TRUE(m_white->LoadImage(testing_support::MakePng(10, 10)));
    EXPECT_EQ(CountInBox(Draw(), 0, 0, 360, 640, RED), 0);
}

TEST_F(WorldPainterTest, AChildTakesItsParentsPositionAndScale) {
    engine::GameObject* parent = m_scene.CreateGameObject("Parent");
    parent->GetTransform()->LocalPosition = {1, 2, 0};
    parent->GetTransform()->LocalScale = {2, 0.5f, 1};
    // At (1 + 2 * 0.5, 2 + 0.5 * 2) = (2, 3), the screen's centre; 2 units wide, half a unit high.
    AddSprite({0.5f, 2, 0}, {1, 0, 0, 1}, {}, parent);
    const render::Renderer& picture = Draw();
    EXPECT_EQ(CountInBox(picture, 180, 320, 340, 360, RED), 160 * 40);
    EXPECT_EQ(CountInBox(picture, 0, 0, 360, 640, RED), 160 * 40);
}

TEST_F(WorldPainterTest, HigherSortingOrdersGoOverAndEqualOnesFollowTheHierarchy) {
    AddSprite({2, 3, 0}, {1, 0, 0, 1})->SortingOrder = 1;
    AddSprite({2, 3, 0}, {0, 0, 1, 1});
    AddSprite({1, 3, 0}, {0, 0, 1, 1});
    AddSprite({1, 3, 0}, {1, 0, 0, 1});
    const render::Renderer& picture = Draw();
    EXPECT_EQ(picture.PixelAt(200, 340), RED) << "order 1 over order 0 made after it";
    EXPECT_EQ(picture.PixelAt(120, 340), RED) << "the later of two equals on top";
}

TEST_F(WorldPainterTest, TheWorldLiesUnderTheInterfaces) {
    AddSprite({2, 3, 0}, {1, 0, 0, 1}, {0.5f, 0.5f})->SortingOrder = 1000;
    engine::GameObject* canvas = m_scene.CreateUiObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* panel = m_scene.CreateUiObject("Panel", canvas->GetTransform());
    static_cast<engine::RectTransform*>(panel->GetTransform())->SizeDelta = {20, 20};
    panel->AddComponent<engine::Image>()->Color = {0, 0, 1, 1};
    const render::Renderer& picture = Draw();
    EXPECT_EQ(picture.PixelAt(180, 320), BLUE);
    EXPECT_EQ(picture.PixelAt(210, 320), RED);
}

TEST_F(WorldPainterTest, TheEnabledCameraWithTheHighestDepthShows) {
    AddSprite({2, 3, 0}, {1, 0, 0, 1}, {0.5f, 0.5f});
    AddSprite({12, 3, 0}, {0, 0, 1, 1}, {0.5f, 0.5f});
    engine::Camera* other = AddCamera({12, 3, -10}, 4);
    other->Depth = 1;
    EXPECT_EQ(Draw().PixelAt(180, 320), BLUE);
    other->SetEnabled(false);
    EXPECT_EQ(Draw().PixelAt(180, 320), RED);
    m_camera->GetGameObject()->SetActive(false);
    EXPECT_EQ(Draw().PixelAt(180, 320), BACKGROUND) << "no camera shows the world";
}

TEST_F(WorldPainterTest, ASpriteWithoutAPictureDrawsNothing) {
    AddSprite({2, 3, 0}, {1, 0, 0, 1})->sprite = nullptr;
    AddSprite({2, 3, 0}, {1, 0, 0, 1})->sprite =
        engine::Sprite::Whole(nullptr, {}, engine::Sprite::DEFAULT_PIXELS_PER_UNIT);
    AddSprite({2, 3, 0}, {1, 0, 0, 1})->sprite =
        engine::Sprite::Whole(engine::Texture::Create(8, 8, engine::TextureFormat::DXT1, false));
    const render::Renderer& picture = Draw();
    EXPECT_EQ(CountInBox(picture, 0, 0, 360, 640, BACKGROUND), 360 * 640);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(WorldPainterTest, ASpriteStretchedFarPastThePictureShowsEachTexelWhereItLands) {
    // A checker of n x n texels, red and blue, each `texel` pixels on the screen, centred on it:
    // whole texels far larger than the picture (filled), larger than a piece of an edge (split
    // into single texels) and small ones.
    struct Case {
        int n;
        int texel;
    };
    for (const Case& c : {Case{2, 4000}, Case{8, 300}, Case{8, 100}, Case{64, 20}}) {
        SCOPED_TRACE(testing::Message() << c.n << " texels of " << c.texel << " pixels");
        auto checker = engine::Texture::Create(c.n, c.n, engine::TextureFormat::RGBA32, false);
        for (int i = 0; i < c.n * c.n; ++i) {
            const Pixel colour = (i % c.n + i / c.n) % 2 ? RED : BLUE;
            std::uint8_t* at = &checker->Pixels[static_cast<std::size_t>(i) * 4];
            std::copy_n(&colour.r, 4, at);
        }
        engine::SpriteRenderer* sprite = AddSprite({2, 3, 0}, {1, 1, 1, 1});
        // One unit (80 pixels) a texel at scale 1.
        sprite->sprite = engine::Sprite::Whole(checker, {0.5f, 0.5f}, 1);
        const float scale = static_cast<float>(c.texel) / 80;
        sprite->GetTransform()->LocalScale = {scale, scale, 1};
        const render::Renderer& picture = Draw();
        const int left = 180 - c.n * c.texel / 2;
        const int top = 320 - c.n * c.texel / 2;
        // Nothing left uncovered, and each texel's colour on it; SDL's own scaling steps in
        // 16.16 fixed point, which puts its texels' edges up to a few pixels off at these sizes.
        int wrong = 0;
        int uncovered = 0;
        for (int y = 0; y < 640; ++y) {
            for (int x = 0; x < 360; ++x) {
                const int down = 639 - y - top; // y counts from the bottom
                const auto nearEdge = [&](int at) {
                    return at % c.texel < 4 || at % c.texel >= c.texel - 4;
                };
                const Pixel shown = picture.PixelAt(x, y);
                uncovered += shown == BACKGROUND;
                wrong += !nearEdge(x - left) && !nearEdge(down) &&
                         shown != (((x - left) / c.texel + down / c.texel) % 2 ? RED : BLUE);
            }
        }
        EXPECT_EQ(uncovered, 0);
        EXPECT_EQ(wrong, 0);

        // Tinted and half transparent, over the background.
        sprite->Color = {1, 1, 1, 0.5f};
        const Pixel blended = Draw().PixelAt(0, 0);
        const Pixel expected = (-left / c.texel + (639 - top) / c.texel) % 2
                                   ? Pixel{137, 16, 37, 255}
                                   : Pixel{9, 16, 165, 255};
        EXPECT_NEAR(blended.r, expected.r, 2);
        EXPECT_NEAR(blended.b, expected.b, 2);
        engine::Object::Destroy(sprite->GetGameObject());
    }
}

TEST_F(WorldPainterTest, AWorldTextIsCentredOnItsPointAtItsSize) {
    engine::GameObject* object = m_scene.CreateGameObject("Number");
    object->GetTransform()->LocalPosition = {1, 3, 0};
    auto* text = object->AddComponent<engine::TextMesh>();
    text->text = "88";
    text->CharacterSize = 0.5f; // 40 pixels a line
    const render::Renderer& picture = Draw();
    // Around (100, 320): within a line's height and two digits' width, none beyond.
    EXPECT_GT(CountInBox(picture, 100 - 30, 320 - 20, 100 + 30, 320 + 20, WHITE), 200);
    EXPECT_GT(CountInBox(picture, 60, 300, 100, 340, WHITE), 50) << "left of the point too";
    EXPECT_EQ(CountInBox(picture, 0, 0, 360, 640, WHITE),
              CountInBox(picture, 100 - 30, 320 - 20, 100 + 30, 320 + 20, WHITE));
}

TEST_F(WorldPainterTest, AWorldTextWhollyOffThePictureIsNotRenderedOneInPartIs) {
    // Through the camera onto the 360 x 640 picture: x from -0.25 to 4.25, y from -1 to 7.
    struct Case {
        engine::Vector3 at;
        bool shows;
    };
    const Case cases[] = {
        {{2, 3, 0}, true},      {{-0.4f, 3, 0}, true}, {{2, -0.9f, 0}, true},
        {{-1.5f, 3, 0}, false}, {{5.5f, 3, 0}, false}, {{2, 8, 0}, false},
        {{2, -2.5f, 0}, false},
    };
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(render::Renderer::DEFAULT_BOLD_FONT, 40);
    ASSERT_NE(font, nullptr);
    const render::WorldPainter::FontSource fonts = [font](int) { return font; };
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 360, 640, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    engine::GameObject* object = m_scene.CreateGameObject("Number");
    auto* text = object->AddComponent<engine::TextMesh>();
    text->text = "88";
    text->CharacterSize = 0.5f; // 40 pixels a line
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        object->GetTransform()->LocalPosition = c.at;
        SDL_FillRect(surface, nullptr, 0);
        render::TextureCache cache;
        cache.Use(renderer);
        render::WorldPainter(renderer, 360, 640, *m_camera, cache, fonts).Draw(*text);
        SDL_RenderPresent(renderer);
        EXPECT_EQ(cache.Size(), c.shows ? 1u : 0u);
        const auto* pixels = static_cast<const std::uint32_t*>(surface->pixels);
        EXPECT_EQ(std::any_of(pixels, pixels + 360 * 640, [](std::uint32_t p) { return p != 0; }),
                  c.shows);
        cache.Clear();
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    TTF_CloseFont(font);
    TTF_Quit();
}

} // namespace
