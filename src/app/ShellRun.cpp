#include "app/ShellRun.hpp"

#include "app/AudioRecorder.hpp"
#include "app/ButtonTapper.hpp"
#include "app/DialogWatch.hpp"
#include "app/InteractivePrompt.hpp"
#include "app/LoginLog.hpp"
#include "app/OnScreen.hpp"
#include "app/PlatformWiring.hpp"
#include "app/PlayWindow.hpp"
#include "app/RunLog.hpp"
#include "app/RunPlan.hpp"
#include "app/RunRecorder.hpp"
#include "app/RunReplay.hpp"
#include "app/ScreenshotTaker.hpp"
#include "app/ScriptRunner.hpp"
#include "app/StopSignal.hpp"
#include "app/WaitingLog.hpp"
#include "app/scenes/Scenes.hpp"
#include "engine/Application.hpp"
#include "engine/EventSystem.hpp"
#include "engine/Identifiers.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneInspector.hpp"
#include "engine/WavWriter.hpp"
#include "local-backend/LocalBackend.hpp"
#include "platform/admob/AdNetwork.hpp"
#include "platform/kit/GUIEvents.hpp"

#include <csignal>
#include <fmt/format.h>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <unistd.h>
#include <variant>

namespace app {
namespace {

constexpr const char* PLAY_LABEL = "Jogar";

std::unique_ptr<engine::Clock> MakeClock(bool simulated) {
    if (simulated) {
        return std::make_unique<engine::SimulatedClock>();
    }
    return std::make_unique<engine::RealClock>();
}

// How a run that ran its frames ended: the exit code and, for the log's last line, why.
struct Outcome {
    int code;
    std::string what;
};

// The exit code and the last line's reason of a run whose frames ended as given.
Outcome EndOf(bool finished, bool timedOut, int stoppedBy, engine::Runtime::StopReason reason,
              const RunOptions& options) {
    if (stoppedBy != 0) {
        return {ExitCode::SIGNALLED + stoppedBy,
                std::string("stopped by ") + StopSignal::Name(stoppedBy)};
    }
    if (finished) {
        return {ExitCode::REACHED_GAME,
                "reached \"" + std::string(kit::GUIEvents::GAME_SCENE) + "\""};
    }
    if (timedOut) {
        return {ExitCode::TIMED_OUT,
                fmt::format("time limit reached after {:g} s", *options.maxSeconds)};
    }
    return {ExitCode::QUIT, reason == engine::Runtime::StopReason::NoScenes
                                ? "no scene is left"
                                : "the application quit"};
}

// Opens the first scene and runs frames until "game" has loaded and the script (if any) is done,
// the application quits, the time runs out or a stop signal comes; logs scene changes, dialogs,
// logins and waits on the way.
Outcome RunScenes(engine::Runtime& frames, RunPlan& plan, const RunOptions& options,
                  ScriptRunner::Hooks hooks) {
    ButtonTapper tapper;
    frames.GetEventSystem().Clicked.AddListener(
        [&tapper](engine::Component& handler, engine::Vector2 at) { tapper.Clicked(handler, at); });
    DialogWatch dialogs;
    std::optional<ScriptRunner> scriptRunner;
    if (plan.script) {
        scriptRunner.emplace(std::move(*plan.script), tapper, std::move(hooks),
                             plan.screen.safeArea);
    }
    // A replay's script is the record's.
    WaitingLog waiting(options.scriptFile ? options.scriptFile->string()
                       : options.replay   ? options.replay->string() + ": the script"
                                          : std::string(),
                       options.interactive || options.window);
    const ScriptRunner* script = scriptRunner ? &*scriptRunner : nullptr;
    int stoppedBy = 0;
    bool reachedGame = false;
    bool finished = false;
    // Once "game" is there and the script has nothing left to do, unless it quit itself; an ad
    // showing plays to its end first, so that its reward is not lost, and the script's last key or
    // pointer event has its frame. A window's player plays on until the window closes.
    const auto finishInGame = [&] {
        if (!options.window && reachedGame && (!scriptRunner || scriptRunner->Done()) &&
            !engine::Input::AnyQueued() && !GoogleMobileAds::Api::AdNetwork::Current().Busy() &&
            !engine::Application::IsQuitRequested()) {
            finished = true;
            engine::Application::Quit();
        }
    };
    LoginLog loginLog;
    engine::SceneManager::SceneLoaded().AddListener(
        [&](engine::Scene scene, engine::LoadSceneMode mode) {
            engine::Log::Info("shell: scene \"" + scene.GetName() + "\" loaded" +
                              (mode == engine::LoadSceneMode::Additive ? " (additive)" : ""));
            if (scene.GetName() == kit::GUIEvents::GAME_SCENE) {
                reachedGame = true;
                finishInGame();
            }
        });
    engine::SceneManager::SceneUnloaded().AddListener([](engine::Scene scene) {
        engine::Log::Info("shell: scene \"" + scene.GetName() + "\" unloaded");
    });

    std::optional<InteractivePrompt> prompt;
    if (options.interactive) {
        prompt.emplace(std::cin, std::cerr, tapper, !::isatty(STDIN_FILENO));
    }
    frames.AddFrameHook([&] {
        if (options.killAtFrame && frames.FrameCount() >= *options.killAtFrame) {
            std::raise(SIGKILL);
        }
        // Before the prompt, which would wait on the terminal.
        stoppedBy = StopSignal::Received();
        if (stoppedBy != 0) {
            engine::Application::Quit();
            return;
        }
        for (const DialogOnScreen& dialog : dialogs.Poll()) {
            engine::Log::Info("shell: dialog " + dialog.Describe());
        }
        const bool scriptDone = !scriptRunner || scriptRunner->Step(frames.RealtimeSinceStartup());
        waiting.Poll(script, frames.RealtimeSinceStartup());
        if (!scriptDone) {
            return;
        }
        finishInGame();
        if (prompt) {
            prompt->Poll();
        }
        if (!options.window) {
            tapper.TapWhenReady(PLAY_LABEL, true);
        }
    });

    engine::SceneManager::LoadSceneAsync(plan.firstScene, engine::LoadSceneMode::Single);
    const engine::Runtime::StopReason reason = frames.Run(options.maxSeconds);
    const bool timedOut =
        !finished && stoppedBy == 0 && reason == engine::Runtime::StopReason::TimedOut;
    if (timedOut) {
        waiting.AtTimeLimit(script, frames.RealtimeSinceStartup());
    }
    // A dump that was asked for and not written fails the run, whatever else ended it.
    bool dumped = true;
    if (options.dumpAtExit) {
        // The scenes as the last frame left them, whatever ended the run.
        if (auto written = engine::SceneInspector::Write(*options.dumpAtExit, OnScreen::Annotate);
            written) {
            engine::Log::Info("shell: scenes written to " + options.dumpAtExit->string());
        } else {
            engine::Log::Error("shell: " + written.Error());
            dumped = false;
        }
    }
    Outcome outcome = EndOf(finished, timedOut, stoppedBy, reason, options);
    if (!dumped) {
        outcome.code = ExitCode::FAILED;
        outcome.what += "; the scenes could not be written";
    }
    if (options.checkLayout && scriptRunner && scriptRunner->LayoutFailed()) {
        outcome.code = ExitCode::FAILED;
        outcome.what += "; a layout check failed";
    }
    return outcome;
}

// What a record keeps of the run's start: the options as the plan resolved them.
RecordedStart RecordedStartOf(const RunOptions& options, const RunPlan& plan) {
    RecordedStart start;
    start.realClock = !options.simulatedClock;
    start.window = options.window;
    start.fonts = options.window || options.screenshots;
    start.seed = *options.seed;
    start.scene = plan.firstScene;
    start.maxSeconds = options.maxSeconds;
    start.offline = options.offline;
    switch (options.signIn.outcome) {
    case SignInChoice::Outcome::Succeed:
        start.signIn = "ok";
        break;
    case SignInChoice::Outcome::Cancel:
        start.signIn = "cancel";
        break;
    case SignInChoice::Outcome::Fail:
        start.signIn = "error:" + options.signIn.failMessage;
        break;
    }
    start.screen = plan.screen;
    start.deviceId = plan.deviceId;
    if (!plan.settingsText.empty()) {
        start.settings = plan.settingsText;
    }
    if (plan.script) {
        std::string script;
        for (const ScriptAction& action : *plan.script) {
            script += action.text + "\n";
        }
        start.script = std::move(script);
    }
    return start;
}

} // namespace

int ShellRun::Execute() {
    RunOptions options = m_options;
    std::filesystem::path dataDir = m_dataDir;
    // Declared before the backend, which keeps its players in the replay's data folder.
    std::unique_ptr<RunReplay> replay;
    if (m_options.replay) {
        auto read = RunReplay::Read(*m_options.replay);
        if (!read) {
            RunLog::PrintError(read.Error());
            return ExitCode::BAD_USAGE;
        }
        replay = std::move(*read);
        options = replay->Options(m_options);
        auto folder = replay->MakeDataFolder();
        if (!folder) {
            RunLog::PrintError(folder.Error());
            return ExitCode::FAILED;
        }
        dataDir = *folder;
    }
    if (options.record && !options.seed) {
        // A record replays only with the seed the run drew from.
        options.seed = std::random_device{}();
    }
    // Declared first so that they outlive the runtime: its last transfers may still reach them.
    std::unique_ptr<local_backend::LocalBackend> backend;
    RunLog log;
    StopSignal stopSignal;
    auto runtime = std::make_unique<engine::Runtime>(replay ? replay->MakeClock()
                                                            : MakeClock(options.simulatedClock));
    RegisterScenes();
    // A seeded simulated run makes up the same device id and tokens each time, as does a recorded
    // one, so that its replay does.
    engine::Identifiers::Seed(options.simulatedClock || options.record ? options.seed
                                                                       : std::nullopt);

    auto read = RunPlan::Read(options, dataDir, replay ? &replay->Record() : nullptr);
    if (const auto* refusal = std::get_if<RunPlan::Refusal>(&read)) {
        RunLog::PrintError(refusal->line);
        return refusal->code;
    }
    RunPlan& plan = std::get<RunPlan>(read);
    plan.RemoveStaleAsides(options);

    // Before the store and the backend open the files it records.
    std::unique_ptr<RunRecorder> recorder;
    if (options.record) {
        auto opened =
            RunRecorder::Open(*options.record, RecordedStartOf(options, plan), plan.folder->Path());
        if (!opened) {
            RunLog::PrintError(opened.Error());
            return ExitCode::FAILED;
        }
        recorder = std::move(*opened);
    }

    std::string address = plan.address;
    std::filesystem::path caFile = plan.caFile;
    if (address.empty()) {
        auto started = PlatformWiring::StartLocalBackend(plan, options);
        if (!started) {
            RunLog::PrintError("the local backend could not start: " + started.Error());
            return ExitCode::FAILED;
        }
        backend = std::move(*started);
        address = backend->Address();
        caFile = backend->CertificatePath();
        // Its port differs from run to run, which a simulated run's log must not.
        if (!options.simulatedClock) {
            engine::Log::Info("shell: local backend at " + address);
        }
    }
    const std::string probeAddress =
        PlatformWiring::ProbeAddress(plan.settings, address, !options.backend.empty());
    PlatformWiring::Configure(plan, options, address, caFile,
                              options.offline ? PlatformWiring::OFFLINE_PROBE : probeAddress);
    if (options.seed) {
        engine::Random::InitState(*options.seed);
    }
    auto latency = PlatformWiring::AnswerFrames(options);
    std::unique_ptr<engine::WavWriter> writer;
    if (options.audioOut) {
        auto opened = engine::WavWriter::Open(*options.audioOut);
        if (!opened) {
            RunLog::PrintError(opened.Error());
            return ExitCode::FAILED;
        }
        writer = std::move(*opened);
    }
    // A replay's window shows the replay; the input given to it is not the run's.
    std::unique_ptr<PlayWindow> window;
    if (m_options.window) {
        auto opened = PlayWindow::Open(*runtime, m_options.windowScale, plan.screen.safeArea,
                                       replay != nullptr);
        if (!opened) {
            RunLog::PrintError(opened.Error());
            return ExitCode::FAILED;
        }
        window = std::move(*opened);
    }
    std::optional<AudioRecorder> sound;
    if (writer || (window && window->Sound())) {
        sound.emplace(*runtime, std::move(writer), window ? window->Sound() : nullptr);
    }
    std::optional<ScreenshotTaker> screenshots;
    if (options.screenshots) {
        std::error_code error;
        std::filesystem::create_directories(*options.screenshots, error);
        if (error) {
            RunLog::PrintError("cannot make " + options.screenshots->string() + ": " +
                               error.message());
            return ExitCode::FAILED;
        }
        screenshots.emplace(*runtime, *options.screenshots);
    }

    // Their frame hooks come right after the window's, before the script's.
    if (recorder) {
        recorder->Attach(*runtime, window.get());
    }
    if (replay) {
        replay->Attach(*runtime, plan.screen.safeArea, window || screenshots);
    }
    ScriptRunner::Hooks hooks = PlatformWiring::WorldHooks(probeAddress, backend.get(),
                                                           std::move(latency), options.simulatedClock);
    hooks.done = [&](const ScriptAction& action) {
        if (recorder) {
            recorder->ActionDone(action.text);
        }
        if (replay) {
            replay->ActionDone(action.text);
        }
    };
    Outcome outcome = RunScenes(*runtime, plan, options, std::move(hooks));
    if (screenshots) {
        screenshots->Take(true);
    }
    if (sound && sound->Failed()) {
        outcome.code = ExitCode::FAILED;
        outcome.what += "; the recording failed";
    }
    if (recorder) {
        recorder->Finish(outcome.code > ExitCode::SIGNALLED);
        if (recorder->Failed()) {
            outcome.code = ExitCode::FAILED;
            outcome.what += "; the record could not be written";
        }
    }
    runtime.reset();
    engine::PlayerPrefs::Close();
    engine::Log::Info(fmt::format("shell: done: {} (exit {})", outcome.what, outcome.code));
    return outcome.code;
}

} // namespace app
