// What one draw paints and in which order: the world by sorting order under the canvases, the
// canvases by the layout's stacking with the videos between their scene's canvases and later
// scenes', nothing under a hidden object, the objects kept across loads over the scenes.
#include "render/DrawList.hpp"

#include "engine/Button.hpp"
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
#include "engine/VideoPlayer.hpp"
#include "support/EngineTest.hpp"
#include "support/Pictures.hpp"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// What a draw-list entry is, as the table spells it.
std::string Kind(const render::DrawList::Entry& entry) {
    static const char* const KINDS[] = {"panel",        "picture",    "lettering",
                                        "world sprite", "world text", "video"};
    return KINDS[entry.what.index()];
}

class DrawListTest : public testing_support::EngineTest {
protected:
    DrawListTest() : m_scene(MakeScene()) {
        engine::Screen::SetSize(360, 640);
        engine::Screen::SetDpi(160);
    }

    static engine::GameObject* AddCanvas(engine::Scene& scene, const char* name, int order) {
        engine::GameObject* canvas = scene.CreateUiObject(name);
        canvas->AddComponent<engine::Canvas>()->SortingOrder = order;
        return canvas;
    }

    static engine::GameObject* AddWidget(engine::GameObject* parent, const char* name) {
        engine::GameObject* object =
            parent->GetScene().CreateUiObject(name, parent->GetTransform());
        static_cast<engine::RectTransform*>(object->GetTransform())->SizeDelta = {50, 50};
        return object;
    }

    engine::SpriteRenderer* AddSprite(engine::Scene& scene, const char* name, int order) {
        auto* sprite = scene.CreateGameObject(name)->AddComponent<engine::SpriteRenderer>();
        sprite->sprite = engine::Sprite::Whole(
            engine::Texture::Create(4, 4, engine::TextureFormat::RGBA32, false));
        sprite->SortingOrder = order;
        return sprite;
    }

    engine::VideoPlayer* AddVideo(engine::Scene& scene) {
        const auto file = DataDir() / "frame.png";
        std::ofstream(file, std::ios::binary) << testing_support::MakePng(8, 8);
        auto clip = std::make_shared<engine::VideoClip>();
        clip->Length = 10;
        clip->FrameFiles = {file};
        engine::GameObject* host = scene.CreateGameObject("Video");
        host->SetActive(false);
        auto* player = host->AddComponent<engine::VideoPlayer>();
        player->Clip = clip;
        host->SetActive(true);
        return player;
    }

    // Each entry as "object: kind".
    static std::vector<std::string> Listed() {
        std::vector<std::string> rows;
        const render::DrawList list = render::DrawList::Collect();
        for (const auto& entry : list.Entries()) {
            rows.push_back(entry.object->GetName() + ": " + Kind(entry));
        }
        return rows;
    }

    engine::Scene m_scene;
};

TEST_F(DrawListTest, TheWorldByOrderThenEachCanvasByStackingWithTheVideoBetweenScenes) {
    m_scene.CreateGameObject("Camera")->AddComponent<engine::Camera>();
    AddSprite(m_scene, "Hill", 2);
    AddSprite(m_scene, "Sky", 0);
    AddSprite(m_scene, "Cloud", 2);
    auto* number = m_scene.CreateGameObject("Number")->AddComponent<engine::TextMesh>();
    number->text = std::string("7");
    number->SortingOrder = 1;

    // A canvas stacked higher, made first.
    engine::GameObject* top = AddCanvas(m_scene, "Top", 5);
    AddWidget(top, "Badge")->AddComponent<engine::Image>()->Color = {1, 0, 0, 1};
    engine::GameObject* menu = AddCanvas(m_scene, "Menu", 0);
    engine::GameObject* play = AddWidget(menu, "Play");
    play->AddComponent<engine::Image>();
    play->AddComponent<engine::Button>();
    AddWidget(play, "Label")->AddComponent<engine::Text>()->SetText("Jogar");
    auto* avatar = AddWidget(menu, "Avatar")->AddComponent<engine::Image>();
    auto white = engine::Texture::Create(2, 2, engine::TextureFormat::RGBA32, false);
    avatar->sprite = engine::Sprite::Whole(white);
    engine::GameObject* hidden = AddWidget(menu, "Hidden");
    hidden->AddComponent<engine::CanvasGroup>()->Alpha = 0;
    AddWidget(hidden, "Inside")->AddComponent<engine::Image>();
    AddWidget(menu, "Off")->AddComponent<engine::Image>()->SetEnabled(false);

    // A video in a later scene covers the canvases so far, whatever their orders, and lies under
    // a dialog's loaded after it and under the objects kept across loads, last of equal orders.
    engine::Scene intro = MakeScene("Intro");
    AddVideo(intro);
    AddSprite(intro, "Extra", -1);
    AddCanvas(intro, "Caption", -20);
    engine::Scene dialog = MakeScene("Dialog");
    AddWidget(AddCanvas(dialog, "Box", -10), "Panel")->AddComponent<engine::Image>();
    engine::GameObject* kept = AddCanvas(m_scene, "Kept", 5);
    AddWidget(kept, "Fade")->AddComponent<engine::Image>();
    engine::Object::DontDestroyOnLoad(kept);
    RunFrames(1);

    const std::vector<std::string> expected = {
        "Extra: world sprite", "Sky: world sprite", "Number: world text", "Hill: world sprite",
        "Cloud: world sprite", // equal orders in hierarchy order
        "Play: panel",         "Label: lettering",  "Avatar: picture",    "Badge: panel",
        "Video: video",        "Panel: panel",      "Fade: panel",
    };
    EXPECT_EQ(Listed(), expected);

    // Without a camera there is no world; without a picture to show, no video, and then the
    // canvases go by their stacking alone.
    engine::Object::Destroy(m_scene.FindGameObject("Camera"));
    intro.FindGameObject("Video")->GetComponent<engine::VideoPlayer>()->Stop();
    RunFrames(1);
    const std::vector<std::string> alone = {"Panel: panel",    "Play: panel",  "Label: lettering",
                                            "Avatar: picture", "Badge: panel", "Fade: panel"};
    EXPECT_EQ(Listed(), alone);
}

// A picture of 4 x 2 texels in a 50 x 50 widget: stretched over it, or at its own shape in the
// middle of it with the aspect kept.
TEST_F(DrawListTest, APictureKeepsItsShapeWhenTheImagePreservesTheAspect) {
    engine::GameObject* canvas = AddCanvas(m_scene, "Menu", 0);
    auto* logo = AddWidget(canvas, "Logo")->AddComponent<engine::Image>();
    logo->sprite =
        engine::Sprite::Whole(engine::Texture::Create(4, 2, engine::TextureFormat::RGBA32, false));
    RunFrames(1);
    auto screen = [] {
        const render::DrawList list = render::DrawList::Collect();
        return std::get<render::DrawList::Picture>(list.Entries().at(0).what).screen;
    };
    const engine::Rect stretched = screen();
    EXPECT_EQ(stretched.width, stretched.height);

    logo->preserveAspect = true;
    const engine::Rect kept = screen();
    EXPECT_EQ(kept.width, stretched.width);
    EXPECT_EQ(kept.height, stretched.height / 2);
    EXPECT_EQ(kept.x, stretched.x);
    EXPECT_EQ(kept.y, stretched.y + stretched.height / 4) << "centred";
}

TEST_F(DrawListTest, TheCameraIsTheOneThatShowsAndTheKeptSceneHasNoWorld) {
    auto* low = m_scene.CreateGameObject("Low")->AddComponent<engine::Camera>();
    auto* high = m_scene.CreateGameObject("High")->AddComponent<engine::Camera>();
    high->Depth = 1;
    auto* same = m_scene.CreateGameObject("Same")->AddComponent<engine::Camera>();
    same->Depth = 1;
    engine::GameObject* keptCamera = m_scene.CreateGameObject("KeptCamera");
    keptCamera->AddComponent<engine::Camera>()->Depth = 5;
    engine::Object::DontDestroyOnLoad(keptCamera);
    engine::Object::DontDestroyOnLoad(AddSprite(m_scene, "KeptSprite", 0)->GetGameObject());
    RunFrames(1);
    struct Case {
        const char* change;
        std::function<void()> make;
        const engine::Camera* shows;
    };
    for (const Case& c :
         {Case{"as made", [] {}, high},
          Case{"the highest disabled", [&] { high->SetEnabled(false); }, same},
          Case{"only the lowest left", [&] { same->GetGameObject()->SetActive(false); }, low},
          Case{"showing nothing", [&] { low->OrthographicSize = 0; }, nullptr}}) {
        SCOPED_TRACE(c.change);
        c.make();
        const render::DrawList list = render::DrawList::Collect();
        EXPECT_EQ(list.Camera(), c.shows);
        if (c.shows) {
            EXPECT_EQ(engine::Camera::Showing(), c.shows);
        }
        EXPECT_TRUE(list.Entries().empty());
    }
}

} // namespace
