// What the shell adds to the kit's "game" scene, and that it works together with the kit's own.
#include "platform/kit/GameScene.hpp"

#include "app/scenes/LevelBackdrops.hpp"
#include "app/scenes/Scenes.hpp"
#include "engine/AudioMix.hpp"
#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "framework/audio/SoundManager.hpp"
#include "platform/kit/BoardView.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/LevelManager.hpp"
#include "platform/kit/LevelNode.hpp"
#include "platform/kit/MapCamera.hpp"
#include "platform/kit/MenuPlay.hpp"
#include "platform/kit/MenuReference.hpp"
#include "platform/kit/Sounds.hpp"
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

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Cell = kit::Board::Cell;

// A swap of neighbours on `board` that makes a line.
std::pair<Cell, Cell> AMove(const kit::Board& board) {
    // A function that returns a value cannot use ASSERT. Without a move it records the failure and
    // hands back two default cells, so that the caller does not read an empty optional.
    const auto move = board.FindMove();
    EXPECT_TRUE(move) << "no move on the board";
    return move.value_or(std::pair<Cell, Cell>{});
}

// Every test gets a newly loaded "game" scene and reaches its parts by object name. The names that
// app::BuildGame and the kit give their objects are therefore part of what is tested: renaming one
// breaks the lookups here.
class GameSceneTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // As the start-up brings them from the backend.
        engine::PlayerPrefs::SetInt("Lifes", 5);
        // The name has to be registered before it can be loaded. Loading is asynchronous, so
        // m_game is fetched only after the scene reports that it is loaded.
        engine::SceneManager::RegisterScene("game", app::BuildGame);
        engine::SceneManager::LoadSceneAsync("game");
        ASSERT_TRUE(
            RunUntil([] { return engine::SceneManager::GetSceneByName("game").IsLoaded(); }, 10));
        m_game = engine::SceneManager::GetSceneByName("game");
    }

    // Finds objects that are switched off as well; the tests ask closed menus for ActiveSelf()
    // through it.
    engine::GameObject* Find(const std::string& name) const { return m_game.FindGameObject(name); }

    // Goes by each direct child's own flag and not by its parents', so it tells which backgrounds
    // are chosen even while "Backgrounds" itself is hidden.
    std::vector<std::string> ShownBackgrounds() const {
        std::vector<std::string> shown;
        for (engine::Transform* child : Find("Backgrounds")->GetTransform()->GetChildren()) {
            if (child->GetGameObject()->ActiveSelf()) {
                shown.push_back(child->GetGameObject()->GetName());
            }
        }
        return shown;
    }

    // Takes the first button on the object or below it, so a whole menu such as "MenuWin" can be
    // tapped by its name. False means that there is no button or that Click did not go through.
    bool Tap(engine::GameObject* object) {
        auto* button = object->GetComponentInChildren<engine::Button>();
        return button && button->Click();
    }

    kit::LevelManager* Levels() const {
        return Find("LevelManager")->GetComponent<kit::LevelManager>();
    }

    // Opens the level from its node and its menu's "Jogar", and runs into its Playing status.
    void Play(int level) {
        // The order matters: the tap on the node opens the menu that "PlayButton" belongs to. A
        // failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(Tap(Find("Level" + std::to_string(level))));
        ASSERT_TRUE(Tap(Find("PlayButton")));
        RunFrames(1);
        ASSERT_EQ(Levels()->GetGameStatus(), kit::GameState::Playing);
    }

    engine::Scene m_game;
};

TEST_F(GameSceneTest, AWonLevelWritesTheProgressKeysShowsTheWinsVideoAndOpensTheNextNode) {
    Play(1);
    kit::LevelManager* levels = Levels();
    EXPECT_TRUE(Find("Bar")->ActiveSelf());
    EXPECT_EQ(Find("Moves")->GetComponent<engine::Text>()->GetText(), "Jogadas: 20");
    EXPECT_EQ(Find("Target")->GetComponent<engine::Text>()->GetText(), "Meta: 500");
    EXPECT_FALSE(Find("PowerUpsButton")->ActiveInHierarchy()) << "the map's buttons over the board";

    const auto [a, b] = AMove(*levels->GetBoard());
    // The swap costs its move at once: 20 becomes 19 before the clearing is over.
    ASSERT_TRUE(levels->Swap(a, b));
    EXPECT_EQ(levels->MovesLeft(), 19);
    // Waits for the clears that the swap set off. Only then does the score stand still, so that it
    // can be compared with its text.
    ASSERT_TRUE(RunUntil([&] { return levels->TakesMoves(); }, 600));
    EXPECT_GT(levels->Score(), 0);
    EXPECT_EQ(Find("Score")->GetComponent<engine::Text>()->GetText(),
              "Pontos: " + std::to_string(levels->Score()));
    EXPECT_GE(CountLog("kit: match sound, combo 1"), 1);

    // Wins directly, without the 500 points of the target. The status first passes through
    // PreWinAnimations, so the menu and the saved keys are checked only once it is Win.
    levels->WinLevel();
    EXPECT_EQ(levels->GetGameStatus(), kit::GameState::PreWinAnimations);
    ASSERT_TRUE(RunUntil([&] { return levels->GetGameStatus() == kit::GameState::Win; }, 600));
    EXPECT_EQ(CountLog("show Admob rewarded video ads in Win"), 1);
    EXPECT_TRUE(Find("MenuWin")->ActiveSelf());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("ReachedLevel"), 2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("OpenLevel"), 2);
    // The key holds the level's number padded to three digits, "001" for level 1.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Level.001.StarsCount"), levels->Stars());
    // A won level has at least one star, even if the single swap left the score below the target.
    EXPECT_GE(levels->Stars(), 1);

    ASSERT_TRUE(Tap(Find("MenuWin")));
    EXPECT_EQ(levels->GetGameStatus(), kit::GameState::Map);
    // The status is back at Map with the tap itself; the menu, the bar and the nodes are looked at
    // a frame later.
    RunFrames(1);
    EXPECT_FALSE(Find("MenuWin")->ActiveSelf());
    EXPECT_FALSE(Find("Bar")->ActiveSelf());
    EXPECT_TRUE(Find("PowerUpsButton")->ActiveInHierarchy());
    EXPECT_EQ(Find("Level1")->GetComponent<kit::LevelNode>()->GetLook(),
              kit::LevelNode::Look::Played);
    EXPECT_EQ(Find("Level2")->GetComponent<kit::LevelNode>()->GetLook(),
              kit::LevelNode::Look::Current);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(GameSceneTest, BackDuringALevelAsksWhetherToLeaveItAndLeavingSpendsALife) {
    Play(1);
    kit::LevelManager* levels = Levels();
    // Back has two meanings, and only one may apply at a time: in a level it opens "MenuLeave", on
    // the map this box.
    engine::GameObject* quitBox =
        Find("ExitGameConfirmation")->GetComponent<ExitGameConfirmation>()->messageBox.Get();
    // Queued input is handled when a frame runs, so each key press here is followed by
    // RunFrames(1).
    engine::Input::QueueKeyDown(engine::KeyCode::Escape);
    RunFrames(1);
    EXPECT_TRUE(Find("MenuLeave")->ActiveSelf());
    EXPECT_FALSE(quitBox->ActiveSelf()) << "the map's question to quit the game";
    // The board is blocked while the question is open, and "StayButton" has to release it again.
    EXPECT_FALSE(levels->TakesMoves());

    ASSERT_TRUE(Tap(Find("StayButton")));
    EXPECT_FALSE(Find("MenuLeave")->ActiveSelf());
    EXPECT_TRUE(levels->TakesMoves());

    engine::Input::QueueKeyDown(engine::KeyCode::Escape);
    RunFrames(1);
    ASSERT_TRUE(Tap(Find("LeaveButton")));
    // Leaving takes the path of a lost level, PreFailed and then GameOver, which brings the lives
    // from SetUp's 5 down to 4.
    EXPECT_EQ(levels->GetGameStatus(), kit::GameState::PreFailed);
    ASSERT_TRUE(RunUntil([&] { return levels->GetGameStatus() == kit::GameState::GameOver; }, 600));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Lifes"), 4);
    EXPECT_TRUE(Find("MenuFailed")->ActiveSelf());
    EXPECT_FALSE(Find("NoMoves")->ActiveSelf()) << "the moves did not run out";
    // A lost level writes no progress, so the key is still absent and not merely unchanged.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("ReachedLevel"));

    ASSERT_TRUE(Tap(Find("MenuFailed")));
    EXPECT_EQ(levels->GetGameStatus(), kit::GameState::Map);
    // On the map, Back asks to quit the game again.
    engine::Input::QueueKeyDown(engine::KeyCode::Escape);
    RunFrames(1);
    EXPECT_TRUE(quitBox->ActiveSelf());
}

TEST_F(GameSceneTest, EachClearPlaysTheMatchEffectAndACascadesAlsoTheComboBellAtItsStep) {
    // What the application connects the kit's cues to, with the sound manager "Splash" makes.
    app::RegisterScenes();
    Runtime().GetService<engine::AudioMix>().Mixer().AddGroup("Effects");
    engine::Scene scene = MakeScene("Sounds");
    auto* sounds = scene.CreateGameObject("SoundManager")->AddComponent<Vantrel::SoundManager>();
    sounds->comboPitches = {4, 6, 8, 9};
    RunFrames(1);
    struct Case {
        int combo;
        std::size_t effects; // playing afterwards
        int step;            // the sound manager's combo pitch afterwards
    };
    // The counts add up, since no frame runs between the cases and the earlier effects still play.
    // Combo 1 plays the match effect alone: 1. Combo 2 adds the effect and the bell: 3. Combo 4
    // adds two more: 5. The bell's step is the combo less two, so 0 for combo 2 and 2 for combo 4;
    // combo 1 leaves it at 0.
    for (const Case& c : {Case{1, 1, 0}, Case{2, 3, 0}, Case{4, 5, 2}}) {
        SCOPED_TRACE(c.combo);
        kit::Sounds::PlayMatch(c.combo);
        EXPECT_EQ(sounds->EffectCount(), c.effects);
        EXPECT_EQ(sounds->comboPitch, c.step);
    }
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(GameSceneTest, ADragOrTwoTapsOnNeighboursSwapThemOnEveryScreenShape) {
    auto* view = Find("Board")->GetComponent<kit::BoardView>();
    for (const auto& [width, height] :
         {std::pair{1080, 2340}, {2340, 1080}, {1536, 2048}, {2048, 1536}}) {
        // Two portrait and two landscape sizes. The size is set before the level is opened, and
        // each size is played once with a drag and once with taps.
        engine::Screen::SetSize(width, height);
        for (const bool drag : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << width << "x" << height << (drag ? " drag" : " taps"));
            Play(1);
            kit::LevelManager* levels = Levels();
            // Gives the board a frame at the new size before screen points are read from it.
            RunFrames(1);
            const auto [a, b] = AMove(*levels->GetBoard());
            const engine::Vector2 from = view->ScreenPoint(a);
            const engine::Vector2 to = view->ScreenPoint(b);
            // ScreenPoint and CellAt have to undo each other, or the pointer events below would
            // hit the wrong cells.
            EXPECT_EQ(view->CellAt(from), std::optional(a));
            using Kind = engine::PointerEvent::Kind;
            if (drag) {
                // A drag is one gesture: press, move and release are queued together and handled
                // in the same frame.
                engine::Input::QueuePointer(Kind::Down, from);
                engine::Input::QueuePointer(Kind::Move, to);
                engine::Input::QueuePointer(Kind::Up, to);
            } else {
                // The first tap only marks its cell. It gets a frame of its own, so that the mark
                // can be seen before the second tap on the neighbour turns it into a swap.
                engine::Input::QueuePointer(Kind::Down, from);
                engine::Input::QueuePointer(Kind::Up, from);
                RunFrames(1);
                EXPECT_EQ(view->Marked(), std::optional(a));
                engine::Input::QueuePointer(Kind::Down, to);
                engine::Input::QueuePointer(Kind::Up, to);
            }
            RunFrames(1);
            // Either way of swapping costs exactly one move and leaves no cell marked.
            EXPECT_EQ(levels->MovesLeft(), kit::LevelManager::MOVES - 1);
            EXPECT_EQ(view->Marked(), std::nullopt);
            // A win, which spends no life.
            levels->WinLevel();
            ASSERT_TRUE(
                RunUntil([&] { return levels->GetGameStatus() == kit::GameState::Win; }, 600));
            levels->ReturnToMap();
            // The next round starts with a tap on the map's node, so the map gets a frame first.
            RunFrames(1);
        }
    }
}

TEST_F(GameSceneTest, PlayingALevelShowsTheBackgroundOfItsBand) {
    auto* controller = Find("Backgrounds")->GetComponent<BGParallaxController>();
    ASSERT_NE(controller, nullptr);
    ASSERT_GE(controller->Backgrounds.size(), 8u);
    // Checks the order of the list too: index i has to hold "Background i", or a band would show
    // another band's picture.
    for (std::size_t i = 0; i < controller->Backgrounds.size(); ++i) {
        ASSERT_TRUE(controller->Backgrounds[i]);
        EXPECT_EQ(controller->Backgrounds[i]->GetName(), "Background " + std::to_string(i));
    }
    auto* levelManager = Find("LevelManager")->GetComponent<kit::LevelManager>();
    EXPECT_EQ(levelManager->bgParallaxController.Get(), controller);
    // Every level open.
    engine::PlayerPrefs::SetInt("ReachedLevel", kit::LEVEL_COUNT);

    // Level 1 comes last on purpose of the order: going back from "Background 2" to "Background 0"
    // shows that a higher background is switched off again. Comparing the whole list demands that
    // exactly one is shown.
    for (const auto& [level, shown] : {std::pair{"Level15", "Background 1"},
                                       {"Level30", "Background 2"},
                                       {"Level1", "Background 0"}}) {
        SCOPED_TRACE(level);
        // No frame has run since "ReachedLevel" was set, so the node has to go by the key's value
        // at the time of the click. The background, too, changes within the click on "PlayButton".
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
    // Each drift is added to this position and not to the previous one, so the offsets do not pile
    // up.
    const engine::Vector3 rest = camera->LocalPosition;
    for (int level : {1, 15, 29, 43, 58, 72, 86, 100}) {
        // Sets the level up without its node and menu; the status does not have to be Playing for
        // the background to be drawn.
        levelManager->PrepareLevel(level);
        for (const auto& [width, height] : {std::pair{540, 1170}, {1170, 540}}) {
            engine::Screen::SetSize(width, height);
            // The four corners of the drift, where the view reaches furthest past the background's
            // middle on both axes at once.
            for (const auto& [dx, dy] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}) {
                SCOPED_TRACE(testing::Message() << "level " << level << ", " << width << "x"
                                                << height << ", drift " << dx << "," << dy);
                camera->LocalPosition =
                    rest + engine::Vector3{dx * app::LEVEL_DRIFT, dy * app::LEVEL_DRIFT, 0};
                // Drawn without running a frame, so no component can move the camera away from the
                // position just set.
                renderer.Draw();
                // One pixel in from each corner, and the centre. At 540x1170 the last corner is
                // 538,1168.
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
    // Each of the three needs both components: one reports to the menu reference, the other
    // follows whether the map may move.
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
        // The flag on the menu reference is shared by the three overlays. Each is closed before
        // the next opens, or the next would find it already false and prove nothing.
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

    // Wider than high now, so the same button has to open the other panel. The frames let the
    // scene take up the new size before the click.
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
    // The instance is static and so not tied to a scene by itself; this makes sure that it is the
    // one on the map.
    EXPECT_EQ(WarningTextBox::instance->GetGameObject()->GetScene().GetName(), "game");
    WarningTextBox::instance->ShowText(1, 1);
    RunFrames(1);
    engine::GameObject* text = WarningTextBox::instance->text->GetGameObject();
    EXPECT_TRUE(text->ActiveSelf());
    EXPECT_FALSE(text->GetComponent<engine::Text>()->GetText().empty());
    // A little longer than the warning stays up, so that it has switched itself off again.
    RunSeconds(1.1);
    EXPECT_FALSE(text->ActiveSelf());
}

TEST_F(GameSceneTest, TheBarAtTheTopShowsTheKitsGemsAndLivesWithinTheSafeArea) {
    engine::GameObject* bar = Find("CurrencyBar");
    ASSERT_NE(bar, nullptr);
    // Any depth below the safe area's panel will do; what counts is that the bar moves with it.
    EXPECT_TRUE(bar->GetTransform()->IsChildOf(
        *Find("Canvas")->GetComponentInChildren<Pellick::SafeArea>()->GetTransform()));
    // Looks the texts up anew on each call, so the same lambda serves after every change.
    const auto shown = [&] {
        std::vector<std::string> texts;
        for (const char* pill : {"Gems", "Lives"}) {
            texts.push_back(Find(pill)->GetComponentInChildren<engine::Text>()->GetText());
        }
        return texts;
    };
    RunFrames(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Gemas: 0", "Vidas: 5"}));
    auto* currency = Find("CurrencyManager")->GetComponent<kit::CurrencyManager>();
    // From 5 lives, spending 3 leaves 2, and adding 1 below gives 3. A frame runs after each
    // change before the texts are read.
    currency->AddGems(12);
    currency->SpendLives(3);
    RunFrames(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Gemas: 12", "Vidas: 2"}));
    currency->AddLives(1);
    RunFrames(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Gemas: 12", "Vidas: 3"}));
}

TEST_F(GameSceneTest, ATapOnALockedLevelShowsTheKitsWarningOnTheMap) {
    app::RegisterScenes();
    RunFrames(1);
    // Level 2 is locked because SetUp writes no "ReachedLevel". The click itself still succeeds:
    // the node takes the tap and answers with the warning instead of opening "MenuPlay".
    ASSERT_TRUE(Find("Level2")->GetComponent<engine::Button>()->Click());
    engine::GameObject* text = WarningTextBox::instance->text->GetGameObject();
    EXPECT_TRUE(text->ActiveSelf());
    EXPECT_EQ(text->GetComponent<engine::Text>()->GetText(), "Nível bloqueado");
    EXPECT_FALSE(Find("MenuPlay")->ActiveSelf());
    // This warning stays up longer than the one second of the test above, hence the longer wait.
    RunSeconds(2.1);
    EXPECT_FALSE(text->ActiveSelf());
}

} // namespace
