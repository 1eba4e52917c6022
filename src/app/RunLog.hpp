// The run's log on standard output: every engine log line with the clock's seconds since launch,
// so that a simulated run prints the same times on every machine; lines from other threads take
// the last frame's time. What comes before the log or instead of a run (a refusal, warnings) goes
// to standard error.
//
// Main thread only for its lifetime; any thread may log while it lives.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace app {

class RunLog {
public:
    RunLog();
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // "shell: LINE" on standard error.
    static void PrintError(const std::string& line);
    // "shell: warning: LINE" on standard error.
    static void PrintWarning(const std::string& line);

private:
    std::shared_ptr<std::atomic<double>> m_lastTime = std::make_shared<std::atomic<double>>(0);
};

} // namespace app
