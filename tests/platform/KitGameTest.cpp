#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/Text.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/GUIEvents.hpp"
#include "platform/kit/GameScene.hpp"
#include "platform/kit/LevelManager.hpp"
#include "platform/kit/MapCamera.hpp"
#include "platform/kit/MenuPlay.hpp"
#include "platform/kit/Sounds.hpp"
#include "support/EngineTest.hpp"

#include <string>
#include <vector>

namespace {

engine::GameObject* Find(const engine::Scene& scene, const std::string& name) {
    return scene.FindGameObject(name);
}

class KitGameTest : public testing_support::EngineTest {
protected:
    KitGameTest() { engine::SceneManager::RegisterScene("game", kit::BuildGameScene); }
    // The kit's hooks and switches are process-wide; listeners here capture the test's locals.
    ~KitGameTest() override {
        kit::Sounds::ButtonClicked.RemoveAllListeners();
        kit::LevelManager::LevelPrepared.RemoveAllListeners();
        kit::MapCamera::OrientationChanged.RemoveAllListeners();
        kit::MapCamera::DragBlocked = false;
        kit::MenuPlay::MenuMovement = false;
    }

    engine::Scene LoadGame() {
        engine::SceneManager::LoadSceneAsync("game");
        EXPECT_TRUE(
            RunUntil([] { return engine::SceneManager::GetSceneByName("game").IsLoaded(); }, 10));
        return engine::SceneManager::GetSceneByName("game");
    }
};

TEST_F(KitGameTest, PlayRaisesTheButtonSoundThenGameReplacesTheScene) {
    kit::GUIEvents* events =
        MakeScene("main").CreateGameObject("GUIEvents")->AddComponent<kit::GUIEvents>();
    std::vector<bool> gameRequestedAtSound;
    kit::Sounds::ButtonClicked.AddListener([&] {
        gameRequestedAtSound.push_back(engine::SceneManager::GetSceneByName("game").IsValid());
    });

    events->Play();

    EXPECT_EQ(gameRequestedAtSound, std::vector<bool>{false});
    EXPECT_TRUE(engine::SceneManager::GetSceneByName("game").IsValid());
    ASSERT_TRUE(
        RunUntil([] { return engine::SceneManager::GetSceneByName("game").IsLoaded(); }, 10));
    EXPECT_FALSE(engine::SceneManager::GetSceneByName("main").IsValid());
    EXPECT_EQ(engine::SceneManager::SceneCount(), 1);
    EXPECT_EQ(CountLog("kit: button sound"), 0) << "a listener takes the sound";
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(KitGameTest, ButtonSoundWithNobodyListeningIsLogged) {
    kit::Sounds::PlayButtonClicked();
    kit::Sounds::ButtonClicked.AddListener([] {});
    kit::Sounds::PlayButtonClicked();
    EXPECT_EQ(CountLog("kit: button sound"), 1);
}

TEST_F(KitGameTest, LevelButtonOpensTheMenuWhosePlayPreparesThatLevel) {
    const engine::Scene game = LoadGame();
    for (int level = 1; level <= kit::LEVEL_COUNT; ++level) {
        ASSERT_NE(Find(game, "Level" + std::to_string(level)), nullptr) << level;
    }
    ASSERT_NE(Find(game, "CurrencyManager")->GetComponent<kit::CurrencyManager>(), nullptr);
    auto* levelManager = Find(game, "LevelManager")->GetComponent<kit::LevelManager>();
    engine::GameObject* menuObject = Find(game, "MenuPlay");
    auto* menu = menuObject->GetComponent<kit::MenuPlay>();
    auto* camera = Find(game, "MapCamera")->GetComponent<kit::MapCamera>();
    EXPECT_FALSE(menuObject->ActiveSelf());
    EXPECT_EQ(levelManager->GetGameStatus(), kit::GameState::Map);
    std::vector<int> prepared;
    kit::LevelManager::LevelPrepared.AddListener([&](int level) { prepared.push_back(level); });

    ASSERT_TRUE(Find(game, "Level12")->GetComponent<engine::Button>()->Click());
    EXPECT_TRUE(menuObject->ActiveSelf());
    EXPECT_EQ(menu->levelText->GetText(), "12");
    EXPECT_FALSE(camera->Drag(1)) << "the map stays put under the menu";

    ASSERT_TRUE(Find(game, "PlayButton")->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(prepared, std::vector<int>{12});
    EXPECT_EQ(levelManager->currentLevel, 12);
    EXPECT_EQ(levelManager->GetGameStatus(), kit::GameState::PrepareGame);
    EXPECT_FALSE(menuObject->ActiveSelf());
    EXPECT_TRUE(camera->Drag(1));

    kit::MapCamera::DragBlocked = true;
    EXPECT_FALSE(camera->Drag(1));
    EXPECT_FLOAT_EQ(camera->GetTransform()->LocalPosition.y, 1);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(KitGameTest, OrientationChangedIsRaisedOncePerTurn) {
    engine::Screen::SetSize(1080, 1920);
    LoadGame();
    std::vector<engine::ScreenOrientation> turns;
    kit::MapCamera::OrientationChanged.AddListener(
        [&](engine::ScreenOrientation orientation) { turns.push_back(orientation); });
    RunFrames(3);
    engine::Screen::SetSize(1920, 1080);
    RunFrames(3);
    engine::Screen::SetSize(1080, 1080);
    RunFrames(3);
    EXPECT_EQ(turns,
              (std::vector<engine::ScreenOrientation>{engine::ScreenOrientation::LandscapeLeft,
                                                      engine::ScreenOrientation::Portrait}));
}

} // namespace
