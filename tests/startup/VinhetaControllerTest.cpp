/*
 * Plays the intro scene on the simulated clock and follows it from opening to unloading. A test
 * registers the scene, opens it additively with a finish action and runs frames; when a clip ends,
 * the action runs, the picture fades and the scene unloads itself. The variations are an empty
 * action, a landscape screen, and both or neither of the two players being active.
 */
#include "startup/VinhetaController.hpp"

#include "app/scenes/Scenes.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "engine/VideoPlayer.hpp"
#include "framework/core/BaseDataController.hpp"
#include "support/EngineTest.hpp"

namespace {

class VinhetaControllerTest : public testing_support::EngineTest {
protected:
    // The shipped scene, with the two players' active flags set as a test needs.
    void RegisterVinheta(bool horizontalActive, bool verticalActive) {
        // The builder runs later, when the scene is loaded, so the flags are captured by value.
        // They are set right after the shipped builder has made the players.
        engine::SceneManager::RegisterScene("Vinheta", [=](engine::Scene& scene) {
            app::BuildVinheta(scene);
            for (auto* root : scene.GetRootGameObjects()) {
                if (root->GetName() == "VideoPlayerHorizontal") {
                    root->SetActive(horizontalActive);
                } else if (root->GetName() == "VideoPlayerVertical") {
                    root->SetActive(verticalActive);
                }
            }
        });
    }

    // The scene must be registered before this is called. The action may be empty, and the load
    // takes effect only once a frame has run.
    void Open(std::function<void()> onFinish) {
        BaseDataController<VinhetaStruct>::Show(VinhetaStruct{std::move(onFinish)},
                                                VinhetaController::SCENE_NAME,
                                                engine::LoadSceneMode::Additive, false);
    }

    static bool Loaded() { return engine::SceneManager::GetSceneByName("Vinheta").IsLoaded(); }

    // Looks at root objects only and returns null when the scene or the named player is not there.
    static engine::VideoPlayer* Player(const char* name) {
        for (auto* root : engine::SceneManager::GetSceneByName("Vinheta").GetRootGameObjects()) {
            if (root->GetName() == name) {
                return root->GetComponent<engine::VideoPlayer>();
            }
        }
        return nullptr;
    }
};

TEST_F(VinhetaControllerTest, ClipEndRunsTheFinishActionThenFadesAndUnloads) {
    app::RegisterScenes();
    std::vector<double> finishedAt;
    Open([&] { finishedAt.push_back(engine::Time::TimeSinceStart()); });
    RunFrames(1);
    ASSERT_TRUE(Loaded());
    engine::VideoPlayer* portrait = Player("VideoPlayerVertical");
    ASSERT_NE(portrait, nullptr);
    EXPECT_TRUE(portrait->IsPlaying()) << "the clip plays by itself once loaded";
    const double clipLength = portrait->Clip->Length;
    EXPECT_EQ(portrait->GetFrame(), 0) << "the intro shows its pictures";

    ASSERT_TRUE(RunUntil([&] { return !finishedAt.empty(); }));
    // The clip starts on the frame that loads the scene, 1/60 s after the start, and its end is
    // noticed on a frame, hence one frame of tolerance. A 3 s clip is due at about 3.017 s and
    // accepted from 3.0 to 3.033 s.
    EXPECT_NEAR(finishedAt.front(), 1.0 / 60 + clipLength, 1.0 / 60 + 1e-9);
    EXPECT_TRUE(Loaded()) << "the finish action does not wait for the fade";

    // Lands in the middle of the fade, so the alpha must be strictly between 0 and 1. A much
    // longer or shorter fade needs another wait here.
    RunSeconds(0.15);
    EXPECT_EQ(portrait->GetFrame(), static_cast<long>(portrait->Clip->FrameFiles.size()) - 1)
        << "the last picture fades out";
    EXPECT_GT(portrait->TargetCameraAlpha, 0);
    EXPECT_LT(portrait->TargetCameraAlpha, 1);
    ASSERT_TRUE(RunUntil([] { return !Loaded(); }, 60));
    EXPECT_FLOAT_EQ(portrait->TargetCameraAlpha, 0);
    RunFrames(1);
    EXPECT_EQ(engine::SceneManager::SceneCount(), 0);
    EXPECT_EQ(finishedAt.size(), 1u);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(VinhetaControllerTest, EmptyFinishActionStillFadesAndUnloads) {
    app::RegisterScenes();
    // Calling an empty std::function throws, so the controller has to check the action and still
    // go on to the fade.
    Open({});
    RunFrames(1);
    ASSERT_TRUE(Loaded());
    EXPECT_TRUE(RunUntil([] { return !Loaded(); }, 600));
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(VinhetaControllerTest, ALandscapeScreenPlaysTheLandscapeClip) {
    // The size is set before the scene opens, since the screen's shape decides which of the two
    // players is active.
    engine::Screen::SetSize(2340, 1080);
    app::RegisterScenes();
    int finishes = 0;
    Open([&] { ++finishes; });
    RunFrames(1);
    ASSERT_TRUE(Loaded());
    engine::VideoPlayer* landscape = Player("VideoPlayerHorizontal");
    ASSERT_NE(landscape, nullptr);
    EXPECT_TRUE(landscape->IsActiveAndEnabled());
    EXPECT_TRUE(landscape->IsPlaying());
    EXPECT_FALSE(Player("VideoPlayerVertical")->IsActiveAndEnabled());
    EXPECT_TRUE(RunUntil([] { return !Loaded(); }, 600));
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(VinhetaControllerTest, BothPlayersActiveFinishTwiceAndUnloadOnce) {
    RegisterVinheta(true, true);
    int finishes = 0;
    Open([&] { ++finishes; });
    RunFrames(1);
    EXPECT_TRUE(RunUntil([] { return !Loaded(); }, 600));
    // Each player reports its own end, so the action runs once per active player. An action passed
    // to this scene must tolerate a second call if both are on.
    EXPECT_EQ(finishes, 2);
    // A few more frames let an error from the second unload request reach the log before it is
    // counted.
    RunFrames(5);
    EXPECT_EQ(CountErrors(), 0) << "the second unload request finds nothing loaded";
}

TEST_F(VinhetaControllerTest, NeitherPlayerActiveNeverFinishes) {
    RegisterVinheta(false, false);
    int finishes = 0;
    Open([&] { ++finishes; });
    // Ten seconds is far longer than the clip. With no active player nothing signals an end, so
    // the scene stays open until someone else unloads it.
    RunSeconds(10);
    EXPECT_TRUE(Loaded());
    EXPECT_EQ(finishes, 0);
}

} // namespace
