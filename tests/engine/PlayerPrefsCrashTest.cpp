/*
 * Kills a child process with SIGKILL while it saves to a PlayerPrefs file, then opens that file
 * and checks that no reported save was lost. The child prints a counter to its standard output,
 * which RunChildAndKill reads through a pipe and returns as the last complete line. The test
 * repeats this on the same file for up to 40 rounds, carrying the counter forward, so damage left
 * by an early kill can also show later. The parent opens the store only after the child has been
 * reaped, and closes it before the next child starts.
 */
#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"
#include "support/EngineTest.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::PlayerPrefs;

// What the child stores under "k" + (i % 100) when it saves counter i.
std::string ChildValue(int i) {
    // The padding varies the length from 0 to 49 characters: counter 103 gives "v103:###", stored
    // under k3.
    return fmt::format("v{}:{}", i, std::string(i % 50, '#'));
}

struct Round {
    // Stays 0 when the child was killed before it finished a line.
    int lastReported = 0;
    int status = 0;
};

// Starts the child on the file, kills it after the delay and returns what it had reported.
Round RunChildAndKill(const fs::path& file, std::chrono::milliseconds delay) {
    Round round;
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child. The copy made on its standard output
    // lacks the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
        return round;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string childPath = PREFS_CRASH_CHILD;
    std::string filePath = file.string();
    char* argv[] = {childPath.data(), filePath.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, childPath.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end still open, the read loop below would never reach end of file.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        ADD_FAILURE() << "cannot start " << childPath;
        return round;
    }

    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);

    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    // Reaping yields the status the caller checks, and proves that the child is gone before the
    // file is opened.
    waitpid(pid, &round.status, 0);

    // Each line is one small write, so the pipe never holds half a line.
    const size_t end = output.rfind('\n');
    if (end != std::string::npos && end > 0) {
        // For "7\n8\n" end is 3 and previous is 1, so start is 2 and the text is "8".
        const size_t previous = output.rfind('\n', end - 1);
        const size_t start = previous == std::string::npos ? 0 : previous + 1;
        round.lastReported = std::stoi(output.substr(start, end - start));
    }
    return round;
}

class PlayerPrefsCrashTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        PlayerPrefs::Close();
        EngineTest::TearDown();
    }
};

TEST_F(PlayerPrefsCrashTest, EverySaveThatReturnedSurvivesSigkill) {
    const fs::path file = DataDir() / "prefs.sqlite";
    const unsigned seed = std::random_device{}();
    // The trace prints the seed, so the delays of a failed run can be produced again.
    SCOPED_TRACE(fmt::format("seed {}", seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(5, 50);

    int saved = 0;
    for (int r = 0; r < 40 && !HasFailure(); ++r) {
        SCOPED_TRACE(fmt::format("round {}", r));
        const Round round = RunChildAndKill(file, std::chrono::milliseconds(delayMs(random)));
        // A child that ended before the kill would leave nothing to test in this round.
        ASSERT_TRUE(WIFSIGNALED(round.status) && WTERMSIG(round.status) == SIGKILL)
            << "the child stopped by itself with status " << round.status;

        ASSERT_TRUE(PlayerPrefs::Open(file));
        ASSERT_TRUE(ErrorLines().empty()) << ErrorLines().front();
        const int counter = PlayerPrefs::GetInt("counter");
        // The counter may be ahead of the report, since the kill can fall between a finished save
        // and its line of output.
        EXPECT_GE(counter, round.lastReported);
        EXPECT_GE(counter, saved);
        saved = counter;
        // One Save holds counter and its k key together, so the store must match the counter.
        for (int m = 0; m < 100; ++m) {
            const std::string key = fmt::format("k{}", m);
            // Finds the largest i up to counter with i % 100 == m. Counter 205 and m 7 give 205 -
            // 98 = 107. Counter 5 and m 7 give -93, so k7 was not written yet. Adding 100 before
            // the second % keeps the remainder from going negative.
            const int latest = counter - ((counter - m) % 100 + 100) % 100;
            if (latest >= 1) {
                EXPECT_EQ(PlayerPrefs::GetString(key), ChildValue(latest)) << key;
            } else {
                EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
            }
        }
        PlayerPrefs::Close();
    }
    EXPECT_GT(saved, 0) << "no Save finished in any round, so nothing was tested";
}

} // namespace
