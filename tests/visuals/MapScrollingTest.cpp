/*
 * Drags a pointer over the kit's game scene to find out when the map may scroll. SetUp loads a
 * scene with three objects that carry the map controller, and DragScrolls reports whether one drag
 * moved the camera. Menus open and close between drags, so the order of steps matters: what an
 * overlay leaves behind decides the next result. The last two tests use a bare scene and a
 * different component, and look at its canMove flag directly.
 */
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "platform/kit/GameScene.hpp"
#include "platform/kit/KitMenu.hpp"
#include "platform/kit/MenuReference.hpp"
#include "support/EngineTest.hpp"
#include "visuals/DisableMapScrolling.hpp"
#include "visuals/MapMoveController.hpp"

#include <string>

namespace {

using Kind = engine::PointerEvent::Kind;

// The kit's game scene with the controller on one of its menus, on an overlay of the shell's
// own and on an object that stays hidden.
void BuildScene(engine::Scene& scene) {
    kit::BuildGameScene(scene);
    engine::GameObject* canvas = scene.FindGameObject("Canvas");
    auto* reference = canvas->GetComponent<kit::MenuReference>();
    scene.FindGameObject("PowerUpsPortrait")->AddComponent<MapMoveController>()->_menuReference =
        reference;
    // These objects are switched off within the build itself, after their controllers are wired,
    // so they start out hidden but with a valid menu reference.
    for (const char* name : {"Overlay", "Hidden"}) {
        engine::GameObject* object = scene.CreateUiObject(name, canvas->GetTransform());
        object->AddComponent<MapMoveController>()->_menuReference = reference;
        object->SetActive(false);
    }
}

class MapScrollingTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        engine::SceneManager::RegisterScene("game", BuildScene);
        engine::SceneManager::LoadSceneAsync("game");
        ASSERT_TRUE(
            RunUntil([] { return engine::SceneManager::GetSceneByName("game").IsLoaded(); }, 10));
        m_game = engine::SceneManager::GetSceneByName("game");
        m_camera = m_game.FindGameObject("Main Camera")->GetTransform();
        m_camera->LocalPosition.y = 15;
    }

    engine::GameObject* Find(const std::string& name) const { return m_game.FindGameObject(name); }

    // A slow drag of 192 pixels up, which scrolls the map by one unit and barely glides.
    bool DragScrolls() {
        // The height is compared exactly, so glide left over from an earlier drag would count as
        // scrolling and spoil a check that expects a still map.
        const float before = m_camera->LocalPosition.y;
        engine::Input::QueuePointer(Kind::Down, {540, 800});
        RunFrames(1);
        engine::Input::QueuePointer(Kind::Move, {540, 992});
        RunFrames(1);
        engine::Input::QueuePointer(Kind::Up, {540, 992});
        RunFrames(1);
        return m_camera->LocalPosition.y != before;
    }

    engine::Scene m_game;
    engine::Transform* m_camera = nullptr;
};

TEST_F(MapScrollingTest, AShownOverlayKeepsTheMapStillUntilAKitMenuCloses) {
    EXPECT_TRUE(DragScrolls()) << "an inactive object with the controller changes nothing";

    auto* powerUps = Find("PowerUpsPortrait")->GetComponent<kit::KitMenu>();
    powerUps->Open();
    // Gives the controller a frame to notice that its menu is shown. After Close no extra frame is
    // run before the next drag starts.
    RunFrames(1);
    EXPECT_FALSE(DragScrolls());
    powerUps->Close();
    EXPECT_TRUE(DragScrolls()) << "the kit menu's close hands the map back";

    // An overlay that is not a kit menu leaves the map still after it hides...
    Find("Overlay")->SetActive(true);
    RunFrames(1);
    EXPECT_FALSE(DragScrolls());
    Find("Overlay")->SetActive(false);
    RunFrames(1);
    EXPECT_FALSE(DragScrolls());
    // ...until any kit menu closes.
    auto* menuPlay = Find("MenuPlay")->GetComponent<kit::KitMenu>();
    // BuildScene puts no controller on this menu, so what frees the map is the closing of a kit
    // menu as such, not of the object that held it.
    menuPlay->Open();
    menuPlay->Close();
    EXPECT_TRUE(DragScrolls());
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(MapScrollingTest, AControllerWithoutAMenuReferenceSaysSo) {
    engine::GameObject* object = m_game.CreateGameObject("Unwired");
    object->AddComponent<MapMoveController>();
    // Two frames but one error line expected: the complaint is not repeated each frame, and the
    // map goes on scrolling.
    RunFrames(2);
    EXPECT_TRUE(DragScrolls());
    EXPECT_EQ(ErrorLines(),
              std::vector<std::string>{"MapMoveController: no menu reference on Unwired"});
}

class DisableMapScrollingTest : public testing_support::EngineTest {};

TEST_F(DisableMapScrollingTest, CanMoveIsFalseWhileShownExceptOnTheMainCamera) {
    engine::Scene scene = MakeScene();
    // The first element fixes the type as a pair of text and bool for the rest. The names that
    // differ in case or by a trailing space show that the match is exact.
    for (const auto& [name, canMove] : {std::pair{"Main Camera", true},
                                        {"Overlay", false},
                                        {"main camera", false},
                                        {"Main Camera ", false}}) {
        SCOPED_TRACE(name);
        auto* component = scene.CreateGameObject(name)->AddComponent<DisableMapScrolling>();
        component->canMove = !canMove; // the first frame decides, whatever the scene set
        RunFrames(1);
        EXPECT_EQ(component->canMove, canMove);
        RunFrames(3);
        EXPECT_EQ(component->canMove, canMove);
    }
}

TEST_F(DisableMapScrollingTest, DisableMapFollowsTheObjectsOwnActiveFlag) {
    engine::Scene scene = MakeScene();
    engine::GameObject* object = scene.CreateGameObject("Main Camera");
    auto* component = object->AddComponent<DisableMapScrolling>();
    // The first frame sets canMove to true for this name, so the false that follows must come from
    // DisableMap. With the object switched off the same call gives true.
    RunFrames(1);
    component->DisableMap();
    EXPECT_FALSE(component->canMove);
    object->SetActive(false);
    component->DisableMap();
    EXPECT_TRUE(component->canMove);
}

} // namespace
