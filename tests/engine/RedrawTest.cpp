// Whether anything visible changed since the last picture: each kind of change asks for a new
// picture, and a frame after it with nothing changed asks for none.
#include "engine/Redraw.hpp"

#include "engine/Camera.hpp"
#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Screen.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Text.hpp"
#include "engine/TextMesh.hpp"
#include "engine/Texture.hpp"
#include "engine/Tween.hpp"
#include "engine/VideoPlayer.hpp"
#include "support/EngineTest.hpp"

#include <functional>
#include <memory>

namespace {

using engine::GameObject;

// Every call makes its own texture, so assigning the result over an existing sprite changes both
// the sprite and the texture behind it, though the size stays 2 x 2.
std::shared_ptr<engine::Sprite> SmallSprite() {
    return engine::Sprite::Whole(
        engine::Texture::Create(2, 2, engine::TextureFormat::RGBA32, false));
}

class RedrawTest : public testing_support::EngineTest {
protected:
    // Puts one of each drawable kind into a single scene, so that every case of the test can
    // change one thing and leave the rest alone.
    RedrawTest() : m_scene(MakeScene()) {
        engine::Screen::SetSize(100, 200);
        m_canvas = m_scene.CreateUiObject("Canvas");
        m_canvas->AddComponent<engine::Canvas>();
        m_group = m_canvas->AddComponent<engine::CanvasGroup>();
        m_panel = AddWidget(m_scene, "Panel", m_canvas, 10, 10, 50, 50);
        m_image = m_panel->AddComponent<engine::Image>();
        m_label =
            AddWidget(m_scene, "Label", m_canvas, 0, 70, 100, 60)->AddComponent<engine::Text>();
        m_label->SetText("Jogar");

        m_world = m_scene.CreateGameObject("World");
        GameObject* gem = m_scene.CreateGameObject("Gem", m_world->GetTransform());
        m_sprite = gem->AddComponent<engine::SpriteRenderer>();
        m_sprite->sprite = SmallSprite();
        m_mesh = m_scene.CreateGameObject("Level", m_world->GetTransform())
                     ->AddComponent<engine::TextMesh>();
        m_mesh->text = std::string("1");
        m_camera = m_scene.CreateGameObject("Main Camera")->AddComponent<engine::Camera>();
        m_otherCamera = m_scene.CreateGameObject("Other Camera")->AddComponent<engine::Camera>();
        m_otherCamera->Depth = 1;
        // The second camera starts disabled, so enabling it later is by itself the change under
        // test.
        m_otherCamera->SetEnabled(false);

        // Two pictures of 10 s each, only timed here, never decoded.
        auto clip = std::make_shared<engine::VideoClip>();
        clip->Length = 20;
        clip->FrameFiles = {"0.png", "1.png"};
        GameObject* video = m_scene.CreateGameObject("Video");
        // The object stays inactive until its player holds the clip, so activation finds the clip
        // already in place.
        video->SetActive(false);
        m_player = video->AddComponent<engine::VideoPlayer>();
        m_player->Clip = clip;
        video->SetActive(true);
        // One frame is run here so that the setup is behind us before a test creates its Redraw;
        // otherwise the "nothing changed" check could still see changes from the setup.
        RunFrames(1);
    }

    // Initialised before the constructor body runs, because the objects the pointers below refer
    // to are all created through it. A pointer must not be used again once its object was
    // destroyed or the scene unloaded.
    engine::Scene m_scene;
    GameObject* m_canvas;
    engine::CanvasGroup* m_group;
    GameObject* m_panel;
    engine::Image* m_image;
    engine::Text* m_label;
    GameObject* m_world;
    engine::SpriteRenderer* m_sprite;
    engine::TextMesh* m_mesh;
    engine::Camera* m_camera;
    engine::Camera* m_otherCamera;
    engine::VideoPlayer* m_player;
};

TEST_F(RedrawTest, EachVisibleChangeAsksForAPictureAndAnUnchangedFrameForNone) {
    engine::Redraw redraw(Runtime());
    // A new Redraw asks for a picture before anything was drawn. Drawn() then takes the present
    // state as the one on the screen, and later calls to Needed() are measured against it.
    EXPECT_TRUE(redraw.Needed()) << "before the first picture";
    redraw.Drawn();
    RunFrames(1);
    // The video plays on between its pictures: time passes, the picture stays.
    EXPECT_EQ(m_player->GetFrame(), 0);
    EXPECT_FALSE(redraw.Needed()) << "a frame with nothing changed";

    float tweened = 0;
    // Taken before the cases run, because one of them gives m_sprite another sprite. When the
    // "texture's pixels" case marks this texture, m_sprite no longer uses it, and the shared
    // pointer is what keeps it alive.
    const std::shared_ptr<engine::Texture> texture = m_sprite->sprite->GetTexture();
    auto* panel = static_cast<engine::RectTransform*>(m_panel->GetTransform());
    engine::Transform* world = m_world->GetTransform();
    const engine::Color red{1, 0, 0, 1};
    const engine::Vector2 moved{20, 10};
    const engine::Vector3 doubled{2, 2, 1};
    // The cases share one scene and nothing is undone between them, so their order matters: an
    // image is disabled after its colour and sprite cases, the sprite's object is deactivated
    // after the cases that alter it, the second camera is destroyed after it was shown, and the
    // unloading of the scene comes last because it takes the other objects with it.
    const struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a widget moved (the layout)", [&] { panel->AnchoredPosition = moved; }},
        {"a canvas group faded", [&] { m_group->Alpha = 0.5f; }},
        {"an image's colour", [&] { m_image->Color = red; }},
        {"an image's sprite", [&] { m_image->sprite = SmallSprite(); }},
        {"an image disabled", [&] { m_image->SetEnabled(false); }},
        {"a text's text", [&] { m_label->SetText("Sair"); }},
        {"a text's alignment", [&] { m_label->Alignment = engine::TextAnchor::UpperLeft; }},
        {"a world sprite's colour", [&] { m_sprite->Color = red; }},
        {"a world sprite's sprite", [&] { m_sprite->sprite = SmallSprite(); }},
        {"a world sprite's sorting order", [&] { m_sprite->SortingOrder = 3; }},
        {"a world sprite's parent moved", [&] { world->LocalPosition.x = 2; }},
        {"a world sprite's parent scaled", [&] { world->LocalScale = doubled; }},
        {"a world sprite's object deactivated",
         [&] { m_sprite->GetGameObject()->SetActive(false); }},
        {"a world text's text", [&] { m_mesh->text = std::string("2"); }},
        {"a world text's outline", [&] { m_mesh->OutlineWidth = 0.1f; }},
        {"the camera moved", [&] { m_camera->GetTransform()->LocalPosition.y = 5; }},
        {"the camera's size", [&] { m_camera->OrthographicSize = 8; }},
        {"another camera shows", [&] { m_otherCamera->SetEnabled(true); }},
        {"a video's next picture",
         [&] { RunUntil([&] { return m_player->GetFrame() == 1; }, 1000); }},
        {"a video's opacity", [&] { m_player->TargetCameraAlpha = 0.5f; }},
        {"a texture's pixels", [&] { texture->MarkChanged(); }},
        {"a tween that ended in the frame",
         [&] {
             // With a duration of 0.001 the tween is over within the one frame that follows, so
             // the change has to be noticed although nothing is tweening any more when Needed() is
             // asked. It writes to a plain local, which is declared outside the cases because the
             // lambdas hold it by reference.
             engine::Tween::To(
                 nullptr, [&] { return tweened; }, [&](float v) { tweened = v; }, 1, 0.001f);
         }},
        {"the screen turned", [&] { engine::Screen::SetSize(200, 100); }},
        {"an object made", [&] { m_scene.CreateGameObject("Empty"); }},
        {"an object destroyed", [&] { engine::Object::Destroy(m_otherCamera->GetGameObject()); }},
        {"a scene unloaded", [&] { engine::SceneManager::UnloadSceneAsync("Test"); }},
    };
    // The second half of each round does two jobs: it shows that one change asks for one picture
    // only, and it leaves a drawn, unchanged state from which the next case starts.
    for (const Case& c : cases) {
        c.change();
        RunFrames(1);
        EXPECT_TRUE(redraw.Needed()) << c.what;
        redraw.Drawn();
        RunFrames(1);
        EXPECT_FALSE(redraw.Needed()) << "the frame after " << c.what;
    }
}

TEST_F(RedrawTest, AnObjectMadeInAWorldWithoutInterfacesAsksForAPicture) {
    engine::Object::Destroy(m_canvas);
    // Lets the destruction of the canvas take effect before the Redraw exists, so that it cannot
    // be the change found at the end.
    RunFrames(1);
    engine::Redraw redraw(Runtime());
    // Clears the request every new Redraw starts with; without this the last check would pass
    // whatever happened in between.
    redraw.Drawn();
    // A sprite that is there already: no new texture says that anything changed.
    m_scene.CreateGameObject("Gem")->AddComponent<engine::SpriteRenderer>()->sprite =
        m_sprite->sprite;
    RunFrames(1);
    EXPECT_TRUE(redraw.Needed());
}

} // namespace
