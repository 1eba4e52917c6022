// The world's picture kept between draws: a draw over a world that did not change gives the
// picture a fresh renderer paints, and any change of what the world shows is painted anew.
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
#include "support/EngineTest.hpp"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace render_testing;

// A 360 x 640 screen through a camera 8 units high: a disc-like sprite, a tinted square in a
// parent, a number with an outline, and an interface panel over them.
class WorldLayerTest : public testing_support::EngineTest {
protected:
    WorldLayerTest() {
        engine::Screen::SetSize(360, 640);
        engine::Screen::SetDpi(160);
        m_scene = MakeScene();
        engine::GameObject* eye = m_scene.CreateGameObject("Camera");
        eye->GetTransform()->LocalPosition = {0, 0, -10};
        m_camera = eye->AddComponent<engine::Camera>();
        // Half the height shown: 8 units over 640 pixels make a unit 80 pixels.
        m_camera->OrthographicSize = 4;
        m_texture = engine::Texture::Create(16, 16, engine::TextureFormat::RGBA32, false);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                std::uint8_t* texel = &m_texture->Pixels[static_cast<std::size_t>(y * 16 + x) * 4];
                texel[0] = static_cast<std::uint8_t>(x * 16);
                texel[1] = static_cast<std::uint8_t>(y * 16);
                texel[2] = 200;
                // Opaque within about 6.3 texels of (8, 8), part transparent beyond, so that both
                // plain and blended pixels are compared. At x = 8, y = 14 gives 36 and alpha 255,
                // y = 15 gives 49 and alpha 90.
                texel[3] = (x - 8) * (x - 8) + (y - 8) * (y - 8) < 40 ? 255 : 90;
            }
        }
        m_big = AddSprite("Big", {-1, 0, 0}, nullptr);
        // 16 texels at 16 to a unit make one unit, so this sprite is 3 units or 240 pixels wide.
        m_big->GetTransform()->LocalScale = {3, 3, 1};
        m_parent = m_scene.CreateGameObject("Parent");
        m_small = AddSprite("Small", {1, 1, 0}, m_parent);
        m_small->Color = {1, 0.5f, 0.5f, 0.8f};
        m_small->SortingOrder = 1;
        engine::GameObject* label = m_scene.CreateGameObject("Number");
        label->GetTransform()->LocalPosition = {0, -2, 0};
        m_text = label->AddComponent<engine::TextMesh>();
        m_text->text = "12";
        m_text->CharacterSize = 0.5f;
        m_text->OutlineWidth = 0.05f;
        m_text->SortingOrder = 2;
        engine::GameObject* canvas = m_scene.CreateUiObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* panel = m_scene.CreateUiObject("Panel", canvas->GetTransform());
        static_cast<engine::RectTransform*>(panel->GetTransform())->SizeDelta = {60, 60};
        m_panel = panel->AddComponent<engine::Image>();
        // Half transparent, so the world under the panel still shows through in the compared
        // pictures.
        m_panel->Color = {0, 1, 0, 0.5f};
    }

    // The sprites made here share m_texture, so one change of its pixels reaches them all. A null
    // parent puts the sprite at the root of the scene; otherwise the position is relative to the
    // parent.
    engine::SpriteRenderer* AddSprite(const char* name, engine::Vector3 position,
                                      engine::GameObject* parent) {
        engine::GameObject* object =
            m_scene.CreateGameObject(name, parent ? parent->GetTransform() : nullptr);
        object->GetTransform()->LocalPosition = position;
        auto* drawn = object->AddComponent<engine::SpriteRenderer>();
        drawn->sprite = engine::Sprite::Whole(m_texture, {0.5f, 0.5f}, 16);
        drawn->Color = {1, 1, 1, 1};
        return drawn;
    }

    static std::vector<std::uint8_t> Picture(const render::Renderer& renderer) {
        const std::uint8_t* pixels = renderer.Pixels();
        // Pitch is the bytes of one row, so pitch times height spans the whole buffer. The bytes
        // are copied out because the renderer's next draw may change them.
        return {pixels, pixels + static_cast<std::ptrdiff_t>(renderer.Pitch()) * renderer.Height()};
    }

    // What the kept renderer draws now, after a frame, next to what a new one paints.
    void ExpectAsPaintedAfresh() {
        RunFrames(1);
        m_kept.Draw();
        // Built after the change and with no earlier draw to reuse, so it serves as the reference:
        // a stale world in m_kept shows up as differing bytes.
        render::Renderer fresh;
        fresh.Draw();
        EXPECT_TRUE(Picture(m_kept) == Picture(fresh));
    }

    engine::Scene m_scene;
    engine::Camera* m_camera = nullptr;
    std::shared_ptr<engine::Texture> m_texture;
    engine::SpriteRenderer* m_big = nullptr;
    engine::SpriteRenderer* m_small = nullptr;
    engine::GameObject* m_parent = nullptr;
    engine::TextMesh* m_text = nullptr;
    engine::Image* m_panel = nullptr;
    // Lives for the whole test, so that what it keeps from one draw is there for the next.
    render::Renderer m_kept;
};

TEST_F(WorldLayerTest, AnUnchangedWorldDrawnAgainIsThePicturePaintedAfresh) {
    RunFrames(1);
    m_kept.Draw();
    const std::vector<std::uint8_t> first = Picture(m_kept);
    // Some background and some world must both show, or the comparisons below would also pass on
    // an empty picture.
    ASSERT_GT(CountInBox(m_kept, 0, 0, 360, 640, BACKGROUND), 0);
    ASSERT_LT(CountInBox(m_kept, 0, 0, 360, 640, BACKGROUND), 360 * 640) << "the world shows";
    // The second draw keeps the world, the third and later copy it.
    for (int draw = 0; draw < 3; ++draw) {
        m_kept.Draw();
        // The draw before the loop was the first, so index 0 is reported as draw 2.
        EXPECT_TRUE(Picture(m_kept) == first) << "draw " << draw + 2;
    }
    // The interface over a kept world is drawn as it is now.
    m_panel->Color = {1, 0, 0, 1};
    ExpectAsPaintedAfresh();
    // The panel is opaque by now and centred on the screen, so its plain colour is expected with
    // nothing of the world mixed in.
    EXPECT_EQ(m_kept.PixelAt(180, 320), RED);
}

TEST_F(WorldLayerTest, WhatTheWorldShowsChangedIsPaintedAnew) {
    // Applied in this order to one scene, each on top of those before: the hidden sprite is shown
    // again by the next entry, and the camera switched off is switched on by the last.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"a sprite moved",
         [&] {
             m_big->GetTransform()->LocalPosition = {-0.5f, 0, 0};
         }},
        {"a sprite's colour",
         [&] {
             m_small->Color = {0, 1, 1, 1};
         }},
        {"a parent's scale",
         [&] {
             // Only the parent is touched, yet the child at (1, 1) moves to (2, 1) and doubles in
             // width. A check of the sprite's own transform alone would miss it.
             m_parent->GetTransform()->LocalScale = {2, 1, 1};
         }},
        {"a sprite's sorting order", [&] { m_small->SortingOrder = -1; }},
        {"a sprite's sprite",
         [&] {
             // Same texture, other pivot: with the sprite at x = -0.5 and 3 units wide, it now
             // spans -0.5 to 2.5 instead of -2 to 1.
             m_big->sprite = engine::Sprite::Whole(m_texture, {0, 0}, 16);
         }},
        {"a sprite hidden", [&] { m_small->GetGameObject()->SetActive(false); }},
        {"a sprite shown", [&] { m_small->GetGameObject()->SetActive(true); }},
        {"a sprite added",
         [&] {
             AddSprite("Added", {1, -1, 0}, nullptr);
         }},
        {"a texture's pixels",
         [&] {
             // 64 bytes are 16 texels, one full row, turned opaque white. MarkChanged then makes
             // this a new revision, as the texture object itself stays the same.
             std::fill_n(m_texture->Pixels.data(), 64, std::uint8_t{255});
             m_texture->MarkChanged();
         }},
        {"a text's content", [&] { m_text->text = "13"; }},
        {"a text's outline colour",
         [&] {
             // Visible because the constructor gave the text an outline width above zero.
             m_text->OutlineColor = {1, 0, 0, 1};
         }},
        {"the camera moved",
         [&] {
             // A quarter of a unit shifts the world 20 pixels to the left, while no sprite or text
             // changes.
             m_camera->GetTransform()->LocalPosition = {0.25f, 0, -10};
         }},
        {"the camera's size", [&] { m_camera->OrthographicSize = 3; }},
        {"the camera off", [&] { m_camera->SetEnabled(false); }},
        {"the camera on", [&] { m_camera->SetEnabled(true); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        RunFrames(1);
        m_kept.Draw();
        // Drawn twice because the second draw is the one that keeps the world. The draw after the
        // change could then reuse it, which is the case under test; after a single draw there
        // might be nothing stale to catch.
        m_kept.Draw();
        change();
        ExpectAsPaintedAfresh();
    }
}

} // namespace
