// A run of the `shell` program stopped by SIGTERM or SIGINT ends as a quit does: the scenes
// dumped, the WAV holding the whole run, a last line that says why, and the shells' exit code.
#include "engine/AudioClip.hpp"
#include "support/TempDir.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine, short enough that a run ignoring its signal fails the test.
constexpr auto PATIENCE = 60s;

std::string ReadAll(const std::filesystem::path& file) {
    return std::string(std::istreambuf_iterator<char>(std::ifstream(file).rdbuf()), {});
}

// The program running in its own process: standard input a pipe held open (so a prompt waits on
// it), both output streams into one log file.
class RunningShell {
public:
    RunningShell(std::vector<std::string> args, std::filesystem::path log) : m_log(std::move(log)) {
        int input[2];
        if (::pipe(input) != 0) {
            throw std::runtime_error("cannot make a pipe");
        }
        m_input = input[1];
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
    }
    ~RunningShell() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_input);
    }
    RunningShell(const RunningShell&) = delete;
    RunningShell& operator=(const RunningShell&) = delete;

    // True once the log holds `text`; false when the program ends or the patience runs out first.
    bool WaitForLog(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        while (std::chrono::steady_clock::now() < deadline) {
            if (ReadAll(m_log).find(text) != std::string::npos) {
                return true;
            }
            if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    void Send(int signal) { ::kill(m_pid, signal); }

    // The exit code; -1 when the program was ended by a signal or did not end in time.
    int Wait() {
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                m_pid = -1;
            } else {
                std::this_thread::sleep_for(10ms);
            }
        }
        return m_pid < 0 && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    }

private:
    std::filesystem::path m_log;
    pid_t m_pid = -1;
    int m_input = -1;
    int m_status = 0;
};

// The seconds of sound in the WAV file, as libsndfile reads it to its end; -1 when unreadable.
double WavSeconds(const std::filesystem::path& file) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound) {
        return -1;
    }
    std::vector<float> frames(static_cast<std::size_t>(info.frames) * 2);
    const sf_count_t read = sf_readf_float(sound, frames.data(), info.frames);
    sf_close(sound);
    return read == info.frames ? static_cast<double>(read) / info.samplerate : -1;
}

// The last line of the log, and the clock's seconds it gives.
struct LastLine {
    std::string text;
    double seconds = -1;
};

LastLine LastLineOf(const std::string& log) {
    std::istringstream lines(log);
    LastLine last;
    for (std::string line; std::getline(lines, line);) {
        const auto close = line.find("] ");
        if (line.starts_with("[") && close != std::string::npos) {
            last = {line.substr(close + 2), std::stod(line.substr(1, close - 1))};
        }
    }
    return last;
}

struct StopCase {
    const char* name;
    int signal;
    std::vector<std::string> options;
    std::string runningLine; // the log line that says the run is where the signal should find it
    int exitCode;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const StopCase& stop, std::ostream* out) {
    *out << stop.name;
}

class ShellSignalTest : public ::testing::TestWithParam<StopCase> {
protected:
    testing_support::TempDir m_dir{"shell-signal"};
    const std::filesystem::path m_root = m_dir.Path();
};

TEST_P(ShellSignalTest, EndsTheRunAsAQuitDoes) {
    const StopCase& stop = GetParam();
    const auto dump = m_root / "end.json";
    const auto wav = m_root / "run.wav";
    const auto log = m_root / "run.log";
    std::vector<std::string> args = {SHELL_PROGRAM,    "--data-dir",  (m_root / "data").string(),
                                     "--offline",      "--seed",      "1",
                                     "--dump-at-exit", dump.string(), "--audio-out",
                                     wav.string()};
    args.insert(args.end(), stop.options.begin(), stop.options.end());
    int code = -1;
    {
        RunningShell shell(args, log);
        ASSERT_TRUE(shell.WaitForLog(stop.runningLine)) << ReadAll(log);
        shell.Send(stop.signal);
        code = shell.Wait();
    }
    const std::string output = ReadAll(log);
    EXPECT_EQ(code, stop.exitCode) << output;
    EXPECT_EQ(output.find("end of input"), std::string::npos) << output;
    const LastLine last = LastLineOf(output);
    EXPECT_EQ(last.text, std::string("shell: done: stopped by ") + stop.name + " (exit " +
                             std::to_string(stop.exitCode) + ")")
        << output;

    std::ifstream dumped(dump);
    ASSERT_TRUE(dumped) << "no dump at " << dump << "\n" << output;
    const auto scenes = nlohmann::json::parse(dumped, nullptr, false);
    ASSERT_FALSE(scenes.is_discarded()) << "the dump is not JSON";
    EXPECT_TRUE(scenes.contains("scenes"));
    // The sound up to the run's last frame, give or take the frame the signal came in.
    EXPECT_NEAR(WavSeconds(wav), last.seconds, 2.0 / 60) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ShellSignalTest,
    ::testing::Values(
        // A run going on frame by frame, on the real clock.
        StopCase{"SIGTERM", SIGTERM, {"--clock", "real"}, "shell: scene \"Splash\" loaded", 143},
        // A run that waits on the terminal for the answer to the dialog.
        StopCase{
            "SIGINT", SIGINT, {"--clock", "simulated", "--interactive"}, "Tap which button", 130}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace
