#include "app/LocalRun.hpp"

#include "app/ButtonTapper.hpp"
#include "app/DataFolder.hpp"
#include "app/DialogPrinter.hpp"
#include "app/InteractivePrompt.hpp"
#include "app/ScriptRunner.hpp"
#include "app/Settings.hpp"
#include "app/scenes/Scenes.hpp"
#include "backend/InternetConnection.hpp"
#include "backend/NetworkEvents.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/SystemInfo.hpp"
#include "engine/WebRequest.hpp"
#include "framework/core/DataEvent.hpp"
#include "local-backend/LocalBackend.hpp"
#include "platform/firebase/FirebaseSettings.hpp"
#include "platform/gpgs/PlayGamesPlatform.hpp"
#include "platform/kit/GUIEvents.hpp"
#include "platform/playfab/PlayFabSettings.hpp"
#include "startup/SplashController.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace app {
namespace {

using Kavrik::Backend::NetworkEvents;

constexpr const char* PLAY_LABEL = "Jogar";

void PrintError(const std::string& line) {
    std::fprintf(stderr, "shell: %s\n", line.c_str());
}

// The log on standard output with the clock's seconds since launch, so that a simulated run
// prints the same times on every machine; lines from other threads take the last frame's time.
class StdoutLog {
public:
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
    std::shared_ptr<std::atomic<double>> m_lastTime = std::make_shared<std::atomic<double>>(0);
};

// A loopback port that refuses every connection while this lives: bound, never listening.
class ClosedPort {
public:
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
    Observer m_observer;
};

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

std::unique_ptr<local_backend::LocalBackend>
StartLocalBackend(const DataFolder& folder, const std::string& titleId, std::string& error) {
    std::error_code made;
    std::filesystem::create_directories(folder.BackendFolder(), made);
    if (made) {
        error = folder.BackendFolder().string() + ": " + made.message();
        return nullptr;
    }
    local_backend::Options options;
    options.dataFile = folder.BackendFolder() / DataFolder::PLAYERS_FILE;
    options.certDir = folder.BackendFolder();
    options.titleId = titleId;
    return local_backend::LocalBackend::Start(options, error);
}

// A backend named on the command line is probed itself, whatever the settings say.
std::string ProbeAddress(const Settings& settings, const std::string& backendAddress,
                         bool backendGiven) {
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

} // namespace

int LocalRun::Execute() {
    std::optional<ScriptRunner::Script> script;
    if (m_options.scriptFile) {
        std::string error;
        script = ScriptRunner::ParseFile(*m_options.scriptFile, error);
        if (!script) {
            PrintError(error);
            return ExitCode::BAD_USAGE;
        }
    }

    // Declared first so that they outlive the runtime: its last transfers may still reach them.
    std::unique_ptr<local_backend::LocalBackend> backend;
    ClosedPort closedPort;
    StdoutLog log;
    bool reachedGame = false;
    auto runtime = std::make_unique<engine::Runtime>(MakeClock(m_options.simulatedClock));
    RegisterScenes();

    const std::string firstScene =
        m_options.scene.empty() ? std::string(SplashController::SCENE_NAME) : m_options.scene;
    if (!engine::SceneManager::IsRegistered(firstScene)) {
        PrintError("there is no scene \"" + firstScene + "\"");
        return ExitCode::BAD_USAGE;
    }
    for (const ScriptAction& action : script.value_or(ScriptRunner::Script{})) {
        if (action.kind == ScriptAction::Kind::WaitScene &&
            !engine::SceneManager::IsRegistered(action.argument)) {
            PrintError(m_options.scriptFile->string() + ":" + std::to_string(action.line) +
                       ": there is no scene \"" + action.argument + "\"");
            return ExitCode::BAD_USAGE;
        }
    }

    Settings settings;
    if (const auto file = SettingsFile(m_options)) {
        std::string error;
        auto loaded = Settings::Load(*file, error);
        if (!loaded) {
            PrintError("cannot read the settings: " + error);
            return ExitCode::FAILED;
        }
        settings = std::move(*loaded);
    }
    std::string address =
        WithoutTrailingSlash(m_options.backend.empty() ? settings.baseAddress : m_options.backend);
    if (address.empty() && m_options.caFile) {
        PrintError("--ca-file is for a backend at an address (--backend, or [playfab] "
                   "base_address in the settings)");
        return ExitCode::BAD_USAGE;
    }

    std::string error;
    const auto folder = DataFolder::Prepare(m_dataDir, error);
    if (!folder) {
        PrintError(error);
        return ExitCode::FAILED;
    }
    std::optional<std::string> deviceId = m_options.deviceId;
    if (!deviceId) {
        deviceId = folder->DeviceId(error);
        if (!deviceId) {
            PrintError(error);
            return ExitCode::FAILED;
        }
    }

    const auto& actions = script.value_or(ScriptRunner::Script{});
    if (!address.empty()) {
        for (const ScriptAction& action : actions) {
            if (action.kind == ScriptAction::Kind::Fault) {
                PrintError(m_options.scriptFile->string() + ":" + std::to_string(action.line) +
                           ": fault needs the local backend, not one at an address");
                return ExitCode::BAD_USAGE;
            }
        }
    }

    std::filesystem::path caFile = m_options.caFile.value_or(settings.extraCaFile);
    if (address.empty()) {
        backend = StartLocalBackend(*folder, settings.titleId, error);
        if (!backend) {
            PrintError("the local backend could not start: " + error);
            return ExitCode::FAILED;
        }
        address = backend->Address();
        caFile = backend->CertificatePath();
        engine::Log::Info("shell: local backend at " + address);
    }

    engine::SystemInfo::SetDeviceUniqueIdentifier(*deviceId);
    engine::PlayerPrefs::Open(folder->PrefsFile());
    Firebase::FirebaseSettings::DataFolder = folder->Path();
    engine::WebRequest::SetExtraCaFile(caFile);
    engine::WebRequest::SetCertificateAdvice(
        "--ca-file FILE trusts a server whose certificate, or its CA's, is in FILE");
    PlayFab::PlayFabSettings::TitleId = settings.titleId;
    PlayFab::PlayFabSettings::BaseAddress = address;
    GooglePlayGames::PlayGamesPlatform::Configure(SignIn(m_options.signIn, settings, address));
    const std::string probeAddress = ProbeAddress(settings, address, !m_options.backend.empty());
    Utility::InternetConnection::ProbeAddress = m_options.offline ? closedPort.Url() : probeAddress;

    LoginLog loginLog;
    engine::SceneManager::SceneLoaded().AddListener(
        [&reachedGame](engine::Scene scene, engine::LoadSceneMode mode) {
            engine::Log::Info("shell: scene \"" + scene.GetName() + "\" loaded" +
                              (mode == engine::LoadSceneMode::Additive ? " (additive)" : ""));
            if (scene.GetName() == kit::GUIEvents::GAME_SCENE) {
                reachedGame = true;
                engine::Application::Quit();
            }
        });
    engine::SceneManager::SceneUnloaded().AddListener([](engine::Scene scene) {
        engine::Log::Info("shell: scene \"" + scene.GetName() + "\" unloaded");
    });

    ButtonTapper tapper;
    DialogPrinter dialogs;
    std::optional<ScriptRunner> scriptRunner;
    if (script) {
        ScriptRunner::Hooks hooks;
        hooks.setOffline = [&closedPort, probeAddress](bool offline) {
            Utility::InternetConnection::ProbeAddress = offline ? closedPort.Url() : probeAddress;
            engine::Log::Info(offline ? "shell: offline from now on" : "shell: online again");
        };
        hooks.setFault = [&backend](const std::string& option) {
            std::string problem;
            auto fault = local_backend::Faults::FromOption(option, problem);
            backend->SetFault(fault->first, fault->second);
            engine::Log::Info("shell: the local backend's " + fault->first +
                              " calls fail from now on");
        };
        scriptRunner.emplace(std::move(*script), tapper, std::move(hooks));
    }
    std::optional<InteractivePrompt> prompt;
    if (m_options.interactive) {
        prompt.emplace(std::cin, std::cerr, tapper, !::isatty(STDIN_FILENO));
    }
    engine::Runtime& frames = *runtime;
    frames.AddFrameHook([&] {
        dialogs.Poll();
        if (scriptRunner && !scriptRunner->Step(frames.RealtimeSinceStartup())) {
            return;
        }
        if (prompt) {
            prompt->Poll();
        }
        tapper.TapWhenReady(PLAY_LABEL, true);
    });

    engine::SceneManager::LoadSceneAsync(firstScene, engine::LoadSceneMode::Single);
    const engine::Runtime::StopReason reason = frames.Run(m_options.maxSeconds);
    int code = ExitCode::QUIT;
    if (reachedGame) {
        code = ExitCode::REACHED_GAME;
    } else if (reason == engine::Runtime::StopReason::TimedOut) {
        engine::Log::Info("shell: time limit reached");
        code = ExitCode::TIMED_OUT;
    } else if (reason == engine::Runtime::StopReason::NoScenes) {
        engine::Log::Info("shell: no scene is left");
    } else {
        engine::Log::Info("shell: the application quit");
    }
    runtime.reset();
    engine::PlayerPrefs::Close();
    return code;
}

} // namespace app
