// One run of the application shell: the settings, the data folder, the backend (a local one
// started inside the process unless an address is given), the platform settings pointed at it,
// the phone's screen, then the scenes from "Splash" until the kit's "game" has loaded and the
// script is done, the application quits, the time runs out or SIGINT or SIGTERM comes. What it
// is made of: the run's plan (`RunPlan`), the platform wiring (`PlatformWiring`), the run's log
// (`RunLog`, `LoginLog`) and the audio recorder (`AudioRecorder`).
#pragma once

#include "app/ShellOptions.hpp"

#include <filesystem>

namespace app {

class ShellRun {
public:
    ShellRun(RunOptions options, std::filesystem::path dataDir)
        : m_options(std::move(options)), m_dataDir(std::move(dataDir)) {}

    // Runs and returns the exit code (`ExitCode`); a run that ran its frames ends its log with
    // the outcome and the code. Problems before the first frame are one line on standard error,
    // as are warnings (ignored settings, a data folder others may enter), which do not stop the
    // run.
    int Execute();

private:
    RunOptions m_options;
    std::filesystem::path m_dataDir;
};

} // namespace app
