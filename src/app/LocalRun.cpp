#include "app/LocalRun.hpp"

#include "app/ButtonTapper.hpp"
#include "app/DataFolder.hpp"
#include "app/DialogWatch.hpp"
#include "app/InteractivePrompt.hpp"
#include "app/OnScreen.hpp"
#include "app/PlayWindow.hpp"
#include "app/ScreenshotTaker.hpp"
#include "app/ScriptRunner.hpp"
#include "app/Settings.hpp"
#include "app/StopSignal.hpp"
#include "app/WaitingLog.hpp"
#include "app/scenes/Scenes.hpp"
#include "backend/InternetConnection.hpp"
#include "backend/NetworkEvents.hpp"
#include "engine/Application.hpp"
#include "engine/AtomicFile.hpp"
#include "engine/AudioClip.hpp"
#include "engine/AudioMix.hpp"
#include "engine/EventSystem.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneInspector.hpp"
#include "engine/Screen.hpp"
#include "engine/SystemInfo.hpp"
#include "engine/WavWriter.hpp"
#include "engine/WebRequest.hpp"
#include "framework/core/DataEvent.hpp"
#include "local-backend/LocalBackend.hpp"
#include "platform/admob/AdNetwork.hpp"
#include "platform/firebase/FirebaseSettings.hpp"
#include "platform/gpgs/PlayGamesPlatform.hpp"
#include "platform/images/ImageCache.hpp"
#include "platform/images/RemoteImage.hpp"
#include "platform/kit/GUIEvents.hpp"
#include "platform/playfab/PlayFabSettings.hpp"
#include "startup/SplashController.hpp"
#include "ui/AvatarController.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <fmt/format.h>
#include <fstream>
#include <iostream>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <variant>

namespace app {
namespace {

using Kavrik::Backend::NetworkEvents;

constexpr const char* PLAY_LABEL = "Jogar";

void PrintError(const std::string& line) {
    std::fprintf(stderr, "shell: %s\n", line.c_str());
}

void PrintWarning(const std::string& line) {
    std::fprintf(stderr, "shell: warning: %s\n", line.c_str());
}

// The log on standard output with the clock's seconds since launch, so that a simulated run
// prints the same times on every machine; lines from other threads take the last frame's time.
class StdoutLog {
public:
    // Must be constructed on the main thread, whose id the sink keeps: only that thread reads the
    // runtime's clock. Before the runtime exists lines carry time 0, and once it is gone they
    // carry the last time stored.
    StdoutLog() {
        auto last = m_lastTime;
        engine::Log::SetSink([last, main = std::this_thread::get_id()](
                                 engine::LogLevel level, double, std::string_view line) {
            if (std::this_thread::get_id() == main && engine::Runtime::Exists()) {
                last->store(engine::Runtime::Current().RealtimeSinceStartup());
            }
            std::fprintf(stdout, "%s\n", engine::Log::Format(level, last->load(), line).c_str());
            std::fflush(stdout);
        });
    }
    ~StdoutLog() { engine::Log::SetSink({}); }
    StdoutLog(const StdoutLog&) = delete;
    StdoutLog& operator=(const StdoutLog&) = delete;

private:
    // Shared with the sink, which holds its own pointer rather than this object, so the value
    // lives as long as either of them.
    std::shared_ptr<std::atomic<double>> m_lastTime = std::make_shared<std::atomic<double>>(0);
};

// A loopback port that refuses every connection while this lives: bound, never listening.
class ClosedPort {
public:
    // The port is left at 0 in the address, so the system picks a free one and getsockname tells
    // which. If a step fails, m_port stays 0 and Url falls back to port 1.
    ClosedPort() {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        // The socket address holds the port in network byte order.
        m_port = ntohs(address.sin_port);
    }
    ~ClosedPort() {
        if (m_socket >= 0) {
            ::close(m_socket);
        }
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    // Port 1 when no port could be bound: nothing unprivileged listens there either.
    std::string Url() const {
        return "https://127.0.0.1:" + std::to_string(m_port ? m_port : 1) + "/";
    }

private:
    int m_socket = -1;
    std::uint16_t m_port = 0;
};

// One line per login event; a failure says why, a success names the player, never a ticket.
class LoginLog {
public:
    LoginLog()
        : m_observer(Observer::FromFunction([](NetworkEvents::LoginEvent event) {
              const auto& response = event.Response();
              // An event may come without a response; there is no outcome to log then.
              if (!response) {
                  return;
              }
              if (response->HasError()) {
                  engine::Log::Info("shell: sign-in failed: " + response->ErrorMessage());
              } else {
                  engine::Log::Info("shell: signed in as " + response->UserID());
              }
          })) {
        Vantrel::DataEvent::DataEvent::Register<NetworkEvents::LoginEvent>(m_observer);
    }
    ~LoginLog() {
        Vantrel::DataEvent::DataEvent::Unregister<NetworkEvents::LoginEvent>(m_observer);
    }
    LoginLog(const LoginLog&) = delete;
    LoginLog& operator=(const LoginLog&) = delete;

private:
    using Observer = Vantrel::DataEvent::Observer<NetworkEvents::LoginEvent>;
    // Kept as a member because Unregister must be given the same observer that was registered.
    Observer m_observer;
};

// A file named in the options wins, even if it does not exist, so that loading it reports the
// error. The built-in default is used only if it is there; with neither, the settings keep their
// initial values.
std::optional<std::filesystem::path> SettingsFile(const RunOptions& options) {
    if (options.configFile) {
        return options.configFile;
    }
#ifdef SHELL_DEFAULT_CONFIG
    if (std::filesystem::exists(SHELL_DEFAULT_CONFIG)) {
        return std::filesystem::path(SHELL_DEFAULT_CONFIG);
    }
#endif
    return std::nullopt;
}

std::string WithoutTrailingSlash(std::string address) {
    while (address.size() > 1 && address.back() == '/') {
        address.pop_back();
    }
    return address;
}

// Turns the option's outcome into the platform's own enum. The failure message is carried over
// only for Fail, while the endpoint and ids are filled in for every outcome.
GooglePlayGames::SignInSettings SignIn(const SignInChoice& choice, const Settings& settings,
                                       const std::string& address) {
    using Outcome = GooglePlayGames::SignInSettings::Outcome;
    GooglePlayGames::SignInSettings signIn;
    switch (choice.outcome) {
    case SignInChoice::Outcome::Succeed:
        signIn.outcome = Outcome::Succeed;
        break;
    case SignInChoice::Outcome::Cancel:
        signIn.outcome = Outcome::Cancel;
        break;
    case SignInChoice::Outcome::Fail:
        signIn.outcome = Outcome::Fail;
        signIn.failMessage = choice.failMessage;
        break;
    }
    signIn.endpoint = address + "/google/sign-in";
    signIn.applicationId = settings.googleApplicationId;
    signIn.webClientId = settings.googleWebClientId;
    return signIn;
}

engine::Result<std::unique_ptr<local_backend::LocalBackend>>
StartLocalBackend(const DataFolder& folder, const std::string& titleId) {
    // The folder is made here with private rights before the backend is pointed at it for its data
    // file and certificates.
    if (auto made = DataFolder::MakePrivateFolder(folder.BackendFolder()); !made) {
        return engine::Failure{made.Error()};
    }
    local_backend::Options options;
    options.dataFile = folder.BackendFolder() / DataFolder::PLAYERS_FILE;
    options.certDir = folder.BackendFolder();
    options.titleId = titleId;
    std::string error;
    // Start reports trouble as a null pointer with the reason in `error`; this turns it into a
    // Failure like the other steps.
    auto backend = local_backend::LocalBackend::Start(options, error);
    if (!backend) {
        return engine::Failure{error};
    }
    return backend;
}

// A backend named on the command line is probed itself, whatever the settings say.
std::string ProbeAddress(const Settings& settings, const std::string& backendAddress,
                         bool backendGiven) {
    // Without a backend on the command line, a probe address in the settings wins, even when the
    // backend is the local one.
    if (backendGiven || settings.probeAddress.empty()) {
        return backendAddress + "/";
    }
    return settings.probeAddress;
}

std::unique_ptr<engine::Clock> MakeClock(bool simulated) {
    if (simulated) {
        return std::make_unique<engine::SimulatedClock>();
    }
    return std::make_unique<engine::RealClock>();
}

// Why a run does not start: its exit code and the line that says so.
struct Refusal {
    int code;
    std::string line;
};

// What the options, the settings and the data folder come to, checked before anything starts.
struct Plan {
    std::string firstScene;
    std::optional<ScriptRunner::Script> script;
    Settings settings;
    std::string address; // empty: a local backend
    std::filesystem::path caFile;
    // Optional because a DataFolder cannot be built empty: only Prepare hands one out. ReadPlan
    // fills it before it returns a plan, so later code reads it unchecked.
    std::optional<DataFolder> folder;
    std::string deviceId;
    DeviceScreen screen;
};

// Reads the script, the settings and the data folder and checks them against each other; prints
// a warning for what they hold that is ignored.
std::variant<Plan, Refusal> ReadPlan(const RunOptions& options,
                                     const std::filesystem::path& dataDir) {
    const auto usage = [](std::string line) {
        return Refusal{ExitCode::BAD_USAGE, std::move(line)};
    };
    const auto failed = [](std::string line) { return Refusal{ExitCode::FAILED, std::move(line)}; };
    const auto at = [&options](const ScriptAction& action) {
        return options.scriptFile->string() + ":" + std::to_string(action.line) + ": ";
    };
    Plan plan;
    if (options.scriptFile) {
        auto script = ScriptRunner::ParseFile(*options.scriptFile);
        if (!script) {
            return usage(script.Error());
        }
        plan.script = std::move(*script);
    }
    static const ScriptRunner::Script none;
    const ScriptRunner::Script& actions = plan.script ? *plan.script : none;

    plan.firstScene =
        options.scene.empty() ? std::string(SplashController::SCENE_NAME) : options.scene;
    if (!engine::SceneManager::IsRegistered(plan.firstScene)) {
        return usage("there is no scene \"" + plan.firstScene + "\"");
    }
    for (const ScriptAction& action : actions) {
        if (action.kind == ScriptAction::Kind::WaitScene &&
            !engine::SceneManager::IsRegistered(action.argument)) {
            return usage(at(action) + "there is no scene \"" + action.argument + "\"");
        }
    }

    if (const auto file = SettingsFile(options)) {
        auto settings = Settings::Load(*file);
        if (!settings) {
            return failed("cannot read the settings: " + settings.Error());
        }
        plan.settings = std::move(*settings);
        for (const std::string& warning : plan.settings.warnings) {
            PrintWarning(warning);
        }
    }
    plan.screen = options.Screen(plan.settings.screen);
    if (!plan.screen.SafeAreaFits()) {
        const std::string screen =
            std::to_string(plan.screen.width) + "x" + std::to_string(plan.screen.height);
        if (options.safeArea) {
            return usage("--safe-area: must lie within the screen, " + screen);
        }
        return failed("the settings' [screen] safe_area does not lie within the screen, " + screen);
    }
    if (options.windowScale) {
        // The window is the screen times the scale, for the first screen and each resize.
        const double scale = *options.windowScale;
        const auto fits = [scale](double width, double height) {
            return DeviceScreen::Drawable(std::max(1.0, width * scale),
                                          std::max(1.0, height * scale));
        };
        const auto problem = [scale](double width, double height) {
            return fmt::format("--window-scale {}: a window of {:.0f}x{:.0f} pixels; a window is "
                               "{}",
                               scale, width * scale, height * scale, DeviceScreen::SizeLimits());
        };
        if (!fits(plan.screen.width, plan.screen.height)) {
            return usage(problem(plan.screen.width, plan.screen.height));
        }
        for (const ScriptAction& action : actions) {
            if (action.kind == ScriptAction::Kind::Resize &&
                !fits(action.numbers[0], action.numbers[1])) {
                return usage(at(action) + problem(action.numbers[0], action.numbers[1]));
            }
        }
    }
    plan.address =
        WithoutTrailingSlash(options.backend.empty() ? plan.settings.baseAddress : options.backend);
    if (plan.address.empty() && options.caFile) {
        return usage("--ca-file is for a backend at an address (--backend, or [playfab] "
                     "base_address in the settings)");
    }
    if (!plan.address.empty()) {
        for (const ScriptAction& action : actions) {
            if (action.kind == ScriptAction::Kind::Fault) {
                return usage(at(action) + "fault needs the local backend, not one at an address");
            }
        }
        plan.caFile = options.caFile.value_or(plan.settings.extraCaFile);
        if (!options.caFile && !plan.caFile.empty() && !std::ifstream(plan.caFile)) {
            return failed("cannot read the settings' [tls] extra_ca_file " + plan.caFile.string());
        }
    }

    // Checked before anything starts, so that a FIFO with no reader blocks nothing.
    for (const auto& target : {options.dumpAtExit, options.audioOut}) {
        if (target) {
            if (auto allowed = engine::AtomicFile::CheckTarget(*target); !allowed) {
                return failed(allowed.Error());
            }
        }
    }

    auto folder = DataFolder::Prepare(dataDir);
    if (!folder) {
        return failed(folder.Error());
    }
    if (folder->Warning()) {
        PrintWarning(*folder->Warning());
    }
    if (options.deviceId) {
        plan.deviceId = *options.deviceId;
    } else {
        auto deviceId = folder->DeviceId();
        if (!deviceId) {
            return failed(deviceId.Error());
        }
        plan.deviceId = std::move(*deviceId);
    }
    plan.folder = std::move(*folder);
    return plan;
}

// Points the store, the platform stand-ins and the probe at the data folder and the backend, and
// makes the screen and the platform the phone's.
void Configure(const Plan& plan, const RunOptions& options, const std::string& address,
               const std::filesystem::path& caFile, const std::string& probeAddress) {
    engine::Screen::SetSize(plan.screen.width, plan.screen.height);
    engine::Screen::SetDpi(plan.screen.dpi);
    // The orientation is derived from the final size, so it follows a size given in the options.
    engine::Screen::SetOrientation(
        DeviceScreen::OrientationOf(plan.screen.width, plan.screen.height));
    // The engine's screen is global state, so having no safe area is set explicitly rather than
    // left as it was.
    if (plan.screen.safeArea) {
        engine::Screen::SetSafeArea(*plan.screen.safeArea);
    } else {
        engine::Screen::ClearSafeArea();
    }
    engine::Application::SetPlatform(plan.screen.platform);
    engine::SystemInfo::SetDeviceUniqueIdentifier(plan.deviceId);
    engine::PlayerPrefs::Open(plan.folder->PrefsFile());
    Firebase::FirebaseSettings::DataFolder = plan.folder->Path();
    images::RemoteImage::SetCacheFolder(plan.folder->Path() / DataFolder::IMAGE_CACHE_FOLDER);
    engine::WebRequest::SetExtraCaFile(caFile);
    engine::WebRequest::SetCertificateAdvice(
        "--ca-file FILE trusts a server whose certificate, or its CA's, is in FILE");
    PlayFab::PlayFabSettings::TitleId = plan.settings.titleId;
    PlayFab::PlayFabSettings::BaseAddress = address;
    GooglePlayGames::PlayGamesPlatform::Configure(SignIn(options.signIn, plan.settings, address));
    Utility::InternetConnection::ProbeAddress = probeAddress;
    // Without an address in the settings, the placeholder picture is fetched from the backend in
    // use.
    AvatarController::PlaceholderAddress = plan.settings.avatarPlaceholderAddress.empty()
                                               ? address + "/static/avatar.png"
                                               : plan.settings.avatarPlaceholderAddress;
    // A copy, since the plan is const here. A seed in the ad settings wins; otherwise the run's
    // seed is used, and with neither the seed stays unset.
    GoogleMobileAds::Api::AdNetworkSettings ads = plan.settings.ads;
    if (!ads.seed && options.seed) {
        ads.seed = *options.seed;
    }
    GoogleMobileAds::Api::AdNetwork::Current().Configure(std::move(ads));
}

// Removes what writes cut off by a kill left beside the files this run writes.
void RemoveStaleAsides(const Plan& plan, const RunOptions& options) {
    for (const auto& target : {options.dumpAtExit, options.audioOut}) {
        if (target) {
            engine::AtomicFile::RemoveStaleAsidesOf(*target);
        }
    }
    if (plan.script) {
        for (const ScriptAction& action : *plan.script) {
            if (action.kind == ScriptAction::Kind::Dump ||
                action.kind == ScriptAction::Kind::Screenshot) {
                engine::AtomicFile::RemoveStaleAsidesOf(action.argument);
            }
        }
    }
    if (options.screenshots) {
        engine::AtomicFile::RemoveStaleAsidesIn(*options.screenshots);
    }
    images::ImageCache(plan.folder->Path() / DataFolder::IMAGE_CACHE_FOLDER).RemoveStaleAsides();
}

// What the script's `offline`, `online` and `fault` act on.
ScriptRunner::Hooks WorldHooks(const ClosedPort& closedPort, std::string probeAddress,
                               local_backend::LocalBackend* backend) {
    ScriptRunner::Hooks hooks;
    // The port is held by reference and must outlive the hooks, while the probe address is copied.
    // It is the real address even for a run that starts offline, so `online` has somewhere to
    // return to.
    hooks.setOffline = [&closedPort, probeAddress](bool offline) {
        Utility::InternetConnection::ProbeAddress = offline ? closedPort.Url() : probeAddress;
        engine::Log::Info(offline ? "shell: offline from now on" : "shell: online again");
    };
    // Only a script without faults runs against a backend at an address.
    hooks.setFault = [backend](const std::string& option) {
        std::string problem;
        auto fault = local_backend::Faults::FromOption(option, problem);
        backend->SetFault(fault->first, fault->second);
        engine::Log::Info("shell: the local backend's " + fault->first + " calls fail from now on");
    };
    return hooks;
}

// Hands what the mix renders, frame by frame, to the WAV file, so that the file holds the run up
// to its last frame however the run ends (a write that fails is one error line and the end of
// the file), and to the sound device.
class AudioRecorder {
public:
    AudioRecorder(engine::Runtime& runtime, std::unique_ptr<engine::WavWriter> writer,
                  render::SoundDevice* device)
        : m_mix(runtime.GetService<engine::AudioMix>()), m_writer(std::move(writer)),
          m_device(device) {
        // Added after the mix's own hook, so each frame is drained once it has been rendered.
        runtime.AddFrameHook([this] { Drain(); });
    }

    void Drain() {
        constexpr std::size_t CHUNK_FRAMES = 4096;
        m_chunk.resize(CHUNK_FRAMES * engine::AudioClip::CHANNELS);
        while (const std::size_t frames = m_mix.Pull(m_chunk.data(), CHUNK_FRAMES)) {
            if (m_device) {
                m_device->Play(m_chunk.data(), frames);
            }
            if (!m_writer) {
                continue;
            }
            if (auto written = m_writer->Write(m_chunk.data(), frames); !written) {
                engine::Log::Error("shell: " + written.Error());
                m_writer.reset();
                m_failed = true;
            }
        }
    }
    // Whether a write to the WAV file failed.
    bool Failed() const { return m_failed; }

private:
    engine::AudioMix& m_mix;
    std::unique_ptr<engine::WavWriter> m_writer;
    render::SoundDevice* m_device;
    std::vector<float> m_chunk;
    bool m_failed = false;
};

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
Outcome RunScenes(engine::Runtime& frames, Plan& plan, const RunOptions& options,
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
    WaitingLog waiting(options.scriptFile ? options.scriptFile->string() : std::string(),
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

} // namespace

int LocalRun::Execute() {
    // Declared first so that they outlive the runtime: its last transfers may still reach them.
    std::unique_ptr<local_backend::LocalBackend> backend;
    ClosedPort closedPort;
    StdoutLog log;
    StopSignal stopSignal;
    auto runtime = std::make_unique<engine::Runtime>(MakeClock(m_options.simulatedClock));
    RegisterScenes();

    auto read = ReadPlan(m_options, m_dataDir);
    if (const Refusal* refusal = std::get_if<Refusal>(&read)) {
        PrintError(refusal->line);
        return refusal->code;
    }
    Plan& plan = std::get<Plan>(read);
    RemoveStaleAsides(plan, m_options);

    std::string address = plan.address;
    std::filesystem::path caFile = plan.caFile;
    if (address.empty()) {
        auto started = StartLocalBackend(*plan.folder, plan.settings.titleId);
        if (!started) {
            PrintError("the local backend could not start: " + started.Error());
            return ExitCode::FAILED;
        }
        backend = std::move(*started);
        address = backend->Address();
        caFile = backend->CertificatePath();
        engine::Log::Info("shell: local backend at " + address);
    }
    const std::string probeAddress =
        ProbeAddress(plan.settings, address, !m_options.backend.empty());
    Configure(plan, m_options, address, caFile,
              m_options.offline ? closedPort.Url() : probeAddress);
    if (m_options.seed) {
        engine::Random::InitState(*m_options.seed);
    }
    std::unique_ptr<engine::WavWriter> writer;
    if (m_options.audioOut) {
        auto opened = engine::WavWriter::Open(*m_options.audioOut);
        if (!opened) {
            PrintError(opened.Error());
            return ExitCode::FAILED;
        }
        writer = std::move(*opened);
    }
    std::unique_ptr<PlayWindow> window;
    if (m_options.window) {
        auto opened = PlayWindow::Open(*runtime, m_options.windowScale, plan.screen.safeArea);
        if (!opened) {
            PrintError(opened.Error());
            return ExitCode::FAILED;
        }
        window = std::move(*opened);
    }
    std::optional<AudioRecorder> recorder;
    if (writer || (window && window->Sound())) {
        recorder.emplace(*runtime, std::move(writer), window ? window->Sound() : nullptr);
    }
    std::optional<ScreenshotTaker> screenshots;
    if (m_options.screenshots) {
        std::error_code error;
        std::filesystem::create_directories(*m_options.screenshots, error);
        if (error) {
            PrintError("cannot make " + m_options.screenshots->string() + ": " + error.message());
            return ExitCode::FAILED;
        }
        screenshots.emplace(*runtime, *m_options.screenshots);
    }

    Outcome outcome =
        RunScenes(*runtime, plan, m_options, WorldHooks(closedPort, probeAddress, backend.get()));
    if (screenshots) {
        screenshots->Take(true);
    }
    if (recorder && recorder->Failed()) {
        outcome.code = ExitCode::FAILED;
        outcome.what += "; the recording failed";
    }
    runtime.reset();
    engine::PlayerPrefs::Close();
    engine::Log::Info(fmt::format("shell: done: {} (exit {})", outcome.what, outcome.code));
    return outcome.code;
}

} // namespace app
