/*
 * Drives the dependency check and the task type it returns one engine frame at a time.
 * Continuations are queued on a task, nothing is expected to have run yet, and RunFrames then
 * delivers them on the test's own thread. The outcome of the check is chosen through the static
 * FirebaseSettings fields, which have to be set before the check is started. A last test, which
 * needs no engine, goes through the log names of the statuses.
 */
#include "platform/firebase/FirebaseApp.hpp"

#include "platform/firebase/DependencyStatus.hpp"
#include "platform/firebase/FirebaseException.hpp"
#include "platform/firebase/FirebaseSettings.hpp"
#include "platform/firebase/TaskCompletionSource.hpp"
#include "support/EngineTest.hpp"

#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

using Firebase::DependencyStatus;
using Firebase::FirebaseApp;
using Firebase::FirebaseSettings;
using Firebase::Task;
using Firebase::TaskCompletionSource;

class FirebaseAppTest : public testing_support::EngineTest {};

TEST_F(FirebaseAppTest, CheckAnswersTheConfiguredStatusOnTheMainThreadNextFrame) {
    const auto mainThread = std::this_thread::get_id();
    for (const auto status : {DependencyStatus::Available, DependencyStatus::UnavailableUpdating}) {
        FirebaseSettings::DependencyCheckAnswer = status;
        std::optional<DependencyStatus> answer;
        std::thread::id answeredOn;
        FirebaseApp::CheckAndFixDependenciesAsync().ContinueWithOnMainThread(
            [&](const Task<DependencyStatus>& task) {
                answer = task.Result();
                answeredOn = std::this_thread::get_id();
            });
        // The continuation writes to locals of this iteration, so it has to run within the
        // iteration; the single frame below sees to that.
        EXPECT_FALSE(answer) << "the check never completes inside the call";
        RunFrames(1);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, status);
        EXPECT_EQ(answeredOn, mainThread);
    }
    EXPECT_EQ(&FirebaseApp::DefaultInstance(), &FirebaseApp::DefaultInstance());
    EXPECT_EQ(FirebaseApp::DefaultInstance().Name(), "[DEFAULT]");
}

TEST_F(FirebaseAppTest, FailedCheckRaisesItsErrorOnReadAndAThrowingContinuationIsLoggedOnce) {
    FirebaseSettings::DependencyCheckFails = true;
    FirebaseSettings::DependencyCheckFailMessage = "Play services \"missing\"";
    auto task = FirebaseApp::CheckAndFixDependenciesAsync();
    std::vector<std::string> seen;
    // Three continuations share one failed task: the first catches the error, the second lets it
    // escape, and the third shows that an escaped error does not stop the ones queued after it.
    task.ContinueWithOnMainThread([&](const Task<DependencyStatus>& done) {
        EXPECT_TRUE(done.IsFaulted());
        seen.push_back("careful");
        try {
            done.Result();
            ADD_FAILURE() << "reading a failed task's result raises its error";
        } catch (const Firebase::FirebaseException& error) {
            EXPECT_STREQ(error.what(), "Play services \"missing\"");
        }
    });
    task.ContinueWithOnMainThread([&](const Task<DependencyStatus>& done) {
        seen.push_back("careless");
        // Result() raises the task's error here and nothing catches it, so the next push is never
        // reached and the error leaves the continuation.
        done.Result();
        seen.push_back("never");
    });
    task.ContinueWithOnMainThread([&](const Task<DependencyStatus>&) { seen.push_back("last"); });

    RunFrames(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"careful", "careless", "last"}));
    // One error line is expected in total, and it has to hold both the word "unobserved" and the
    // original message. The extra frames above would reveal a repeated report.
    ASSERT_EQ(CountErrors(), 1);
    EXPECT_EQ(CountLog("unobserved"), 1);
    EXPECT_EQ(CountLog("Play services \"missing\""), 1);
}

TEST_F(FirebaseAppTest, TaskCompletesOnceAndLateContinuationsRunOnTheNextFrame) {
    TaskCompletionSource<int> source;
    const Task<int> task = source.GetTask();
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_THROW(task.Result(), std::logic_error);

    EXPECT_TRUE(source.TrySetResult(5));
    // The first completion wins: both the second value and the exception are refused, so the task
    // still reads 5 and is not faulted.
    EXPECT_FALSE(source.TrySetResult(6));
    EXPECT_FALSE(source.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
    EXPECT_EQ(task.Result(), 5);
    EXPECT_FALSE(task.IsFaulted());

    std::vector<int> runs;
    task.ContinueWithOnMainThread([&](const Task<int>& done) {
        runs.push_back(done.Result());
        // Queued while the frame's continuations are running, so it must wait for the following
        // frame: runs is {5} after one frame and {5, -1} after two.
        done.ContinueWithOnMainThread([&](const Task<int>&) { runs.push_back(-1); });
    });
    EXPECT_TRUE(runs.empty()) << "a completed task's continuation waits for the next frame";
    RunFrames(1);
    EXPECT_EQ(runs, std::vector<int>{5});
    RunFrames(1);
    EXPECT_EQ(runs, (std::vector<int>{5, -1}));
    EXPECT_EQ(CountErrors(), 0);
}

TEST(DependencyStatusTest, EveryStatusReadsDistinctlyInALogLine) {
    // Two values past the enumeration stand for statuses a newer SDK may answer.
    std::set<std::string> names;
    for (int value = static_cast<int>(DependencyStatus::Available);
         value <= static_cast<int>(DependencyStatus::UnavailableOther) + 2; ++value) {
        // Unknown values need distinct texts as well, so one fixed fallback name would fail at the
        // second value past the end.
        const std::string name = Firebase::ToString(static_cast<DependencyStatus>(value));
        EXPECT_FALSE(name.empty()) << value;
        EXPECT_TRUE(names.insert(name).second) << name << " names two statuses";
    }
}

} // namespace
