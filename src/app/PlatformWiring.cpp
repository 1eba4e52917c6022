/*
 * Carries a run's plan and options into the places the rest of the program reads them from: the
 * local backend's options, process-wide platform settings, the answer latency and the script's
 * hooks. Configure sets the starting state, and the hooks from WorldHooks change parts of it while
 * a script runs. The backend address is the base for the sign-in endpoint and the default avatar
 * and probe addresses, so it is expected without a trailing slash.
 */
#include "app/PlatformWiring.hpp"

#include "backend/InternetConnection.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Screen.hpp"
#include "engine/SystemInfo.hpp"
#include "engine/WebRequest.hpp"
#include "platform/admob/AdNetwork.hpp"
#include "platform/firebase/FirebaseSettings.hpp"
#include "platform/gpgs/PlayGamesPlatform.hpp"
#include "platform/images/RemoteImage.hpp"
#include "platform/playfab/PlayFabSettings.hpp"
#include "ui/AvatarController.hpp"

#include <fmt/format.h>
#include <random>

namespace app {
namespace {

GooglePlayGames::SignInSettings SignIn(const SignInChoice& choice, const Settings& settings,
                                       const std::string& address) {
    using Outcome = GooglePlayGames::SignInSettings::Outcome;
    GooglePlayGames::SignInSettings signIn;
    // The fail message is copied only for Fail; the other outcomes leave it at its default.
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

} // namespace

engine::Result<std::unique_ptr<local_backend::LocalBackend>>
PlatformWiring::StartLocalBackend(const RunPlan& plan, const RunOptions& options) {
    // The plan must already have its folder, since it is dereferenced without a check here and in
    // Configure.
    const DataFolder& folder = *plan.folder;
    // Comes before the start because both the players file and the certificates are placed in this
    // folder; a failure here returns its error and no backend is started.
    if (auto made = DataFolder::MakePrivateFolder(folder.BackendFolder()); !made) {
        return engine::Failure{made.Error()};
    }
    local_backend::Options backendOptions;
    backendOptions.dataFile = folder.BackendFolder() / DataFolder::PLAYERS_FILE;
    backendOptions.certDir = folder.BackendFolder();
    backendOptions.titleId = plan.settings.titleId;
    if (options.simulatedClock) {
        // The start time is captured by value, so the clock does not depend on the plan's
        // lifetime. It returns that same instant on every call and does not advance.
        backendOptions.clock = [start = plan.simulatedStart] { return start; };
    }
    // A recorded run's replay makes up the same ids and tickets.
    if (options.simulatedClock || options.record) {
        // In other runs the seed is not handed to the backend, even if the options hold one.
        backendOptions.seed = options.seed;
    }
    std::string error;
    auto backend = local_backend::LocalBackend::Start(backendOptions, error);
    // A null backend means the start failed; the text it left in error becomes the failure.
    if (!backend) {
        return engine::Failure{error};
    }
    return backend;
}

std::string PlatformWiring::ProbeAddress(const Settings& settings,
                                         const std::string& backendAddress, bool backendGiven) {
    // A given backend wins over the probe address in the settings, so the connection check then
    // asks that backend. An empty setting falls back to the backend too.
    if (backendGiven || settings.probeAddress.empty()) {
        return backendAddress + "/";
    }
    return settings.probeAddress;
}

void PlatformWiring::Configure(const RunPlan& plan, const RunOptions& options,
                               const std::string& address, const std::filesystem::path& caFile,
                               const std::string& probeAddress) {
    engine::Screen::SetSize(plan.screen.width, plan.screen.height);
    engine::Screen::SetDpi(plan.screen.dpi);
    engine::Screen::SetOrientation(
        DeviceScreen::OrientationOf(plan.screen.width, plan.screen.height));
    // Both branches write, so a plan without a safe area also removes one left by an earlier call.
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
    AvatarController::PlaceholderAddress = plan.settings.avatarPlaceholderAddress.empty()
                                               ? address + "/static/avatar.png"
                                               : plan.settings.avatarPlaceholderAddress;
    // Works on a copy because the plan is const. A seed in the ad settings wins: with 5 there and
    // 9 in the options, 5 is used; the options' seed only fills a gap.
    GoogleMobileAds::Api::AdNetworkSettings ads = plan.settings.ads;
    if (!ads.seed && options.seed) {
        ads.seed = *options.seed;
    }
    GoogleMobileAds::Api::AdNetwork::Current().Configure(std::move(ads));
}

std::shared_ptr<AnswerLatency> PlatformWiring::AnswerFrames(const RunOptions& options) {
    // Without a seed a fresh random one is drawn, so the latencies need not repeat from run to
    // run.
    return AnswerLatency::Install(options.latency,
                                  options.seed ? *options.seed : std::random_device()());
}

// The hooks hold their own copy of the probe address and a share of the latency, but only a raw
// pointer to the backend, which must outlive them.
ScriptRunner::Hooks PlatformWiring::WorldHooks(std::string probeAddress,
                                               local_backend::LocalBackend* backend,
                                               std::shared_ptr<AnswerLatency> latency,
                                               bool simulatedClock) {
    ScriptRunner::Hooks hooks;
    // Offline is simulated by swapping the address the connection check probes; other addresses
    // are left alone. Going online puts back the captured address.
    hooks.setOffline = [probeAddress](bool offline) {
        Utility::InternetConnection::ProbeAddress = offline ? OFFLINE_PROBE : probeAddress;
        engine::Log::Info(offline ? "shell: offline from now on" : "shell: online again");
    };
    // Only a script without faults runs against a backend at an address.
    hooks.setFault = [backend, latency, simulatedClock](const std::string& option) {
        // The result is used without a check, so the option must be one that ParseFault accepts
        // under the same simulatedClock value.
        const auto fault = AnswerLatency::ParseFault(option, simulatedClock);
        if (fault->backend) {
            backend->SetFault(fault->operation, *fault->backend);
        }
        // Runs for every fault, with or without a backend part, so that the frame count reaches
        // the latency.
        latency->SetFault(*fault);
        const bool fails = fault->backend && (fault->backend->error || fault->backend->drop);
        const bool delayed = fault->backend && fault->backend->delay.count() > 0;
        // A frame count takes precedence over a backend delay in the message: 3 frames together
        // with a delay reads " 3 frames late", a delay alone " late", and neither adds nothing.
        const std::string lateness = fault->frames > 0
                                         ? fmt::format(" {} frames late", fault->frames)
                                     : delayed ? std::string(" late")
                                               : std::string();
        engine::Log::Info(fmt::format("shell: the local backend's {} calls {}{} from now on",
                                      fault->operation, fails ? "fail" : "answer", lateness));
    };
    return hooks;
}

} // namespace app
