// How a run plugs the program into its backend and its phone: the local backend started in the
// process, the store, the platform stand-ins and the connectivity probe pointed at the data
// folder and the backend, the screen and the platform made the phone's, and what the script's
// world-changing actions act on.
//
// Main thread only.
#pragma once

#include "app/AnswerLatency.hpp"
#include "app/RunPlan.hpp"
#include "app/ScriptRunner.hpp"
#include "engine/Result.hpp"
#include "local-backend/LocalBackend.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace app {

class PlatformWiring {
public:
    // Where the probe asks while the run is offline: port 0, where nothing can listen, so every
    // connection is refused at once, and the same on every run.
    static constexpr const char* OFFLINE_PROBE = "https://127.0.0.1:0/";

    // The local backend, its players and certificate in the data folder's backend folder. On the
    // simulated clock its clock stands at the settings' start and, with a seed, what it makes
    // up comes from the seed, so that the run repeats.
    static engine::Result<std::unique_ptr<local_backend::LocalBackend>>
    StartLocalBackend(const RunPlan& plan, const RunOptions& options);
    // Where the connectivity probe asks: a backend named on the command line is probed itself,
    // whatever the settings say.
    static std::string ProbeAddress(const Settings& settings, const std::string& backendAddress,
                                    bool backendGiven);
    static void Configure(const RunPlan& plan, const RunOptions& options,
                          const std::string& address, const std::filesystem::path& caFile,
                          const std::string& probeAddress);
    // When the run's web answers come: latencies drawn from the seed, as the options ask, and
    // none yet from faults.
    static std::shared_ptr<AnswerLatency> AnswerFrames(const RunOptions& options);
    // What the script's `offline`, `online` and `fault` act on; `backend` is null for a backend at
    // an address, which the plan lets no fault reach. A fault's lateness goes to `latency`.
    static ScriptRunner::Hooks WorldHooks(std::string probeAddress,
                                          local_backend::LocalBackend* backend,
                                          std::shared_ptr<AnswerLatency> latency,
                                          bool simulatedClock);
};

} // namespace app
