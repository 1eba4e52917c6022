/*
 * Checks how scenes are loaded, unloaded, looked up and kept across loads. The fixture registers
 * three scenes whose builders each make one root object with a Marker. Loads and unloads are only
 * queued by their calls and are carried out by RunFrames, one a frame, so the number of frames run
 * decides what a test can see. Marker counts its own destructions, which shows what a load or
 * unload took away.
 */
#include "engine/Scene.hpp"

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "support/EngineTest.hpp"

namespace {

struct Marker : engine::Component {
    // Shared by all Markers in the process, so the fixture sets it back to zero before each test.
    inline static int destroyed = 0;
    void OnDestroy() override { ++destroyed; }
};

class SceneTest : public testing_support::EngineTest {
protected:
    SceneTest() {
        for (const char* name : {"Menu", "Dialog", "Game"}) {
            // The builder is called when the scene loads, long after this loop, so it holds its
            // own copy of the pointer to the literal.
            engine::SceneManager::RegisterScene(name, [name](engine::Scene& scene) {
                scene.CreateGameObject(std::string(name) + "Root")->AddComponent<Marker>();
            });
        }
        Marker::destroyed = 0;
    }

    static bool Loaded(const char* name) {
        return engine::SceneManager::GetSceneByName(name).IsLoaded();
    }
};

TEST_F(SceneTest, LoadCompletesOnALaterFrameAndIsListedMeanwhile) {
    auto operation = engine::SceneManager::LoadSceneAsync("Menu", engine::LoadSceneMode::Single);
    ASSERT_TRUE(operation);
    // The lower-case name finds the scene registered as "Menu", so the lookup ignores case. The
    // handle stays tied to that scene and sees it become loaded below.
    auto pending = engine::SceneManager::GetSceneByName("menu");
    EXPECT_TRUE(pending.IsValid()) << "a requested scene is in the list at once";
    EXPECT_FALSE(pending.IsLoaded());
    EXPECT_FALSE(operation->IsDone());
    RunFrames(1);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(pending.IsLoaded());
    EXPECT_EQ(engine::SceneManager::GetActiveScene().GetName(), "Menu");
}

TEST_F(SceneTest, QueuedOperationsRunOnePerFrameInOrder) {
    engine::SceneManager::LoadSceneAsync("Menu", engine::LoadSceneMode::Single);
    engine::SceneManager::LoadSceneAsync("Dialog", engine::LoadSceneMode::Additive);
    RunFrames(1);
    EXPECT_TRUE(Loaded("Menu"));
    EXPECT_FALSE(Loaded("Dialog"));
    RunFrames(1);
    EXPECT_TRUE(Loaded("Dialog"));
    EXPECT_EQ(engine::SceneManager::SceneCount(), 2);
}

TEST_F(SceneTest, SingleReplacesEveryLoadedSceneAdditiveAddsOne) {
    engine::SceneManager::LoadSceneAsync("Menu", engine::LoadSceneMode::Single);
    engine::SceneManager::LoadSceneAsync("Dialog", engine::LoadSceneMode::Additive);
    RunFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().GetName(), "Menu")
        << "an additive load does not change the active scene";
    // Replaces both loaded scenes in a single frame. Each had one Marker, hence two destructions,
    // while Game's own Marker lives on.
    engine::SceneManager::LoadSceneAsync("Game", engine::LoadSceneMode::Single);
    RunFrames(1);
    EXPECT_FALSE(Loaded("Menu"));
    EXPECT_FALSE(Loaded("Dialog"));
    EXPECT_TRUE(Loaded("Game"));
    EXPECT_EQ(Marker::destroyed, 2);
    EXPECT_EQ(engine::SceneManager::SceneCount(), 1);
}

TEST_F(SceneTest, PersistentObjectsSurviveSingleLoadsAndAreFound) {
    engine::SceneManager::LoadSceneAsync("Menu", engine::LoadSceneMode::Single);
    RunFrames(1);
    auto* root = engine::SceneManager::GetSceneByName("Menu").GetRootGameObjects().front();
    // This is Menu's only root, so when Menu is replaced there is no Marker left in it to destroy
    // and the count stays 0.
    engine::Object::DontDestroyOnLoad(root);
    engine::SceneManager::LoadSceneAsync("Game", engine::LoadSceneMode::Single);
    RunFrames(1);
    EXPECT_EQ(Marker::destroyed, 0);
    EXPECT_EQ(root->GetScene().GetName(), "DontDestroyOnLoad");
    EXPECT_EQ(engine::SceneManager::SceneCount(), 1) << "the persistent scene is not listed";
    // Two Markers are alive now, and the one in the listed scene is found before the persistent
    // one.
    EXPECT_EQ(engine::FindObjectOfType<Marker>()->GetGameObject()->GetName(), "GameRoot");
}

TEST_F(SceneTest, DontDestroyOnLoadRefusesAChild) {
    auto scene = MakeScene();
    auto* parent = scene.CreateGameObject("parent");
    auto* child = scene.CreateGameObject("child", parent->GetTransform());
    // Only a root can be moved; for a child the call logs an error and leaves it in its scene,
    // which MakeScene names "Test" by default.
    engine::Object::DontDestroyOnLoad(child);
    EXPECT_EQ(child->GetScene().GetName(), "Test");
    EXPECT_EQ(CountErrors(), 1);
}

TEST_F(SceneTest, UnloadRemovesTheSceneAndHidesItFromLookupsAtOnce) {
    engine::SceneManager::LoadSceneAsync("Menu", engine::LoadSceneMode::Single);
    engine::SceneManager::LoadSceneAsync("Dialog", engine::LoadSceneMode::Additive);
    RunFrames(2);
    ASSERT_TRUE(engine::SceneManager::UnloadSceneAsync("Dialog"));
    EXPECT_FALSE(Loaded("Dialog")) << "an unloading scene no longer counts as loaded";
    // The first unload is still waiting for its frame, yet a second request is already refused.
    // That refusal is the one error counted at the end.
    EXPECT_FALSE(engine::SceneManager::UnloadSceneAsync("Dialog"));
    RunFrames(1);
    EXPECT_EQ(Marker::destroyed, 1);
    EXPECT_EQ(engine::SceneManager::SceneCount(), 1);
    EXPECT_EQ(CountErrors(), 1);
}

TEST_F(SceneTest, TheLastSceneCanBeUnloaded) {
    engine::SceneManager::LoadSceneAsync("Menu", engine::LoadSceneMode::Single);
    RunFrames(1);
    // Unloading needs no other scene to take over: the list becomes empty and the active scene
    // becomes an invalid handle.
    engine::SceneManager::UnloadSceneAsync("Menu");
    RunFrames(1);
    EXPECT_EQ(engine::SceneManager::SceneCount(), 0);
    EXPECT_FALSE(engine::SceneManager::GetActiveScene().IsValid());
}

TEST_F(SceneTest, UnknownNamesLogOneLineAndChangeNothing) {
    EXPECT_EQ(engine::SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_EQ(engine::SceneManager::UnloadSceneAsync("Nowhere"), nullptr);
    EXPECT_EQ(engine::SceneManager::SceneCount(), 0);
    EXPECT_EQ(CountErrors(), 2);
    // Both calls fail at once, without a frame being run, and each logs a single line with the
    // name in quotes.
    EXPECT_EQ(CountLog("\"Nowhere\""), 2);
}

TEST_F(SceneTest, TheSameSceneLoadedTwiceAdditivelyGivesTwoInstances) {
    engine::SceneManager::LoadSceneAsync("Dialog", engine::LoadSceneMode::Additive);
    engine::SceneManager::LoadSceneAsync("Dialog", engine::LoadSceneMode::Additive);
    RunFrames(2);
    // An additive load does not reuse a scene of the same name, so a name alone need not identify
    // one instance.
    EXPECT_EQ(engine::SceneManager::SceneCount(), 2);
}

TEST_F(SceneTest, FindObjectOfTypeSkipsInactiveObjects) {
    auto scene = MakeScene();
    auto* hidden = scene.CreateGameObject("hidden");
    hidden->AddComponent<Marker>();
    hidden->SetActive(false);
    EXPECT_EQ(engine::FindObjectOfType<Marker>(), nullptr);
    auto* shown = scene.CreateGameObject("shown")->AddComponent<Marker>();
    // The first object is inactive as a whole and is skipped, whereas here only the component is
    // switched off and its object stays active.
    shown->SetEnabled(false);
    EXPECT_EQ(engine::FindObjectOfType<Marker>(), shown) << "disabled components still count";
}

TEST_F(SceneTest, CompletionRunsAfterTheSceneIsLoadedAndAwake) {
    bool loadedWhenCompleted = false;
    auto operation = engine::SceneManager::LoadSceneAsync("Menu", engine::LoadSceneMode::Additive);
    // Nothing runs before the next frame, so a listener added after the request is still in time.
    // Finding a Marker shows that the builder has finished by then.
    operation->Completed.AddListener([&](engine::AsyncOperation&) {
        loadedWhenCompleted = Loaded("Menu") && engine::FindObjectOfType<Marker>() != nullptr;
    });
    RunFrames(1);
    EXPECT_TRUE(loadedWhenCompleted);
}

} // namespace

namespace {

TEST_F(SceneTest, FindGameObjectSearchesRootsInOrderThenDepthFirst) {
    auto scene = MakeScene();
    // The tree is first > middle > twin, with another twin as the second root. Going down through
    // first reaches the nested twin before the second root; a search by levels would return the
    // root instead.
    auto* first = scene.CreateGameObject("first");
    auto* nested = scene.CreateGameObject(
        "twin", scene.CreateGameObject("middle", first->GetTransform())->GetTransform());
    scene.CreateGameObject("twin")->SetActive(false);
    EXPECT_EQ(scene.FindGameObject("twin"), nested);
    EXPECT_EQ(scene.FindGameObject("middle")->GetTransform()->GetParent(), first->GetTransform());
    EXPECT_EQ(scene.FindGameObject("nobody"), nullptr);
}

} // namespace
