// What the kit's level map shows: which camera shows the world in which game status, and the
// level nodes' looks and stars as the store holds the player's progress.
#include "engine/Camera.hpp"
#include "engine/GameObject.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Scene.hpp"
#include "platform/kit/GameScene.hpp"
#include "platform/kit/LevelManager.hpp"
#include "platform/kit/LevelNode.hpp"
#include "support/EngineTest.hpp"

#include <cmath>
#include <string>

namespace {

using Look = kit::LevelNode::Look;
using kit::GameState;

// Each test gets a fresh fixture, so m_game is empty until the test calls LoadGame.
class KitMapTest : public testing_support::EngineTest {
protected:
    // Registered before any load, because LoadGame asks for the scene by this name.
    KitMapTest() { engine::SceneManager::RegisterScene("game", kit::BuildGameScene); }

    // Loading is asynchronous, so frames are run until the scene reports that it is loaded, and
    // only then is its handle taken. Tests that need particular progress in the store write it
    // before calling this.
    void LoadGame() {
        engine::SceneManager::LoadSceneAsync("game");
        ASSERT_TRUE(
            RunUntil([] { return engine::SceneManager::GetSceneByName("game").IsLoaded(); }, 10));
        m_game = engine::SceneManager::GetSceneByName("game");
        // One more frame lets the scene's objects do their first-frame work before a test looks at
        // them.
        RunFrames(1);
    }

    // Builds the object's name from the level, so 3 finds "Level3". Neither lookup is checked for
    // null: pass a level from 1 to LEVEL_COUNT, after LoadGame.
    kit::LevelNode* Node(int level) const {
        return m_game.FindGameObject("Level" + std::to_string(level))
            ->GetComponent<kit::LevelNode>();
    }
    const engine::Camera* CameraOf(const char* object) const {
        return m_game.FindGameObject(object)->GetComponent<engine::Camera>();
    }

    engine::Scene m_game;
};

TEST_F(KitMapTest, TheMapCameraShowsOnTheMapAndTheLevelCameraInEveryOtherStatus) {
    LoadGame();
    auto* manager = m_game.FindGameObject("LevelManager")->GetComponent<kit::LevelManager>();
    const engine::Camera* map = CameraOf("Main Camera");
    const engine::Camera* level = CameraOf("LevelCamera");
    EXPECT_EQ(engine::Camera::Showing(), map);

    // Preparing a level has to switch the camera by itself, before any explicit status change.
    manager->PrepareLevel(3);
    EXPECT_EQ(engine::Camera::Showing(), level);
    for (GameState state : {GameState::Playing, GameState::Pause, GameState::Win}) {
        manager->SetGameStatus(state);
        EXPECT_EQ(engine::Camera::Showing(), level) << kit::GameStateName(state);
    }
    manager->SetGameStatus(GameState::Map);
    EXPECT_EQ(engine::Camera::Showing(), map);

    // Neither view reaches the other's world, even on a wide screen (ten units high).
    const float between = level->GetTransform()->Position().x - map->GetTransform()->Position().x;
    // A view ten units high reaches 5 * 21 / 9, about 11.7 units, to each side on a 21:9 screen.
    // Two such halves make about 23.3, so cameras further apart than that have views that do not
    // overlap.
    EXPECT_GT(between, 2 * 5 * 21.0f / 9);
}

// A level prepared from the load event must survive the first frame, when the scene's objects
// start up and could otherwise put the map back.
TEST_F(KitMapTest, ALevelPreparedAsSoonAsTheSceneLoadedIsNotUndoneByItsFirstFrame) {
    kit::LevelManager* manager = nullptr;
    // Before the scene's objects have had their first frame.
    const auto id = engine::SceneManager::SceneLoaded().AddListener(
        [&](engine::Scene scene, engine::LoadSceneMode) {
            manager = scene.FindGameObject("LevelManager")->GetComponent<kit::LevelManager>();
            manager->PrepareLevel(20);
        });
    // The listener runs during this load; the frame LoadGame adds at its end is the one that must
    // not undo the preparation.
    LoadGame();
    // The listener holds a reference to the local manager, so it must not stay registered after
    // this test ends.
    engine::SceneManager::SceneLoaded().RemoveListener(id);
    ASSERT_NE(manager, nullptr);
    // Prepared, then played.
    EXPECT_EQ(manager->GetGameStatus(), GameState::Playing);
    EXPECT_EQ(manager->currentLevel, 20);
    EXPECT_EQ(engine::Camera::Showing(), CameraOf("LevelCamera"));
}

TEST_F(KitMapTest, NodesKeepTheirLevelsHeightOnAWindingPath) {
    LoadGame();
    // Set once a node stands off the centre line; a straight column of nodes at x = 0 would meet
    // the other checks and still fail this one.
    bool winds = false;
    for (int level = 1; level <= kit::LEVEL_COUNT; ++level) {
        const engine::Vector3 at = Node(level)->GetTransform()->Position();
        // The height equals the level number, so level 7 stands at y = 7, whatever its sideways
        // offset.
        EXPECT_FLOAT_EQ(at.y, static_cast<float>(level));
        EXPECT_LT(std::abs(at.x), 2.3f - 0.4f) << "inside a portrait phone's view";
        winds = winds || at.x != 0;
    }
    EXPECT_TRUE(winds);
}

// Nothing is written to the store before the load, so this is what missing keys give.
TEST_F(KitMapTest, ANewPlayerHasTheFirstLevelCurrentAndTheRestLocked) {
    LoadGame();
    EXPECT_EQ(Node(1)->GetLook(), Look::Current);
    EXPECT_TRUE(Node(1)->halo->Enabled());
    EXPECT_EQ(Node(2)->GetLook(), Look::Locked);
    EXPECT_FALSE(Node(2)->halo->Enabled());
    EXPECT_FALSE(Node(2)->stars[0]->Enabled()) << "a locked level shows no stars";
    EXPECT_TRUE(Node(2)->padlock->ActiveSelf());
    EXPECT_FALSE(Node(1)->padlock->ActiveSelf());
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(KitMapTest, LooksAndStarsFollowTheStoreAndAreReadAgainOnReturningToTheMap) {
    // With 4 reached and 6 open, levels 1 to 3 are played, 4 is current, 6 is open though not yet
    // reached, and 7 is the first locked one.
    engine::PlayerPrefs::SetInt("ReachedLevel", 4);
    engine::PlayerPrefs::SetInt("OpenLevel", 6);
    engine::PlayerPrefs::SetInt("Level.001.StarsCount", 3);
    engine::PlayerPrefs::SetInt("Level.002.StarsCount", 1);
    // Counts outside 0 to 3 are put in on purpose: the 7 must show as three stars and the -1 below
    // as none.
    engine::PlayerPrefs::SetInt("Level.003.StarsCount", 7);
    engine::PlayerPrefs::SetInt("Level.004.StarsCount", -1);
    LoadGame();
    struct Case {
        int level;
        Look look;
        int stars;
    };
    for (const Case& c :
         {Case{1, Look::Played, 3}, Case{2, Look::Played, 1}, Case{3, Look::Played, 3},
          Case{4, Look::Current, 0}, Case{6, Look::Open, 0}, Case{7, Look::Locked, 0}}) {
        SCOPED_TRACE(c.level);
        const kit::LevelNode* node = Node(c.level);
        EXPECT_EQ(node->GetLook(), c.look);
        EXPECT_EQ(node->FilledStars(), c.stars);
        EXPECT_EQ(node->padlock->ActiveSelf(), c.look == Look::Locked);
    }
    // A filled star differs from an empty one.
    EXPECT_NE(Node(2)->stars[0]->Color, Node(2)->stars[1]->Color);
    // Level 2 holds one star, so index 0 is filled while 1 and 2 share the empty colour.
    EXPECT_EQ(Node(2)->stars[1]->Color, Node(2)->stars[2]->Color);

    auto* manager = m_game.FindGameObject("LevelManager")->GetComponent<kit::LevelManager>();
    manager->PrepareLevel(4);
    // The store changes while the level is on. The nodes must keep their old looks through the win
    // and take the new ones only when the status goes back to Map.
    engine::PlayerPrefs::SetInt("Level.004.StarsCount", 2);
    engine::PlayerPrefs::SetInt("ReachedLevel", 5);
    engine::PlayerPrefs::SetInt("OpenLevel", 7);
    manager->SetGameStatus(GameState::Win);
    EXPECT_EQ(Node(4)->GetLook(), Look::Current) << "read only on the map";
    manager->SetGameStatus(GameState::Map);
    EXPECT_EQ(Node(4)->GetLook(), Look::Played);
    EXPECT_EQ(Node(4)->FilledStars(), 2);
    EXPECT_EQ(Node(5)->GetLook(), Look::Current);
    EXPECT_FALSE(Node(7)->padlock->ActiveSelf()) << "a level opened since is unlocked";
}

} // namespace
