// The start-up from launch ("Splash" loaded as the single scene) to "main" loaded, against the
// local backend over loopback HTTPS, on the simulated and on the real clock. Each launch is split
// into the intro clip, the backend round trips and what is left: the shell's own work and the
// frames it waits between one answer and the next request.
#include "app/scenes/Scenes.hpp"
#include "backend/InternetConnection.hpp"
#include "engine/Clock.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/SystemInfo.hpp"
#include "engine/VideoPlayer.hpp"
#include "engine/WebRequest.hpp"
#include "local-backend/Certificate.hpp"
#include "local-backend/LocalBackend.hpp"
#include "platform/firebase/FirebaseSettings.hpp"
#include "platform/gpgs/PlayGamesPlatform.hpp"
#include "platform/playfab/PlayFabSettings.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <dlfcn.h>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

enum class ClockKind { Simulated, Real };

constexpr const char* DEVICE_ID = "startup-bench-device";
// Twenty seconds of frames: far more than the intro and the round trips need.
constexpr std::uint64_t FRAME_LIMIT = 1200;
// A launch that hangs ends its process instead of the benchmark.
constexpr unsigned LAUNCH_SECONDS_LIMIT = 120;
// The requests that show the launch went through Google sign-in and the whole synchronisation.
const std::set<std::string> EXPECTED_PATHS = {"/",
                                              "/google/sign-in",
                                              "/Client/LoginWithGoogleAccount",
                                              "/Client/LinkCustomID",
                                              "/Client/GetPlayerCombinedInfo",
                                              "/Client/GetUserInventory"};

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One transfer of the engine, as libcurl was handed it and gave it back.
struct Transfer {
    CURL* easy = nullptr;
    std::uint64_t queuedFrame = 0;
    std::optional<std::uint64_t> collectedFrame;
    double collectedAt = 0;
    double answeredAt = -1; // when the backend had written its answer, from its log line
    std::string path;
    long connects = 0;
    curl_off_t tlsDoneUs = 0;
    curl_off_t totalUs = 0;
};

// The engine has no hook for its transfers, so the launch watches the two libcurl calls that
// bracket each one: the frame a request is queued in, and the frame its answer is collected in.
class TransferLog {
public:
    explicit TransferLog(const engine::Runtime& runtime) : m_runtime(runtime) {}

    void Queued(CURL* easy) {
        Transfer transfer;
        transfer.easy = easy;
        transfer.queuedFrame = m_runtime.FrameCount();
        transfers.push_back(transfer);
    }

    void Collected(CURL* easy) {
        for (auto it = transfers.rbegin(); it != transfers.rend(); ++it) {
            if (it->easy != easy || it->collectedFrame) {
                continue;
            }
            it->collectedFrame = m_runtime.FrameCount();
            it->collectedAt = Now();
            char* url = nullptr;
            if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) {
                it->path = PathOf(url);
            }
            curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &it->connects);
            curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &it->tlsDoneUs);
            curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &it->totalUs);
            return;
        }
    }

    std::vector<Transfer> transfers;

private:
    static std::string PathOf(const std::string& url) {
        const auto scheme = url.find("://");
        const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
        return slash == std::string::npos ? "/" : url.substr(slash);
    }

    const engine::Runtime& m_runtime;
};

// Set only in the process of one launch, while it runs.
TransferLog* g_transfers = nullptr;

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// These take the place of libcurl's own in this program and pass every call on; they only take
// note while a launch runs.
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
    using Function = CURLMcode (*)(CURLM*, CURL*);
    static const Function next = Next<Function>("curl_multi_add_handle");
    if (g_transfers) {
        g_transfers->Queued(easy);
    }
    return next(multi, easy);
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
    using Function = CURLMcode (*)(CURLM*, CURL*);
    static const Function next = Next<Function>("curl_multi_remove_handle");
    if (g_transfers) {
        g_transfers->Collected(easy);
    }
    return next(multi, easy);
}

namespace {

struct ServerLine {
    double at;
    std::string method;
    std::string path;
    int status = 0;
    bool used = false;
};

ServerLine ParseLine(double at, const std::string& line) {
    ServerLine parsed{at, {}, {}};
    std::istringstream in(line);
    in >> parsed.method >> parsed.path >> parsed.status;
    return parsed;
}

json Failure(std::string why) {
    return {{"ok", false}, {"error", std::move(why)}};
}

// One launch, from "Splash" to "main", in a process of its own: the Google Play Games sign-in
// stays signed in for the life of a process, and a second launch there would skip it.
json RunLaunch(ClockKind kind, const fs::path& certDir, const fs::path& dataDir) {
    std::mutex linesMutex;
    std::vector<ServerLine> lines;
    local_backend::Options options;
    options.certDir = certDir;
    options.log = [&](const std::string& line) {
        const double at = Now();
        std::lock_guard lock(linesMutex);
        lines.push_back(ParseLine(at, line));
    };
    std::string error;
    auto backend = local_backend::LocalBackend::Start(options, error);
    if (!backend) {
        return Failure("the local backend did not start: " + error);
    }
    if (engine::WebRequest::ExtraCaFile() != backend->CertificatePath()) {
        return Failure("the client does not trust the backend's certificate");
    }

    int errors = 0;
    std::string firstError;
    engine::Log::SetSink([&](engine::LogLevel level, double, std::string_view line) {
        if (level == engine::LogLevel::Error && errors++ == 0) {
            firstError = line;
        }
    });
    // The sink refers to the counts above, so it goes before they do.
    struct SinkReset {
        ~SinkReset() { engine::Log::SetSink({}); }
    } sinkReset;
    fs::create_directories(dataDir);
    engine::PlayerPrefs::Open(dataDir / "prefs.sqlite");
    Firebase::FirebaseSettings::DataFolder = dataDir;
    engine::SystemInfo::SetDeviceUniqueIdentifier(DEVICE_ID);
    PlayFab::PlayFabSettings::TitleId = options.titleId;
    PlayFab::PlayFabSettings::BaseAddress = backend->Address();
    Utility::InternetConnection::ProbeAddress = backend->Address() + "/";
    GooglePlayGames::SignInSettings signIn;
    signIn.endpoint = backend->Address() + "/google/sign-in";
    GooglePlayGames::PlayGamesPlatform::Configure(signIn);

    // Declared before the runtime, whose hooks and listeners below refer to them.
    std::vector<double> frameStart(1, 0);
    std::optional<std::pair<std::uint64_t, double>> introEnd;
    std::optional<std::pair<std::uint64_t, double>> mainLoaded;
    std::unique_ptr<engine::Clock> clock;
    if (kind == ClockKind::Real) {
        clock = std::make_unique<engine::RealClock>();
    } else {
        clock = std::make_unique<engine::SimulatedClock>();
    }
    engine::Runtime runtime(std::move(clock));
    app::RegisterScenes();

    // Added before any transfer, so it runs just before the transport's poll in each frame.
    runtime.AddFrameHook([&] {
        frameStart.resize(runtime.FrameCount() + 1);
        frameStart[runtime.FrameCount()] = Now();
    });
    engine::SceneManager::SceneLoaded().AddListener(
        [&](engine::Scene scene, engine::LoadSceneMode) {
            const std::string name = scene.GetName();
            if (name == "main" && !mainLoaded) {
                mainLoaded.emplace(runtime.FrameCount(), Now());
            }
            if (name != "Vinheta") {
                return;
            }
            for (auto* root : scene.GetRootGameObjects()) {
                for (auto* player : root->GetComponentsInChildren<engine::VideoPlayer>()) {
                    player->LoopPointReached.AddListener([&](engine::VideoPlayer*) {
                        if (!introEnd) {
                            introEnd.emplace(runtime.FrameCount(), Now());
                        }
                    });
                }
            }
        });

    TransferLog transfers(runtime);
    g_transfers = &transfers;
    const double launchedAt = Now();
    engine::SceneManager::LoadSceneAsync("Splash", engine::LoadSceneMode::Single);
    while (!mainLoaded && runtime.FrameCount() < FRAME_LIMIT) {
        runtime.RunFrame();
    }
    g_transfers = nullptr;

    if (errors > 0) {
        return Failure(
            fmt::format("the start-up logged {} error(s), the first: {}", errors, firstError));
    }
    if (!mainLoaded || !introEnd) {
        return Failure(fmt::format("\"main\" was not loaded within {} frames", FRAME_LIMIT));
    }
    const auto [mainFrame, mainAt] = *mainLoaded;
    const auto [introFrame, introAt] = *introEnd;
    {
        std::lock_guard lock(linesMutex);
        for (Transfer& transfer : transfers.transfers) {
            for (ServerLine& line : lines) {
                if (!line.used && line.path == transfer.path) {
                    line.used = true;
                    // The log line may come a moment after the client has read the answer.
                    transfer.answeredAt =
                        transfer.collectedFrame ? std::min(line.at, transfer.collectedAt) : line.at;
                    break;
                }
            }
        }
        std::set<std::string> answered;
        for (const ServerLine& line : lines) {
            if (line.status != 200) {
                return Failure(fmt::format("the backend answered {} {} with {}", line.method,
                                           line.path, line.status));
            }
            answered.insert(line.path);
        }
        for (const std::string& path : EXPECTED_PATHS) {
            if (!answered.contains(path)) {
                return Failure("the start-up made no request to " + path);
            }
        }
    }

    // A hop: the requests queued in one frame. Its answer is the last of them collected by the
    // time the next hop was queued (or "main" loaded); later ones ran alongside the chain.
    struct Hop {
        std::uint64_t queuedFrame;
        std::vector<const Transfer*> members;
    };
    std::vector<Hop> hops;
    long connections = 0;
    int requests = 0;
    for (const Transfer& transfer : transfers.transfers) {
        if (transfer.queuedFrame >= mainFrame) {
            continue;
        }
        ++requests;
        connections += transfer.connects;
        if (hops.empty() || hops.back().queuedFrame != transfer.queuedFrame) {
            hops.push_back({transfer.queuedFrame, {}});
        }
        hops.back().members.push_back(&transfer);
    }
    double roundTrip = 0;
    std::uint64_t shellFrames = 0;
    json trace = json::array();
    for (std::size_t i = 0; i < hops.size(); ++i) {
        const bool last = i + 1 == hops.size();
        const std::uint64_t next = last ? mainFrame : hops[i + 1].queuedFrame;
        const Transfer* answer = nullptr;
        for (const Transfer* member : hops[i].members) {
            if (member->collectedFrame && *member->collectedFrame <= next &&
                (!answer || *member->collectedFrame > *answer->collectedFrame ||
                 (*member->collectedFrame == *answer->collectedFrame &&
                  member->answeredAt > answer->answeredAt))) {
                answer = member;
            }
        }
        if (!answer || answer->answeredAt < 0) {
            return Failure(fmt::format("the hop queued in frame {} had no answer before the next",
                                       hops[i].queuedFrame));
        }
        // The transport sends what was queued at its poll in the next frame.
        const std::uint64_t sentFrame = hops[i].queuedFrame + 1;
        const double inFlight = answer->answeredAt - frameStart.at(sentFrame);
        roundTrip += inFlight;
        // Frames from the answer to the next request on the wire, or to "main" loaded.
        shellFrames += (last ? mainFrame : next + 1) - *answer->collectedFrame;
        for (const Transfer* member : hops[i].members) {
            trace.push_back({{"hop", i},
                             {"path", member->path},
                             {"onPath", member == answer},
                             {"queued", member->queuedFrame},
                             {"collected", member->collectedFrame.value_or(0)},
                             {"answeredMs", (member->answeredAt - frameStart.at(sentFrame)) * 1e3},
                             {"connects", member->connects},
                             {"tlsDoneMs", static_cast<double>(member->tlsDoneUs) / 1e3},
                             {"totalMs", static_cast<double>(member->totalUs) / 1e3}});
        }
    }
    return {{"ok", true},
            {"total", mainAt - launchedAt},
            {"intro", introAt - launchedAt},
            {"roundTrip", roundTrip},
            {"frames", mainFrame},
            {"introFrames", introFrame},
            {"hops", hops.size()},
            {"shellFrames", shellFrames},
            {"requests", requests},
            {"connections", connections},
            {"trace", std::move(trace)}};
}

// Runs `work` in a child process and returns what it answered; a child that fails or dies says
// so in the answer.
json InChild(const std::function<json()>& work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return Failure("cannot make a pipe");
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return Failure("cannot fork");
    }
    if (child == 0) {
        close(pipeEnds[0]);
        alarm(LAUNCH_SECONDS_LIMIT);
        json answer;
        try {
            answer = work();
        } catch (const std::exception& failure) {
            answer = Failure(std::string("the launch threw: ") + failure.what());
        }
        const std::string text = answer.dump();
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = write(pipeEnds[1], text.data() + written, text.size() - written);
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        // No exit handlers: the process-wide state it shares with the parent (temporary files
        // among it) belongs to the parent.
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return Failure(WIFSIGNALED(status)
                           ? fmt::format("the launch ended by signal {}", WTERMSIG(status))
                           : "the launch failed");
    }
    auto answer = json::parse(text, nullptr, false);
    return answer.is_object() ? answer : Failure("the launch answered nothing readable");
}

void PrintTrace(const json& launch) {
    for (const auto& row : launch["trace"]) {
        std::fprintf(stderr,
                     "hop %d%s %-34s queued %3d collected %3d answered %8.3f ms connects %d "
                     "tls %8.3f ms total %8.3f ms\n",
                     row["hop"].get<int>(), row["onPath"].get<bool>() ? "*" : " ",
                     row["path"].get<std::string>().c_str(), row["queued"].get<int>(),
                     row["collected"].get<int>(), row["answeredMs"].get<double>(),
                     row["connects"].get<int>(), row["tlsDoneMs"].get<double>(),
                     row["totalMs"].get<double>());
    }
}

void BM_StartupLaunch(benchmark::State& state, ClockKind kind) {
    const fs::path dir = fs::temp_directory_path() /
                         fmt::format("startup-bench-{}-{:08x}", getpid(), std::random_device{}());
    std::string error;
    // Made once here, so that no launch pays for the key and every launch trusts the same file.
    const auto certificate = local_backend::Certificate::EnsureSelfSigned(dir / "backend", error);
    if (!certificate) {
        state.SkipWithError(("no certificate for the local backend: " + error).c_str());
        return;
    }
    const fs::path previousCa = engine::WebRequest::ExtraCaFile();
    engine::WebRequest::SetExtraCaFile(certificate->cert);
    const bool trace = std::getenv("STARTUP_BENCH_TRACE") != nullptr;

    double total = 0, intro = 0, roundTrip = 0, frames = 0, hops = 0, framesPerHop = 0;
    double shellFramesPerHop = 0, requests = 0, connections = 0;
    int launches = 0;
    for (auto _ : state) {
        const fs::path data = dir / fmt::format("data-{}", launches);
        const json launch = InChild([&] { return RunLaunch(kind, dir / "backend", data); });
        if (!launch.value("ok", false)) {
            state.SkipWithError(launch.value("error", std::string("the launch failed")).c_str());
            break;
        }
        ++launches;
        state.SetIterationTime(launch["total"].get<double>());
        const double launchHops = launch["hops"].get<double>();
        total += launch["total"].get<double>();
        intro += launch["intro"].get<double>();
        roundTrip += launch["roundTrip"].get<double>();
        frames += launch["frames"].get<double>();
        hops += launchHops;
        framesPerHop +=
            (launch["frames"].get<double>() - launch["introFrames"].get<double>()) / launchHops;
        shellFramesPerHop += launch["shellFrames"].get<double>() / launchHops;
        requests += launch["requests"].get<double>();
        connections += launch["connections"].get<double>();
        if (trace) {
            PrintTrace(launch);
        }
        std::error_code ignored;
        fs::remove_all(data, ignored);
    }
    if (launches > 0) {
        const double n = launches;
        state.counters["total_ms"] = total / n * 1e3;
        state.counters["intro_ms"] = intro / n * 1e3;
        state.counters["round_trip_ms"] = roundTrip / n * 1e3;
        state.counters["shell_ms"] = (total - intro - roundTrip) / n * 1e3;
        state.counters["frames"] = frames / n;
        state.counters["hops"] = hops / n;
        // Every frame after the intro, per hop: what a hop costs the player.
        state.counters["frames_per_hop"] = framesPerHop / n;
        // From an answer to the next request on the wire (or to "main"): what the shell adds.
        state.counters["shell_frames_per_hop"] = shellFramesPerHop / n;
        state.counters["requests"] = requests / n;
        state.counters["connections"] = connections / n;
    }
    engine::WebRequest::SetExtraCaFile(previousCa);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// A simulated launch takes tens of milliseconds; a real one sits through the 3 s intro.
BENCHMARK_CAPTURE(BM_StartupLaunch, simulated_clock, ClockKind::Simulated)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_StartupLaunch, real_clock, ClockKind::Real)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
