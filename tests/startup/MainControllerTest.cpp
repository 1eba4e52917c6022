/*
 * Runs MainController and MenuPlayController inside engine scenes on a stepped clock and checks
 * what a player would see or hear. The play tests load "main", tap its button and take the
 * ButtonClicked event, which the first fixture records with its time, as the mark that the delay
 * has ended. Other tests change a preference or a label, run a frame and read whether an object is
 * active. Scenes advance as a test runs frames, so a change is followed by a run before its effect
 * is checked.
 */
#include "startup/MainController.hpp"

#include "app/scenes/Scenes.hpp"
#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "engine/Time.hpp"
#include "platform/kit/GameScene.hpp"
#include "platform/kit/Sounds.hpp"
#include "startup/MenuPlayController.hpp"
#include "support/EngineTest.hpp"

#include <string>
#include <vector>

namespace {

// The time tolerances below are built on this step: an event that falls due between two frames is
// seen up to one step late.
constexpr double FRAME = 1.0 / 60;

engine::GameObject* Find(const engine::Scene& scene, const std::string& name) {
    return scene.FindGameObject(name);
}

bool IsLoaded(const char* name) {
    return engine::SceneManager::GetSceneByName(name).IsLoaded();
}

class MainControllerTest : public testing_support::EngineTest {
protected:
    MainControllerTest() {
        engine::SceneManager::RegisterScene("main", app::BuildMain);
        // The event outlives the fixture and the handler captures this, so the destructor has to
        // remove the listener. Otherwise a click in a later test would write into a destroyed
        // vector.
        m_soundListener = kit::Sounds::ButtonClicked.AddListener(
            [this] { m_soundTimes.push_back(engine::Time::RealtimeSinceStartup()); });
    }
    ~MainControllerTest() override { kit::Sounds::ButtonClicked.RemoveListener(m_soundListener); }

    // Loading takes frames, so this runs up to ten until the scene reports itself loaded. The
    // check is EXPECT because ASSERT cannot be used in a function that returns a value.
    engine::Scene LoadMain() {
        engine::SceneManager::LoadSceneAsync("main");
        EXPECT_TRUE(RunUntil([] { return IsLoaded("main"); }, 10));
        return engine::SceneManager::GetSceneByName("main");
    }

    // Taps Play; returns when it was tapped.
    static double TapPlay(const engine::Scene& main) {
        EXPECT_TRUE(Find(main, "PlayButton")->GetComponent<engine::Button>()->Click());
        return engine::Time::RealtimeSinceStartup();
    }

    const std::vector<double>& SoundTimes() const { return m_soundTimes; }

private:
    engine::Event<>::Id m_soundListener = 0;
    std::vector<double> m_soundTimes;
};

TEST_F(MainControllerTest, PlayWaitsThenHandsOverToTheKitAndShowsLoading) {
    engine::SceneManager::RegisterScene("game", kit::BuildGameScene);
    const engine::Scene main = LoadMain();
    engine::GameObject* loading = Find(main, "Loading");
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->ActiveSelf());

    const double tappedAt = TapPlay(main);
    // Stops two frames short of the delay, so the checks that nothing has happened yet don't
    // depend on which frame the delay ends in.
    RunSeconds(MainController::PLAY_DELAY_SECONDS - 2 * FRAME);
    EXPECT_TRUE(SoundTimes().empty());
    EXPECT_FALSE(loading->ActiveSelf());
    EXPECT_FALSE(engine::SceneManager::GetSceneByName("game").IsValid());

    ASSERT_TRUE(RunUntil([&] { return !SoundTimes().empty(); }, 10));
    // The centre lies half a frame after the due time and the tolerance is half a frame, so the
    // sound may come from exactly the delay up to one frame (about 0.0167 s) later, but not early.
    // The 1e-9 absorbs floating-point rounding.
    EXPECT_NEAR(SoundTimes()[0], tappedAt + MainController::PLAY_DELAY_SECONDS + FRAME / 2,
                FRAME / 2 + 1e-9);
    EXPECT_TRUE(loading->ActiveSelf());

    ASSERT_TRUE(RunUntil([] { return IsLoaded("game"); }, 10));
    // The game replaces "main" rather than loading beside it, so the old scene is no longer valid.
    EXPECT_FALSE(engine::SceneManager::GetSceneByName("main").IsValid());
    EXPECT_EQ(SoundTimes().size(), 1u);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(MainControllerTest, PlayIsRealTimeWhileTheGameIsPaused) {
    const engine::Scene main = LoadMain();
    // With a scale of 0 scaled time stands still, so a delay counted in it would never end and the
    // wait of 200 frames, about 3.3 s, would run out.
    engine::Time::SetTimeScale(0);
    const double tappedAt = TapPlay(main);
    ASSERT_TRUE(RunUntil([&] { return !SoundTimes().empty(); }, 200));
    EXPECT_NEAR(SoundTimes()[0], tappedAt + MainController::PLAY_DELAY_SECONDS + FRAME / 2,
                FRAME / 2 + 1e-9);
}

// "game" stays unregistered here, so that "main" outlives the first hand-over and the second
// tap's own run can be seen.
TEST_F(MainControllerTest, EveryTapHandsOverOnItsOwnDelay) {
    const engine::Scene main = LoadMain();
    const double firstTap = TapPlay(main);
    RunSeconds(0.5);
    const double secondTap = TapPlay(main);
    // Counted from the second tap, this covers the whole of its delay with half a second to spare.
    // The first delay, begun 0.5 s earlier, has ended by then too.
    RunSeconds(MainController::PLAY_DELAY_SECONDS + 0.5);

    ASSERT_EQ(SoundTimes().size(), 2u);
    EXPECT_NEAR(SoundTimes()[0], firstTap + MainController::PLAY_DELAY_SECONDS + FRAME / 2,
                FRAME / 2 + 1e-9);
    EXPECT_NEAR(SoundTimes()[1], secondTap + MainController::PLAY_DELAY_SECONDS + FRAME / 2,
                FRAME / 2 + 1e-9);
    // Two sounds alone would not show that both runs went on to load the scene. The message logged
    // for the unregistered name does.
    EXPECT_EQ(CountLog("scene \"game\" is not registered"), 2) << "each run asked for the game";
}

TEST_F(MainControllerTest, AppleButtonShowsWhileCanLoginAppleIsAbsent) {
    const engine::Scene main = LoadMain();
    engine::GameObject* apple = Find(main, "AppleLoginButton");
    ASSERT_NE(apple, nullptr);
    EXPECT_TRUE(apple->ActiveSelf());

    // Zero is chosen on purpose: a controller that tested the value for non-zero would leave the
    // button visible here.
    engine::PlayerPrefs::SetInt(MainController::CAN_LOGIN_APPLE, 0);
    RunFrames(1);
    EXPECT_FALSE(apple->ActiveSelf()) << "the key's presence counts, not its value";

    engine::PlayerPrefs::DeleteKey(MainController::CAN_LOGIN_APPLE);
    RunFrames(1);
    EXPECT_TRUE(apple->ActiveSelf());
}

TEST_F(MainControllerTest, MainSceneShowsItsMenu) {
    const engine::Scene main = LoadMain();
    // "Loading" starts inactive, so the lookup by name and the search for its text must work on
    // inactive objects as well.
    const std::vector<std::pair<const char*, const char*>> labels = {
        {"PlayButton", "Jogar"},         {"AppleLoginButton", "Entrar com Apple"},
        {"ContinueButton", "Continuar"}, {"BackToLoginButton", "Voltar"},
        {"Loading", "Carregando..."},
    };
    for (const auto& [object, label] : labels) {
        SCOPED_TRACE(object);
        engine::GameObject* found = Find(main, object);
        // A missing object ends the whole test, not just this round of the loop, because the next
        // line dereferences it.
        ASSERT_NE(found, nullptr);
        auto* text = found->GetComponentInChildren<engine::Text>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText(), label);
    }
}

class MenuPlayControllerTest : public testing_support::EngineTest {};

TEST_F(MenuPlayControllerTest, PowerUpsAreCoveredOnlyForLevelsOneToThree) {
    engine::Scene scene = MakeScene();
    engine::GameObject* menu = scene.CreateGameObject("MenuPlay");
    auto* label =
        scene.CreateGameObject("LevelText", menu->GetTransform())->AddComponent<engine::Text>();
    engine::GameObject* block = scene.CreateGameObject("BlockPowerUp", menu->GetTransform());
    auto* controller = menu->AddComponent<MenuPlayController>();
    controller->levelText = label;
    controller->blockPowerUp = block;

    // The first nine labels alternate between uncovered and covered, so a state left over from the
    // previous label shows up. "10" and "13" would pass a prefix test, and " 3", "03" and "3 "
    // would pass after conversion to a number. Only the exact texts "1", "2" and "3" may cover the
    // power-ups.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"4", false},  {"1", true},   {"10", false}, {"2", true}, {" 3", false},
        {"3", true},   {"03", false}, {"3", true},   {"", false}, {"3 ", false},
        {"13", false}, {"-1", false}, {"0", false},
    };
    for (const auto& [text, covered] : cases) {
        SCOPED_TRACE(std::string("label \"") + text + "\"");
        label->SetText(text);
        // The controller picks up the new text in its frame update, so the block is right one
        // frame later.
        RunFrames(1);
        EXPECT_EQ(block->ActiveSelf(), covered);
    }
}

TEST_F(MenuPlayControllerTest, FollowsTheKitsLevelStartMenu) {
    // The kit's own builder runs first because the controller is attached to the "MenuPlay" and
    // "LevelText" objects it creates. The block is added here as a child of that menu.
    engine::SceneManager::RegisterScene("game", [](engine::Scene& scene) {
        kit::BuildGameScene(scene);
        engine::GameObject* menu = Find(scene, "MenuPlay");
        auto* controller = menu->AddComponent<MenuPlayController>();
        controller->levelText = Find(scene, "LevelText")->GetComponent<engine::Text>();
        controller->blockPowerUp = scene.CreateUiObject("BlockPowerUp", menu->GetTransform());
    });
    engine::SceneManager::LoadSceneAsync("game");
    ASSERT_TRUE(RunUntil([] { return IsLoaded("game"); }, 10));
    const engine::Scene game = engine::SceneManager::GetSceneByName("game");
    engine::GameObject* block = Find(game, "BlockPowerUp");
    // Every level open.
    engine::PlayerPrefs::SetInt("ReachedLevel", kit::LEVEL_COUNT);

    // Covered and uncovered levels alternate, and "Level30" guards against matching by the first
    // digit.
    for (const auto& [level, covered] : std::vector<std::pair<const char*, bool>>{
             {"Level2", true}, {"Level4", false}, {"Level3", true}, {"Level30", false}}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(Find(game, level)->GetComponent<engine::Button>()->Click());
        RunFrames(1);
        EXPECT_EQ(block->ActiveSelf(), covered);
        // Closes the menu again so that the next level's tap starts from the same state as the
        // first.
        ASSERT_TRUE(Find(game, "CloseButton")->GetComponent<engine::Button>()->Click());
    }
    EXPECT_EQ(CountErrors(), 0);
}

} // namespace
