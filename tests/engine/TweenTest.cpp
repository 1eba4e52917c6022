/*
 * Drives tweens frame by frame and checks when they read their start value, write the property and
 * report completion. RunFrames advances 60 frames to the second, so a duration of 0.5 takes 30
 * frames. A tween does nothing when it is made; its first step comes with the next frame. The
 * other tests cover what cuts a tween short or holds it still: a kill, a destroyed target and a
 * time scale of zero.
 */
#include "engine/Tween.hpp"

#include "engine/CanvasGroup.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Time.hpp"
#include "engine/VideoPlayer.hpp"
#include "support/EngineTest.hpp"

namespace {

class TweenTest : public testing_support::EngineTest {
protected:
    TweenTest() {
        object = MakeScene().CreateGameObject("widget");
        group = object->AddComponent<engine::CanvasGroup>();
    }
    engine::GameObject* object = nullptr;
    engine::CanvasGroup* group = nullptr;
};

TEST_F(TweenTest, FadeFollowsOutQuadAndCompletesOnce) {
    int completions = 0;
    engine::FadeTo(*group, 0, 0.5f).OnComplete([&] { ++completions; });
    // Out-quad at half time gives 1 - 0.5 * 0.5 = 0.75, so an alpha going from 1 to 0 stands at
    // 0.25.
    RunFrames(15); // half the time: out-quad has covered three quarters
    EXPECT_NEAR(group->Alpha, 0.25f, 1e-4);
    RunFrames(15);
    EXPECT_FLOAT_EQ(group->Alpha, 0);
    EXPECT_EQ(completions, 1);
    RunFrames(5);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ZeroDurationSetsTheValueOnTheNextTweenStep) {
    group->Alpha = 0;
    engine::FadeTo(*group, 1, 0);
    EXPECT_FLOAT_EQ(group->Alpha, 0);
    RunFrames(1);
    EXPECT_FLOAT_EQ(group->Alpha, 1);
}

TEST_F(TweenTest, StartValueIsReadOnTheFirstUpdate) {
    engine::FadeTo(*group, 0, 1);
    group->Alpha = 0.5f; // changed after creation, before the first update
    RunFrames(60);
    EXPECT_FLOAT_EQ(group->Alpha, 0);
    group->Alpha = 1;
    engine::Tween::To(
        nullptr, [&] { return group->Alpha.Get(); }, [&](float v) { group->Alpha = v; }, 0, 1)
        .SetEase(engine::Ease::Linear);
    // Linear from 0.5 to 0 is at 0.25 after 30 of 60 frames; a start value read at creation would
    // give 0.5 instead.
    group->Alpha = 0.5f;
    RunFrames(30);
    EXPECT_NEAR(group->Alpha, 0.25f, 1e-4);
}

TEST_F(TweenTest, TimeScaleFreezesTweensUnlessIndependent) {
    auto* player = object->AddComponent<engine::VideoPlayer>();
    engine::Time::SetTimeScale(0);
    engine::FadeTo(*group, 0, 0.1f);
    // SetUpdate(true) takes this tween off the scaled clock, so its 6 frames pass while the other
    // stays at its start.
    engine::FadeTo(*player, 0, 0.1f).SetUpdate(true);
    RunFrames(10);
    EXPECT_FLOAT_EQ(group->Alpha, 1);
    EXPECT_FLOAT_EQ(player->TargetCameraAlpha, 0);
}

TEST_F(TweenTest, DestroyedTargetKillsTheTweenQuietly) {
    bool completed = false;
    engine::FadeTo(*group, 0, 0.2f).OnComplete([&] { completed = true; });
    // Two of the fade's 12 frames, so the target goes while the tween is under way.
    RunFrames(2);
    engine::Object::Destroy(object);
    RunFrames(30);
    EXPECT_FALSE(completed);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(TweenTest, KillCompletesOnlyWhenAsked) {
    int completions = 0;
    engine::Tween& plain = engine::FadeTo(*group, 0, 1).OnComplete([&] { ++completions; });
    plain.Kill();
    engine::Tween& finished = engine::FadeTo(*group, 0.5f, 1).OnComplete([&] { ++completions; });
    // Completes at once, without a frame: the end value is written and the callback run before
    // Kill returns.
    finished.Kill(true);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(group->Alpha, 0.5f);
    RunFrames(90);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(group->Alpha, 0.5f);
}

TEST_F(TweenTest, TweenMadeByACompletionStartsNextFrame) {
    std::uint64_t secondStart = 0;
    engine::FadeTo(*group, 0, 0).OnComplete([&] {
        engine::Tween::To(
            nullptr,
            [&] {
                // Reading the start value marks the first step. The outer tween completes in frame
                // 1, so a new tween stepped in the same pass would record 1 here.
                secondStart = engine::Time::FrameCount();
                return 0.0f;
            },
            [](float) {}, 1, 1);
    });
    RunFrames(3);
    EXPECT_EQ(secondStart, 2u);
}

TEST_F(TweenTest, ScaleReachesItsTarget) {
    engine::ScaleTo(*object->GetTransform(), {2, 2, 1}, 0.25f);
    RunFrames(20);
    EXPECT_EQ(object->GetTransform()->LocalScale, (engine::Vector3{2, 2, 1}));
}

} // namespace
