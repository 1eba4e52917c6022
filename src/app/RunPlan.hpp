// What a run's options, its settings and its data folder come to, checked against each other
// before anything starts: the first scene, the script, the settings, the backend's address (or
// a local backend), the screen, the data folder and the device id.
//
// Main thread only, with a runtime whose scenes are registered (the script's scenes are checked).
#pragma once

#include "app/DataFolder.hpp"
#include "app/RunRecord.hpp"
#include "app/ScriptRunner.hpp"
#include "app/Settings.hpp"
#include "app/ShellOptions.hpp"
#include "local-backend/Time.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace app {

struct RunPlan {
    // Why a run does not start: its exit code and the line that says so.
    struct Refusal {
        int code;
        std::string line;
    };

    std::string firstScene;
    std::optional<ScriptRunner::Script> script;
    Settings settings;
    std::string address; // empty: a local backend
    std::filesystem::path caFile;
    std::optional<DataFolder> folder;
    std::string deviceId;
    DeviceScreen screen;
    // The settings' [clock] simulated_start, read.
    local_backend::TimePoint simulatedStart;
    // The settings file's text, for a run's record; empty without a file or a record.
    std::string settingsText;

    // Reads the script, the settings and the data folder and checks them against each other;
    // prints a warning for what they hold that is ignored. A replay takes the script and the
    // settings from its record, the script without what it wrote (dumps, screenshots), since a
    // replay writes only where its own command line says.
    static std::variant<RunPlan, Refusal> Read(const RunOptions& options,
                                               const std::filesystem::path& dataDir,
                                               const RunRecord* replayed = nullptr);
    // Removes what writes cut off by a kill left beside the files this run writes.
    void RemoveStaleAsides(const RunOptions& options) const;
};

} // namespace app
