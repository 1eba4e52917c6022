/*
 * Runs coroutines on the components of a small scene and checks on which frame their steps happen
 * and what ends them early. A test starts routines through host, drives the engine with RunFrames,
 * then reads its counters or the frame numbers that Mark has collected. The routine lambdas take
 * their data as parameters, not captures: the closure is gone once the test has moved on, while
 * the coroutine's own frame keeps its parameters across waits.
 */
#include "engine/Routine.hpp"

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Time.hpp"
#include "support/EngineTest.hpp"

#include <stdexcept>

namespace {

struct Host : engine::Component {};

// The members are public because test bodies belong to classes derived from this one, and the
// routines reach them through a RoutineTest reference, which protected access would not allow.
class RoutineTest : public testing_support::EngineTest {
public:
    RoutineTest() { host = MakeScene().CreateGameObject("host")->AddComponent<Host>(); }

    // The frame on which each step of a routine ran.
    std::vector<std::uint64_t> steps;
    Host* host = nullptr;

    void Mark() { steps.push_back(engine::Time::FrameCount()); }
};

TEST_F(RoutineTest, BodyRunsAtOnceUpToItsFirstWait) {
    bool started = false;
    host->StartCoroutine([](bool& flag) -> engine::Routine {
        flag = true;
        co_await engine::NextFrame();
    }(started));
    EXPECT_TRUE(started);
}

TEST_F(RoutineTest, WaitsResumeOnTheFirstFrameAfterTheirTime) {
    // 0.5 s at 60 frames a second: counting from the end of frame 0, it is over on frame 30.
    host->StartCoroutine([](RoutineTest& test) -> engine::Routine {
        co_await engine::WaitForSeconds(0.5);
        test.Mark();
        co_await engine::NextFrame();
        test.Mark();
        co_await engine::WaitForSecondsRealtime(0.5);
        test.Mark();
    }(*this));
    RunFrames(100);
    // One frame after 30 is 31, and 0.5 s of real time from there is another 30 frames, giving 61.
    // The spare frames up to 100 let a late resume show up as a wrong number.
    EXPECT_EQ(steps, (std::vector<std::uint64_t>{30, 31, 61}));
}

TEST_F(RoutineTest, GameTimeWaitsFreezeAtTimeScaleZeroRealTimeWaitsDoNot) {
    engine::Time::SetTimeScale(0);
    bool gameDone = false;
    bool realDone = false;
    host->StartCoroutine([](bool& done) -> engine::Routine {
        co_await engine::WaitForSeconds(0.1);
        done = true;
    }(gameDone));
    host->StartCoroutine([](bool& done) -> engine::Routine {
        co_await engine::WaitForSecondsRealtime(0.1);
        done = true;
    }(realDone));
    RunFrames(600);
    EXPECT_TRUE(realDone);
    EXPECT_FALSE(gameDone);
    engine::Time::SetTimeScale(1);
    // The frozen wait still has its whole 0.1 s to go, which is six frames at 60 a second; the
    // seventh is margin.
    RunFrames(7);
    EXPECT_TRUE(gameDone);
}

TEST_F(RoutineTest, WaitUntilTestsOncePerFrameAndAlwaysCostsAFrame) {
    int tests = 0;
    host->StartCoroutine([](RoutineTest& test, int& count) -> engine::Routine {
        // The condition holds on its very first call, so a test at the moment of the await would
        // already have left tests at 1. Zero after the start and one after three frames show that
        // testing begins on the next frame and ends with success.
        co_await engine::WaitUntil([&count] { return ++count >= 1; });
        test.Mark();
    }(*this, tests));
    EXPECT_EQ(tests, 0);
    RunFrames(3);
    EXPECT_EQ(tests, 1);
    EXPECT_EQ(steps, std::vector<std::uint64_t>{1});
}

TEST_F(RoutineTest, AwaitsAnAsynchronousOperation) {
    engine::SceneManager::RegisterScene("Next", [](engine::Scene&) {});
    host->StartCoroutine([](RoutineTest& test) -> engine::Routine {
        co_await engine::SceneManager::LoadSceneAsync("Next", engine::LoadSceneMode::Additive);
        test.Mark();
    }(*this));
    RunFrames(3);
    // The load finishes on frame 1 and the routine goes on within that same frame, not one later.
    EXPECT_EQ(steps, std::vector<std::uint64_t>{1});
}

TEST_F(RoutineTest, StopAllStopsOnlyThatComponentsRoutines) {
    auto* other = host->GetGameObject()->AddComponent<Host>();
    int ticks = 0;
    int otherTicks = 0;
    auto ticker = [](int& count) -> engine::Routine {
        while (true) {
            ++count;
            co_await engine::NextFrame();
        }
    };
    host->StartCoroutine(ticker(ticks));
    other->StartCoroutine(ticker(otherTicks));
    RunFrames(2);
    host->StopAllCoroutines();
    RunFrames(2);
    // A ticker counts once at the start and once a frame: 1 + 2 = 3 before the stop. The other one
    // keeps going for two more frames and reaches 5.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(otherTicks, 5);
}

TEST_F(RoutineTest, RoutinesStopWithTheirObjectNotWithTheComponentFlag) {
    int ticks = 0;
    host->StartCoroutine([](int& count) -> engine::Routine {
        while (true) {
            co_await engine::NextFrame();
            ++count;
        }
    }(ticks));
    host->SetEnabled(false);
    RunFrames(2);
    EXPECT_EQ(ticks, 2) << "disabling only the component keeps its routines";
    host->GetGameObject()->SetActive(false);
    // Switching the object back on shows that its routines were ended, not paused: a paused one
    // would go on counting past 2.
    host->GetGameObject()->SetActive(true);
    RunFrames(2);
    EXPECT_EQ(ticks, 2) << "deactivating the object stops them for good";
}

TEST_F(RoutineTest, RoutineThatStopsItsOwnComponentEndsSafely) {
    int after = 0;
    host->StartCoroutine([](Host* self, int& count) -> engine::Routine {
        co_await engine::NextFrame();
        self->StopAllCoroutines();
        ++count; // runs: stopping takes effect at the next wait
        co_await engine::NextFrame();
        ++count;
    }(host, after));
    RunFrames(3);
    EXPECT_EQ(after, 1);
}

TEST_F(RoutineTest, InnerRoutineStoppingAllLeavesTheRunningOuterOneToFinishItsStep) {
    int outerSteps = 0;
    host->StartCoroutine([](Host* self, int& steps) -> engine::Routine {
        co_await engine::NextFrame();
        self->StartCoroutine([](Host* owner) -> engine::Routine {
            // This runs inside the StartCoroutine call of the outer routine, so the stop hits a
            // routine that is in the middle of a step. Its first increment still happens, the one
            // after the next wait does not.
            owner->StopAllCoroutines();
            co_return;
        }(self));
        ++steps; // still on its own stack frame: it must not have been destroyed
        co_await engine::NextFrame();
        ++steps;
    }(host, outerSteps));
    RunFrames(3);
    EXPECT_EQ(outerSteps, 1);
}

TEST_F(RoutineTest, RoutinesEndWhenTheirObjectIsDestroyed) {
    int ticks = 0;
    host->StartCoroutine([](int& count) -> engine::Routine {
        while (true) {
            co_await engine::NextFrame();
            ++count;
        }
    }(ticks));
    engine::Object::Destroy(host->GetGameObject());
    RunFrames(3);
    EXPECT_EQ(ticks, 1) << "resumed once in the frame of the destroy, then gone";
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectFailsWithOneLine) {
    host->GetGameObject()->SetActive(false);
    bool ran = false;
    auto handle = host->StartCoroutine([](bool& flag) -> engine::Routine {
        flag = true;
        co_return;
    }(ran));
    // A refused start gives an empty handle, and the body is not entered even up to its first
    // wait.
    EXPECT_FALSE(handle);
    EXPECT_FALSE(ran);
    EXPECT_EQ(CountErrors(), 1);
}

TEST_F(RoutineTest, AFailureEndsOnlyThatRoutine) {
    host->StartCoroutine([]() -> engine::Routine {
        co_await engine::NextFrame();
        throw std::runtime_error("broken step");
    }());
    // The exception must not travel out of RunFrames, and the second frame would reveal a failed
    // routine being resumed or reported again.
    RunFrames(2);
    EXPECT_EQ(CountLog("broken step"), 1);
}

} // namespace
