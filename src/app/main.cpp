// `shell`: runs the application's scenes on the headless engine and prints the log.
#include "app/scenes/Scenes.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "framework/core/BaseDataController.hpp"
#include "startup/VinhetaController.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>

namespace {

enum ExitCode { NO_SCENE_LEFT = 0, BAD_USAGE = 2, QUIT = 3, TIMED_OUT = 4 };

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Runs the game's application shell on the headless engine and prints its log,\n"
                 "each line with the seconds since launch.\n\n"
                 "Exit codes: 0 no scene is left, 2 bad usage, 3 the application quit,\n"
                 "4 the time limit was reached.",
                 "shell"};
    std::string scene;
    std::string clock = "real";
    std::optional<double> maxSeconds;
    cli.add_option("--scene", scene, "Open this registered scene instead of the intro video");
    cli.add_option("--clock", clock,
                   "real: 60 frames a second in real time; simulated: fixed steps, no sleeping")
        ->check(CLI::IsMember({"real", "simulated"}))
        ->capture_default_str();
    cli.add_option("--max-seconds", maxSeconds, "Stop after this many seconds of clock time")
        ->check(CLI::PositiveNumber);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = cli.exit(error);
        return code == 0 ? 0 : BAD_USAGE;
    }

    std::unique_ptr<engine::Clock> frameClock;
    if (clock == "simulated") {
        frameClock = std::make_unique<engine::SimulatedClock>();
    } else {
        frameClock = std::make_unique<engine::RealClock>();
    }
    engine::Runtime runtime(std::move(frameClock));
    // Clock time, so that a simulated run prints the same times on every machine.
    engine::Log::SetSink([&runtime](engine::LogLevel level, double, std::string_view line) {
        std::fprintf(stdout, "%s\n",
                     engine::Log::Format(level, runtime.RealtimeSinceStartup(), line).c_str());
        std::fflush(stdout);
    });
    app::RegisterScenes();
    engine::SceneManager::SceneLoaded().AddListener(
        [](engine::Scene scene, engine::LoadSceneMode mode) {
            engine::Log::Info("shell: scene \"" + scene.GetName() + "\" loaded" +
                              (mode == engine::LoadSceneMode::Additive ? " (additive)" : ""));
        });
    engine::SceneManager::SceneUnloaded().AddListener([](engine::Scene scene) {
        engine::Log::Info("shell: scene \"" + scene.GetName() + "\" unloaded");
    });

    if (!scene.empty()) {
        if (!engine::SceneManager::IsRegistered(scene)) {
            engine::Log::Error("shell: there is no scene \"" + scene + "\"");
            return BAD_USAGE;
        }
        engine::SceneManager::LoadSceneAsync(scene, engine::LoadSceneMode::Single);
    } else {
        BaseDataController<VinhetaStruct>::Show(
            VinhetaStruct{[] { engine::Log::Info("shell: intro finished"); }},
            VinhetaController::SCENE_NAME, engine::LoadSceneMode::Additive, false);
    }

    switch (runtime.Run(maxSeconds)) {
    case engine::Runtime::StopReason::NoScenes:
        return NO_SCENE_LEFT;
    case engine::Runtime::StopReason::Quit:
        return QUIT;
    case engine::Runtime::StopReason::TimedOut:
        engine::Log::Info("shell: time limit reached");
        return TIMED_OUT;
    }
    return NO_SCENE_LEFT;
}
