/*
 * Loads the kit's game scene into the engine and checks its menus, how a level is prepared, the
 * map camera and the orientation events. KitGameTest registers and loads the scene and presses
 * buttons by name; MapCameraTest adds a portrait screen and a camera in the middle of the map.
 * Tests queue pointer or wheel input, which takes effect in the next frame run, or call the
 * components directly, and then read positions, recorded calls and log lines. Listeners have to be
 * in place before the step they observe. Hooks and switches are shared by the whole process, so
 * they have to be put back for the next test.
 */
#include "engine/Button.hpp"
#include "engine/Camera.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/Text.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/GUIEvents.hpp"
#include "platform/kit/GameScene.hpp"
#include "platform/kit/KitMenu.hpp"
#include "platform/kit/LevelBackground.hpp"
#include "platform/kit/LevelManager.hpp"
#include "platform/kit/LocalizedText.hpp"
#include "platform/kit/MapArt.hpp"
#include "platform/kit/MapCamera.hpp"
#include "platform/kit/MenuPlay.hpp"
#include "platform/kit/MenuReference.hpp"
#include "platform/kit/Sounds.hpp"
#include "platform/kit/Warnings.hpp"
#include "support/EngineTest.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Kind = engine::PointerEvent::Kind;
using engine::ScreenOrientation;

engine::GameObject* Find(const engine::Scene& scene, const std::string& name) {
    return scene.FindGameObject(name);
}

// Records what the level manager had done when it asked for a background.
class RecordingBackground : public kit::LevelBackground {
public:
    // One request for a background, with how many searches and preparations had been made by then.
    // {12, 1, 0} means level 12, after one search and before the level was prepared, so a single
    // value proves the order.
    struct Call {
        int level;
        int searchesBefore;
        int preparedBefore;
        friend bool operator==(const Call&, const Call&) = default;
    };

    void ActivateBackGround(int level) override {
        calls.push_back({level, manager->PossibleMatchSearches(), *prepared});
    }

    // Both pointers must be set before a level is prepared, as ActivateBackGround follows them
    // unchecked. The second points at the test's own counter, which is read at the moment of the
    // call.
    kit::LevelManager* manager = nullptr;
    const int* prepared = nullptr;
    std::vector<Call> calls;
};

class KitGameTest : public testing_support::EngineTest {
protected:
    // In the constructor, so that the scene is known by the time a derived fixture loads it in
    // SetUp.
    KitGameTest() { engine::SceneManager::RegisterScene("game", kit::BuildGameScene); }
    // The kit's hooks and switches are process-wide; listeners here capture the test's locals.
    ~KitGameTest() override {
        kit::Sounds::ButtonClicked.RemoveAllListeners();
        kit::LevelManager::LevelPrepared.RemoveAllListeners();
        kit::MapCamera::OrientationChanged.RemoveAllListeners();
        kit::Warnings::Shown.RemoveAllListeners();
    }

    engine::Scene LoadGame() {
        engine::SceneManager::LoadSceneAsync("game");
        // Loading takes frames, so they are run until the scene reports that it is loaded, ten at
        // most. The check is an EXPECT because an ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(
            RunUntil([] { return engine::SceneManager::GetSceneByName("game").IsLoaded(); }, 10));
        return engine::SceneManager::GetSceneByName("game");
    }

    // Presses the button through its component, without a pointer, so the button's place on the
    // screen plays no part. The name must belong to an object that has a Button.
    bool Tap(const engine::Scene& scene, const std::string& button) {
        return Find(scene, button)->GetComponent<engine::Button>()->Click();
    }
};

TEST_F(KitGameTest, PlayRaisesTheButtonSoundThenGameReplacesTheScene) {
    kit::GUIEvents* events =
        MakeScene("main").CreateGameObject("GUIEvents")->AddComponent<kit::GUIEvents>();
    // One entry for each sound, telling whether the scene had been asked for by then. The single
    // false below therefore proves both that there was one sound and that it came first.
    std::vector<bool> gameRequestedAtSound;
    kit::Sounds::ButtonClicked.AddListener([&] {
        gameRequestedAtSound.push_back(engine::SceneManager::GetSceneByName("game").IsValid());
    });

    events->Play();

    EXPECT_EQ(gameRequestedAtSound, std::vector<bool>{false});
    // A scene can be found as soon as it is asked for, before it has loaded; that is what makes
    // the false recorded at the sound mean something.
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
    // Two sounds but one line: the second had a listener, which takes the place of the log.
    EXPECT_EQ(CountLog("kit: button sound"), 1);
}

TEST_F(KitGameTest, LevelButtonOpensTheMenuWhosePlayPreparesThatLevelWhileALifeIsLeft) {
    const engine::Scene game = LoadGame();
    for (int level = 1; level <= kit::LEVEL_COUNT; ++level) {
        ASSERT_NE(Find(game, "Level" + std::to_string(level)), nullptr) << level;
    }
    ASSERT_NE(Find(game, "CurrencyManager")->GetComponent<kit::CurrencyManager>(), nullptr);
    auto* levelManager = Find(game, "LevelManager")->GetComponent<kit::LevelManager>();
    engine::GameObject* menuObject = Find(game, "MenuPlay");
    auto* menu = menuObject->GetComponent<kit::MenuPlay>();
    EXPECT_FALSE(menuObject->ActiveSelf());
    EXPECT_EQ(levelManager->GetGameStatus(), kit::GameState::Map);
    int prepared = 0;
    kit::LevelManager::LevelPrepared.AddListener([&](int level) {
        EXPECT_EQ(level, 12);
        ++prepared;
    });
    auto* background = Find(game, "LevelManager")->AddComponent<RecordingBackground>();
    background->manager = levelManager;
    background->prepared = &prepared;
    levelManager->bgParallaxController = background;

    // A level the player has reached.
    engine::PlayerPrefs::SetInt("ReachedLevel", 12);
    // The reached level was stored after the scene had loaded, and no frame has run since, so the
    // button has to go by the value stored when it is tapped.
    ASSERT_TRUE(Tap(game, "Level12"));
    EXPECT_TRUE(menuObject->ActiveSelf());
    EXPECT_EQ(menu->levelText->GetText(), "12");
    engine::GameObject* warning = Find(game, "Warning");
    EXPECT_FALSE(warning->ActiveSelf());

    // A new player has no lives until the start-up brings the backend's.
    ASSERT_TRUE(Tap(game, "PlayButton"));
    EXPECT_EQ(levelManager->GetGameStatus(), kit::GameState::Map);
    EXPECT_TRUE(menuObject->ActiveSelf());
    EXPECT_TRUE(warning->ActiveSelf());
    EXPECT_EQ(warning->GetComponent<engine::Text>()->GetText(), "Sem vidas suficientes!");
    EXPECT_EQ(prepared, 0);
    // One life is enough, and it counts at once: the next tap follows without a frame in between.
    Find(game, "CurrencyManager")->GetComponent<kit::CurrencyManager>()->AddLives(1);

    ASSERT_TRUE(Tap(game, "PlayButton"));
    EXPECT_EQ(levelManager->currentLevel, 12);
    EXPECT_EQ(levelManager->GetGameStatus(), kit::GameState::PrepareGame);
    EXPECT_FALSE(menuObject->ActiveSelf());
    // The search for matches first, then the background, then the game is prepared.
    EXPECT_EQ(background->calls, (std::vector<RecordingBackground::Call>{{12, 1, 0}}));
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(KitGameTest, ALockedLevelSaysSoInsteadOfOpeningItsMenu) {
    engine::PlayerPrefs::SetInt("ReachedLevel", 3);
    const engine::Scene game = LoadGame();
    std::vector<int> warnings;
    kit::Warnings::Shown.AddListener([&](int line) { warnings.push_back(line); });
    engine::GameObject* menu = Find(game, "MenuPlay");

    ASSERT_TRUE(Tap(game, "Level4"));
    EXPECT_FALSE(menu->ActiveSelf());
    // Listeners get the number of the line, not its text; the text goes to the log, and unlike the
    // button sound it is logged although somebody listens.
    EXPECT_EQ(warnings, std::vector<int>{kit::LocalizedText::LEVEL_LOCKED});
    EXPECT_EQ(CountLog("kit: warning: Nível bloqueado"), 1);

    // The last level reached and one well below it. Neither may add a warning, so the count after
    // the loop is still the one from level 4.
    for (const char* open : {"Level3", "Level1"}) {
        SCOPED_TRACE(open);
        ASSERT_TRUE(Tap(game, open));
        EXPECT_TRUE(menu->ActiveSelf());
        ASSERT_TRUE(Tap(game, "CloseButton"));
    }
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(KitGameTest, OnlyThePreparingStatusShowsABackgroundWithTheCurrentLevel) {
    const engine::Scene game = LoadGame();
    auto* levelManager = Find(game, "LevelManager")->GetComponent<kit::LevelManager>();
    auto* background = Find(game, "LevelManager")->AddComponent<RecordingBackground>();
    int prepared = 0;
    kit::LevelManager::LevelPrepared.AddListener([&](int) { ++prepared; });
    background->manager = levelManager;
    background->prepared = &prepared;
    levelManager->bgParallaxController = background;
    // Set by hand, without the menu, to show that the background is given whatever level is
    // current when the status changes.
    levelManager->currentLevel = 43;

    // Goes through the statuses by number and counts the calls each one adds. Only status 1 may
    // add one, and the record after the loop shows that it came after one search and before the
    // preparation.
    for (int status = 0; status <= 14; ++status) {
        SCOPED_TRACE(status);
        const std::size_t before = background->calls.size();
        levelManager->SetGameStatus(static_cast<kit::GameState>(status));
        EXPECT_EQ(background->calls.size() - before, status == 1 ? 1u : 0u);
    }
    EXPECT_EQ(background->calls, (std::vector<RecordingBackground::Call>{{43, 1, 0}}));
    EXPECT_EQ(prepared, 1);

    // Without a background, a level is still prepared, and the missing wiring is reported.
    levelManager->bgParallaxController = nullptr;
    // The second preparation of this test, so both counters stand at two. The search and the
    // preparation do not depend on the background.
    levelManager->PrepareLevel(7);
    EXPECT_EQ(prepared, 2);
    EXPECT_EQ(levelManager->PossibleMatchSearches(), 2);
    EXPECT_EQ(ErrorLines(),
              std::vector<std::string>{"kit: the level manager has no level background to show"});
}

TEST_F(KitGameTest, KitMenusAreHiddenAndCloseWithTheirFecharButton) {
    const engine::Scene game = LoadGame();
    auto* reference = Find(game, "Canvas")->GetComponent<kit::MenuReference>();
    ASSERT_NE(reference, nullptr);
    EXPECT_TRUE(reference->MenuMovement) << "switched on as the map starts";

    for (const char* name : {"MenuPlay", "PowerUpsPortrait", "PowerUpsLandscape"}) {
        SCOPED_TRACE(name);
        engine::GameObject* object = Find(game, name);
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(object->ActiveSelf());
        auto* menu = object->GetComponent<kit::KitMenu>();
        ASSERT_NE(menu, nullptr);
        // On the menu's panel, over a backdrop that keeps taps from the map.
        engine::Button* close = nullptr;
        // Looks through this menu's own parts, two levels down. The three menus all have a button
        // of this name, so a search of the whole scene could find another menu's.
        for (engine::Transform* part : object->GetTransform()->GetChildren()) {
            for (engine::Transform* child : part->GetChildren()) {
                if (child->GetGameObject()->GetName() == "CloseButton") {
                    close = child->GetGameObject()->GetComponent<engine::Button>();
                }
            }
        }
        ASSERT_NE(close, nullptr);
        auto* label = close->GetGameObject()->GetComponentInChildren<engine::Text>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetText(), "Fechar");

        menu->Open();
        EXPECT_TRUE(object->ActiveSelf());
        // Switched off by hand, so that the true after the click can only come from closing the
        // menu.
        reference->MenuMovement = false;
        ASSERT_TRUE(close->Click());
        EXPECT_FALSE(object->ActiveSelf());
        EXPECT_TRUE(reference->MenuMovement) << "a closed kit menu hands the map back";
    }
}

// The map camera, driven by the pointer on a 1080 x 1920 screen.
class MapCameraTest : public KitGameTest {
protected:
    void SetUp() override {
        // Set before the scene loads, so that it opens in portrait and the pixel sums in the tests
        // hold from the first frame.
        engine::Screen::SetSize(1080, 1920);
        m_game = LoadGame();
        m_camera = Find(m_game, "Main Camera");
        m_reference = Find(m_game, "Canvas")->GetComponent<kit::MenuReference>();
        // From the middle of the map, so that both ways are open.
        m_camera->GetTransform()->LocalPosition.y = 15;
    }

    float CameraY() const { return m_camera->GetTransform()->LocalPosition.y; }

    // Presses at (540, fromY), moves `pixels` up over `frames` frames and lets go on the last.
    void Swipe(float fromY, float pixels, int frames) {
        // The press has a frame to itself, and then the finger covers equal parts of the way:
        // Swipe(800, 96, 4) goes through 824, 848, 872 and 896.
        engine::Input::QueuePointer(Kind::Down, {540, fromY});
        RunFrames(1);
        for (int i = 1; i <= frames; ++i) {
            engine::Input::QueuePointer(Kind::Move, {540, fromY + pixels * i / frames});
            if (i == frames) {
                // The release shares a frame with the last move, so the finger is still moving as
                // it lets go. That is what starts a glide; a release in a later frame would start
                // none.
                engine::Input::QueuePointer(Kind::Up, {540, fromY + pixels});
            }
            RunFrames(1);
        }
    }

    // Runs until the camera has kept still for a frame; false if it still moved after 10 s.
    bool RunUntilStill() {
        float before = CameraY();
        return RunUntil(
            [&] {
                const float now = CameraY();
                // Compared exactly on purpose. A gliding camera changes its height from frame to
                // frame, however little, and only one that has stopped gives the same number
                // twice.
                const bool still = now == before;
                before = now;
                return still;
            },
            600);
    }

    engine::Scene m_game;
    engine::GameObject* m_camera = nullptr;
    kit::MenuReference* m_reference = nullptr;
};

TEST_F(MapCameraTest, TheMapFollowsTheFingerThenGlidesUntilItRunsOut) {
    ASSERT_NE(m_camera->GetComponent<engine::Camera>(), nullptr);
    ASSERT_NE(m_camera->GetComponent<kit::MapCamera>(), nullptr);
    // OrthographicSize is half the height the camera shows. With 10 units over 1920 pixels, 192
    // pixels make one unit, so the first move below takes the camera from 15 to 14.
    const float perPixel = m_camera->GetComponent<engine::Camera>()->OrthographicSize * 2 / 1920;

    // Held still after moving: no glide.
    engine::Input::QueuePointer(Kind::Down, {540, 800});
    RunFrames(1);
    engine::Input::QueuePointer(Kind::Move, {540, 992});
    RunFrames(1);
    EXPECT_FLOAT_EQ(CameraY(), 15 - 192 * perPixel) << "the finger went up, the map with it";
    engine::Input::QueuePointer(Kind::Move, {540, 800});
    RunFrames(1);
    EXPECT_FLOAT_EQ(CameraY(), 15);
    // The finger was already back at 800 in the frame before, so this release comes without
    // movement.
    engine::Input::QueuePointer(Kind::Up, {540, 800});
    RunFrames(5);
    EXPECT_FLOAT_EQ(CameraY(), 15);

    // Let go while moving: the camera goes on the same way, slower and slower, then stops.
    Swipe(800, 96, 4);
    const float released = CameraY();
    EXPECT_FLOAT_EQ(released, 15 - 96 * perPixel);
    RunFrames(1);
    // The glide goes down the map, so both steps are taken as earlier height minus later height.
    // The second one, below, has to be the smaller.
    const float firstStep = released - CameraY();
    EXPECT_GT(firstStep, 0);
    RunFrames(1);
    EXPECT_LT(released - firstStep - CameraY(), firstStep);
    ASSERT_TRUE(RunUntilStill());
    EXPECT_LT(CameraY(), released - firstStep);
    // Above 1, the lower end of the map: the glide ran out by itself and was not stopped by the
    // edge.
    EXPECT_GT(CameraY(), 1);
}

TEST_F(MapCameraTest, ALevelNodeTappedOnTheScreenOpensItsMenuButNotADragOrAHeldMap) {
    engine::PlayerPrefs::SetInt("ReachedLevel", 15);
    RunFrames(1);
    engine::GameObject* menu = Find(m_game, "MenuPlay");
    // The camera at level 15 shows 10 units over 1920 pixels: level 15's node at the middle row,
    // LevelX(15) units right of the centre.
    const engine::Vector2 node{540 + kit::LevelX(15) * 192, 960};
    const auto tap = [&] {
        // Press and release in one frame at one place, so there is no movement that could make
        // this a drag.
        engine::Input::QueuePointer(Kind::Down, node);
        engine::Input::QueuePointer(Kind::Up, node);
        RunFrames(1);
    };
    tap();
    ASSERT_TRUE(menu->ActiveSelf());
    EXPECT_EQ(menu->GetComponent<kit::MenuPlay>()->levelText->GetText(), "15");

    menu->GetComponent<kit::MenuPlay>()->Close();
    RunFrames(2);
    ASSERT_FALSE(menu->ActiveSelf());
    Swipe(node.y, 300, 10);
    EXPECT_FALSE(menu->ActiveSelf()) << "a drag begun on a node moves the map";
    EXPECT_LT(CameraY(), 15);

    // The glide has to end before the camera is put back, or it would carry the node away from
    // under the tap.
    RunUntilStill();
    m_camera->GetTransform()->LocalPosition.y = 15;
    m_reference->MenuMovement = false;
    tap();
    EXPECT_FALSE(menu->ActiveSelf()) << "something holds the map";
}

TEST_F(MapCameraTest, TheCameraStaysWithinTheMap) {
    // 1800 pixels are 9.375 units, which brings the camera from 15 to 5.625; the glide has to do
    // the rest and then stop at 1.
    Swipe(100, 1800, 2);
    RunUntilStill();
    EXPECT_FLOAT_EQ(CameraY(), 1);
    // The finger comes down, so the camera goes up. Several swipes are needed because one covers
    // 9.375 units at most before its glide.
    Swipe(1900, -1800, 1);
    Swipe(1900, -1800, 1);
    Swipe(1900, -1800, 1);
    RunUntilStill();
    EXPECT_FLOAT_EQ(CameraY(), kit::LEVEL_COUNT);
}

TEST_F(MapCameraTest, TheDragSwitchStopsDragsAndGlides) {
    kit::MapCamera::DragBlocked = true;
    Swipe(800, 96, 4);
    RunFrames(5);
    EXPECT_FLOAT_EQ(CameraY(), 15);

    kit::MapCamera::DragBlocked = false;
    Swipe(800, 96, 4);
    const float released = CameraY();
    // Switched on while the glide is under way: Swipe ends in the frame of the release, and the
    // camera would still move in the next ones.
    kit::MapCamera::DragBlocked = true;
    RunFrames(5);
    EXPECT_FLOAT_EQ(CameraY(), released) << "the glide stops at once";
    kit::MapCamera::DragBlocked = false;
    RunFrames(5);
    EXPECT_FLOAT_EQ(CameraY(), released) << "and does not come back";
}

TEST_F(MapCameraTest, WithoutTheMovementFlagNoDragStartsButAGlideRunsOut) {
    m_reference->MenuMovement = false;
    Swipe(800, 96, 4);
    RunFrames(5);
    EXPECT_FLOAT_EQ(CameraY(), 15);

    m_reference->MenuMovement = true;
    Swipe(800, 96, 4);
    // The flag goes off only after the release, with the glide already begun; unlike the switch,
    // it lets the glide run on.
    const float released = CameraY();
    m_reference->MenuMovement = false;
    RunFrames(1);
    EXPECT_LT(CameraY(), released);
    // A press now starts no drag, so it does not catch the map either.
    engine::Input::QueuePointer(Kind::Down, {540, 800});
    RunFrames(1);
    engine::Input::QueuePointer(Kind::Move, {540, 200});
    // Read after the move is queued but before the frame that handles it. A drag of 600 pixels
    // down would lift the camera by 3.125 units; instead it has to sink a little further with the
    // glide.
    const float beforeMove = CameraY();
    RunFrames(1);
    EXPECT_LT(CameraY(), beforeMove);
    EXPECT_GT(CameraY(), beforeMove - 1) << "600 pixels would be more than three units";
    ASSERT_TRUE(RunUntilStill());

    // The flag going off mid-drag lets go of the map, without a glide.
    m_reference->MenuMovement = true;
    // The pointer is still down from the press that started no drag. It has to be let go before a
    // new press can begin one.
    engine::Input::QueuePointer(Kind::Up, {540, 200});
    RunFrames(1);
    const float start = CameraY();
    engine::Input::QueuePointer(Kind::Down, {540, 800});
    RunFrames(1);
    engine::Input::QueuePointer(Kind::Move, {540, 896});
    RunFrames(1);
    // The first 96 pixels, half a unit, were dragged with the flag on. The next 96 arrive with it
    // off and must not count, so the camera ends 0.5 below its start.
    m_reference->MenuMovement = false;
    engine::Input::QueuePointer(Kind::Move, {540, 992});
    engine::Input::QueuePointer(Kind::Up, {540, 992});
    RunFrames(5);
    EXPECT_FLOAT_EQ(CameraY(), start - 0.5f);
}

TEST_F(MapCameraTest, PointersAndScrollsThatAreNotFiniteLeaveTheCameraOnTheMap) {
    // A wheel turned as far as a float goes, then a drag from one end of the floats to the
    // other: on a screen with no height (a minimised window) they move nothing; on this one the
    // map goes as far as its last level and back to its first.
    const auto farScrollAndDrag = [&] {
        // Close to the largest float, so multiplying it by the pixels of a notch overflows to
        // infinity. The drag below does the same by subtraction: from -3e38 to 3e38 is 6e38, more
        // than a float holds.
        engine::Input::QueueScroll({0, 3e38f});
        RunFrames(1);
        // Read before the drag, which moves the camera again, so that the wheel and the drag can
        // be checked separately.
        const float scrolled = CameraY();
        engine::Input::QueuePointer(Kind::Down, {540, -3e38f});
        RunFrames(1);
        engine::Input::QueuePointer(Kind::Move, {540, 3e38f});
        engine::Input::QueuePointer(Kind::Up, {540, 3e38f});
        RunFrames(1);
        RunUntilStill();
        return scrolled;
    };
    // With no height there is no number of units for a pixel, and the camera has to stay at 15
    // throughout.
    engine::Screen::SetSize(1080, 0);
    EXPECT_FLOAT_EQ(farScrollAndDrag(), 15);
    EXPECT_FLOAT_EQ(CameraY(), 15);
    engine::Screen::SetSize(1080, 1920);
    EXPECT_FLOAT_EQ(farScrollAndDrag(), kit::LEVEL_COUNT);
    EXPECT_FLOAT_EQ(CameraY(), 1);

    engine::Input::QueuePointer(Kind::Down, {540, 800});
    RunFrames(1);
    // One coordinate that is not finite is enough to have the pointer ignored, even when the other
    // is a plain number.
    for (const engine::Vector2 pointer : {engine::Vector2{540, NAN}, engine::Vector2{INFINITY, 0},
                                          engine::Vector2{540, -INFINITY}}) {
        engine::Input::QueuePointer(Kind::Move, pointer);
        RunFrames(1);
    }
    engine::Input::QueuePointer(Kind::Up, {NAN, NAN});
    engine::Input::QueueScroll({0, NAN});
    RunFrames(2);
    EXPECT_FLOAT_EQ(CameraY(), 1);
    EXPECT_FALSE(engine::Input::GetMouseButton(0)) << "the release still lets go";
    // Three moves, one release and one turn of the wheel. The release loses its position but not
    // its effect on the button.
    EXPECT_EQ(CountLog("is not finite; ignored"), 5);

    // Finger down by 192 pixels, so the drag alone takes the camera from 1 to 2, and the glide has
    // to take it beyond that.
    Swipe(800, -192, 2);
    RunUntilStill();
    EXPECT_GT(CameraY(), 2) << "the map still scrolls";
    EXPECT_TRUE(std::isfinite(CameraY()));
}

TEST_F(MapCameraTest, TheWheelScrollsTheMapUnlessSomethingHoldsIt) {
    // The pixels of one notch times the units of one pixel, so the expected heights follow the
    // kit's constant if it changes.
    const float perNotch = kit::MapCamera::SCROLL_PIXELS_PER_NOTCH *
                           m_camera->GetComponent<engine::Camera>()->OrthographicSize * 2 / 1920;
    // Away from the player shows the map further up; the turns of a frame add up; no glide.
    engine::Input::QueueScroll({0, 1});
    engine::Input::QueueScroll({0, 1});
    RunFrames(1);
    EXPECT_FLOAT_EQ(CameraY(), 15 + 2 * perNotch);
    RunFrames(5);
    EXPECT_FLOAT_EQ(CameraY(), 15 + 2 * perNotch);
    engine::Input::QueueScroll({0, -2});
    RunFrames(1);
    EXPECT_FLOAT_EQ(CameraY(), 15);
    // Within the map.
    engine::Input::QueueScroll({0, -1000});
    // A thousand notches down would go far below the map; the camera has to stop at its first
    // level.
    RunFrames(1);
    EXPECT_FLOAT_EQ(CameraY(), 1);

    // Held still by the switch or by the movement flag.
    m_camera->GetTransform()->LocalPosition.y = 15;
    // The switch and the flag are tried one at a time, each with the other letting the map move.
    // One check at the end serves both, as a notch let through by either would leave the camera
    // above 15.
    kit::MapCamera::DragBlocked = true;
    engine::Input::QueueScroll({0, 1});
    RunFrames(1);
    kit::MapCamera::DragBlocked = false;
    m_reference->MenuMovement = false;
    engine::Input::QueueScroll({0, 1});
    RunFrames(1);
    EXPECT_FLOAT_EQ(CameraY(), 15);

    // A turn of the wheel stops a glide where it is.
    m_reference->MenuMovement = true;
    Swipe(800, 96, 4);
    // Queued straight after the release, so it meets the glide in its first frame. What counts is
    // that the height read after that frame no longer changes.
    engine::Input::QueueScroll({0, 1});
    RunFrames(1);
    const float scrolled = CameraY();
    RunFrames(5);
    EXPECT_FLOAT_EQ(CameraY(), scrolled);
}

TEST_F(KitGameTest, OrientationIsRaisedOnATurnAndOnEnteringTheMapOrALevel) {
    engine::Screen::SetSize(1080, 1920);
    std::vector<ScreenOrientation> raised;
    // Added before the scene loads, which is why this test loads the game itself: the first event
    // comes while the map opens, and MapCameraTest would have loaded it already in SetUp.
    kit::MapCamera::OrientationChanged.AddListener(
        [&](ScreenOrientation orientation) { raised.push_back(orientation); });
    const engine::Scene game = LoadGame();
    EXPECT_EQ(raised, std::vector<ScreenOrientation>{ScreenOrientation::Portrait})
        << "the game opens on the map";
    raised.clear();

    RunFrames(3);
    engine::Screen::SetSize(1920, 1080);
    RunFrames(3);
    // A square screen counts as portrait, so this is a second turn. The frames with an unchanged
    // size raise nothing, which leaves two events for the nine frames.
    engine::Screen::SetSize(1080, 1080);
    RunFrames(3);
    EXPECT_EQ(raised, (std::vector<ScreenOrientation>{ScreenOrientation::LandscapeLeft,
                                                      ScreenOrientation::Portrait}));
    raised.clear();

    engine::Screen::SetSize(1920, 1080);
    RunFrames(1);
    auto* levelManager = Find(game, "LevelManager")->GetComponent<kit::LevelManager>();
    // These four calls add only two events to the one from the turn: playing and winning are part
    // of the same level and raise none of their own. The screen stays wide, so all three say
    // landscape.
    levelManager->PrepareLevel(3);
    levelManager->SetGameStatus(kit::GameState::Playing);
    levelManager->SetGameStatus(kit::GameState::Win);
    levelManager->SetGameStatus(kit::GameState::Map);
    EXPECT_EQ(raised, (std::vector<ScreenOrientation>{ScreenOrientation::LandscapeLeft,
                                                      ScreenOrientation::LandscapeLeft,
                                                      ScreenOrientation::LandscapeLeft}))
        << "the turn, then entering the level and the map";
}

} // namespace
