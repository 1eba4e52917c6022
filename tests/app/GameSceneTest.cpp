// What the shell adds to the kit's "game" scene, and that it works together with the kit's own.
#include "platform/kit/GameScene.hpp"

#include "app/scenes/LevelBackdrops.hpp"
#include "app/scenes/Scenes.hpp"
#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/LevelManager.hpp"
#include "platform/kit/MapCamera.hpp"
#include "platform/kit/MenuPlay.hpp"
#include "platform/kit/MenuReference.hpp"
#include "render/Palette.hpp"
#include "render/Renderer.hpp"
#include "support/EngineTest.hpp"
#include "ui/ExitGameConfirmation.hpp"
#include "ui/SafeArea.hpp"
#include "ui/WarningTextBox.hpp"
#include "visuals/BGParallaxController.hpp"
#include "visuals/DisableMapScrolling.hpp"
#include "visuals/MapMoveController.hpp"
#include "visuals/SimpleCameraParallax.hpp"

#include <string>
#include <vector>

namespace {

class GameSceneTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::SceneManager::RegisterScene("game", app::BuildGame);
        engine::SceneManager::LoadSceneAsync("game");
        ASSERT_TRUE(
            RunUntil([] { return engine::SceneManager::GetSceneByName("game").IsLoaded(); }, 10));
        m_game = engine::SceneManager::GetSceneByName("game");
    }

    engine::GameObject* Find(const std::string& name) const { return m_game.FindGameObject(name); }

    std::vector<std::string> ShownBackgrounds() const {
        std::vector<std::string> shown;
        for (engine::Transform* child : Find("Backgrounds")->GetTransform()->GetChildren()) {
            if (child->GetGameObject()->ActiveSelf()) {
                shown.push_back(child->GetGameObject()->GetName());
            }
        }
        return shown;
    }

    engine::Scene m_game;
};

TEST_F(GameSceneTest, PlayingALevelShowsTheBackgroundOfItsBand) {
    auto* controller = Find("Backgrounds")->GetComponent<BGParallaxController>();
    ASSERT_NE(controller, nullptr);
    ASSERT_GE(controller->Backgrounds.size(), 8u);
    for (std::size_t i = 0; i < controller->Backgrounds.size(); ++i) {
        ASSERT_TRUE(controller->Backgrounds[i]);
        EXPECT_EQ(controller->Backgrounds[i]->GetName(), "Background " + std::to_string(i));
    }
    auto* levelManager = Find("LevelManager")->GetComponent<kit::LevelManager>();
    EXPECT_EQ(levelManager->bgParallaxController.Get(), controller);
    // Every level open.
    engine::PlayerPrefs::SetInt("ReachedLevel", kit::LEVEL_COUNT);

    for (const auto& [level, shown] : {std::pair{"Level15", "Background 1"},
                                       {"Level30", "Background 2"},
                                       {"Level1", "Background 0"}}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(Find(level)->GetComponent<engine::Button>()->Click());
        ASSERT_TRUE(Find("PlayButton")->GetComponent<engine::Button>()->Click());
        EXPECT_EQ(ShownBackgrounds(), std::vector<std::string>{shown});
    }
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(GameSceneTest, EachLevelBackgroundFillsTheLevelCamerasViewWhereverItsDriftTakesIt) {
    // The renderer's clear colour, which must not show through anywhere.
    constexpr render::Renderer::Pixel NIGHT{render::BACKGROUND.r, render::BACKGROUND.g,
                                            render::BACKGROUND.b, 255};
    render::Renderer renderer;
    auto* levelManager = Find("LevelManager")->GetComponent<kit::LevelManager>();
    engine::Transform* camera = Find("LevelCamera")->GetTransform();
    const engine::Vector3 rest = camera->LocalPosition;
    for (int level : {1, 15, 29, 43, 58, 72, 86, 100}) {
        levelManager->PrepareLevel(level);
        for (const auto& [width, height] : {std::pair{540, 1170}, {1170, 540}}) {
            engine::Screen::SetSize(width, height);
            for (const auto& [dx, dy] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}) {
                SCOPED_TRACE(testing::Message() << "level " << level << ", " << width << "x"
                                                << height << ", drift " << dx << "," << dy);
                camera->LocalPosition =
                    rest + engine::Vector3{dx * app::LEVEL_DRIFT, dy * app::LEVEL_DRIFT, 0};
                renderer.Draw();
                for (const auto& [x, y] : {std::pair{1, 1},
                                           {width - 2, 1},
                                           {1, height - 2},
                                           {width - 2, height - 2},
                                           {width / 2, height / 2}}) {
                    EXPECT_NE(renderer.PixelAt(x, y), NIGHT) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(GameSceneTest, TheLevelCameraDriftsAndTheKitsOverlaysKeepTheMapStill) {
    EXPECT_NE(Find("LevelCamera")->GetComponent<SimpleCameraParallax>(), nullptr);
    EXPECT_EQ(Find("Main Camera")->GetComponent<SimpleCameraParallax>(), nullptr)
        << "the drift would pull every drag of the map back";
    EXPECT_NE(Find("Main Camera")->GetComponent<kit::MapCamera>(), nullptr);

    auto* reference = Find("Canvas")->GetComponent<kit::MenuReference>();
    for (const char* overlay : {"MenuPlay", "PowerUpsPortrait", "PowerUpsLandscape"}) {
        SCOPED_TRACE(overlay);
        engine::GameObject* object = Find(overlay);
        EXPECT_FALSE(object->ActiveSelf());
        auto* controller = object->GetComponent<MapMoveController>();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->_menuReference.Get(), reference);
        auto* scrolling = object->GetComponent<DisableMapScrolling>();
        ASSERT_NE(scrolling, nullptr);

        object->GetComponent<kit::KitMenu>()->Open();
        RunFrames(1);
        EXPECT_FALSE(reference->MenuMovement);
        EXPECT_FALSE(scrolling->canMove);
        object->GetComponent<kit::KitMenu>()->Close();
        RunFrames(1);
        EXPECT_TRUE(reference->MenuMovement);
    }
}

TEST_F(GameSceneTest, ThePowerUpsButtonOpensThePanelOfTheOrientationAndBackOffersToQuit) {
    engine::GameObject* button = Find("PowerUpsButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetComponent<engine::Button>()->Label(), "Power-ups");
    RunFrames(2);
    button->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(Find("PowerUpsPortrait")->ActiveSelf());
    EXPECT_FALSE(Find("PowerUpsLandscape")->ActiveSelf());

    engine::Screen::SetSize(2340, 1080);
    RunFrames(2);
    button->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(Find("PowerUpsLandscape")->ActiveSelf());

    engine::GameObject* box =
        Find("ExitGameConfirmation")->GetComponent<ExitGameConfirmation>()->messageBox.Get();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->ActiveSelf());
    engine::Input::QueueKeyDown(engine::KeyCode::Escape);
    RunFrames(1);
    EXPECT_TRUE(box->ActiveSelf());
}

TEST_F(GameSceneTest, TheKitsWarningsShowOnTheMap) {
    ASSERT_TRUE(WarningTextBox::instance);
    EXPECT_EQ(WarningTextBox::instance->GetGameObject()->GetScene().GetName(), "game");
    WarningTextBox::instance->ShowText(1, 1);
    RunFrames(1);
    engine::GameObject* text = WarningTextBox::instance->text->GetGameObject();
    EXPECT_TRUE(text->ActiveSelf());
    EXPECT_FALSE(text->GetComponent<engine::Text>()->GetText().empty());
    RunSeconds(1.1);
    EXPECT_FALSE(text->ActiveSelf());
}

TEST_F(GameSceneTest, TheBarAtTheTopShowsTheKitsGemsAndLivesWithinTheSafeArea) {
    engine::GameObject* bar = Find("CurrencyBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->GetTransform()->IsChildOf(
        *Find("Canvas")->GetComponentInChildren<Pellick::SafeArea>()->GetTransform()));
    const auto shown = [&] {
        std::vector<std::string> texts;
        for (const char* pill : {"Gems", "Lives"}) {
            texts.push_back(Find(pill)->GetComponentInChildren<engine::Text>()->GetText());
        }
        return texts;
    };
    RunFrames(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Gemas: 0", "Vidas: 0"}));
    auto* currency = Find("CurrencyManager")->GetComponent<kit::CurrencyManager>();
    currency->AddGems(12);
    currency->AddLives(3);
    RunFrames(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Gemas: 12", "Vidas: 3"}));
    currency->SpendLives(1);
    RunFrames(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Gemas: 12", "Vidas: 2"}));
}

TEST_F(GameSceneTest, ATapOnALockedLevelShowsTheKitsWarningOnTheMap) {
    app::RegisterScenes();
    RunFrames(1);
    ASSERT_TRUE(Find("Level2")->GetComponent<engine::Button>()->Click());
    engine::GameObject* text = WarningTextBox::instance->text->GetGameObject();
    EXPECT_TRUE(text->ActiveSelf());
    EXPECT_EQ(text->GetComponent<engine::Text>()->GetText(), "Nível bloqueado");
    EXPECT_FALSE(Find("MenuPlay")->ActiveSelf());
    RunSeconds(2.1);
    EXPECT_FALSE(text->ActiveSelf());
}

} // namespace
