#include "app/RunPlan.hpp"

#include "app/RunLog.hpp"
#include "engine/AtomicFile.hpp"
#include "engine/Scene.hpp"
#include "platform/images/ImageCache.hpp"
#include "startup/SplashController.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <iterator>

namespace app {
namespace {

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

} // namespace

std::variant<RunPlan, RunPlan::Refusal> RunPlan::Read(const RunOptions& options,
                                                      const std::filesystem::path& dataDir,
                                                      const RunRecord* replayed) {
    const auto usage = [](std::string line) {
        return Refusal{ExitCode::BAD_USAGE, std::move(line)};
    };
    const auto failed = [](std::string line) { return Refusal{ExitCode::FAILED, std::move(line)}; };
    const auto at = [&options](const ScriptAction& action) {
        const std::string name = options.scriptFile ? options.scriptFile->string()
                                                    : options.replay->string() + ": the script";
        return name + ":" + std::to_string(action.line) + ": ";
    };
    RunPlan plan;
    if (replayed && replayed->start.script) {
        plan.script = replayed->script;
        std::erase_if(*plan.script, [](const ScriptAction& action) {
            return action.kind == ScriptAction::Kind::Dump ||
                   action.kind == ScriptAction::Kind::Screenshot;
        });
    } else if (options.scriptFile) {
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

    if (replayed) {
        plan.settings = replayed->settings;
    } else if (const auto file = SettingsFile(options)) {
        auto settings = Settings::Load(*file);
        if (!settings) {
            return failed("cannot read the settings: " + settings.Error());
        }
        plan.settings = std::move(*settings);
        if (options.record) {
            std::ifstream in(*file, std::ios::binary);
            plan.settingsText.assign(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
        }
        for (const std::string& warning : plan.settings.warnings) {
            RunLog::PrintWarning(warning);
        }
    }
    if (const auto start = local_backend::ParseTime(plan.settings.simulatedStart)) {
        plan.simulatedStart = *start;
    } else {
        return failed("the settings' [clock] simulated_start is not a time such as "
                      "2026-01-01T00:00:00Z: \"" +
                      plan.settings.simulatedStart + "\"");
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
    if (options.record) {
        if (const std::string outside = RunRecord::OutsideAddress(plan.settings);
            !outside.empty()) {
            return usage("--record: the settings' " + outside +
                         " points the run elsewhere, which a replay cannot reach; a recorded "
                         "run uses the local backend");
        }
    }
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
    for (const auto& target : {options.dumpAtExit, options.audioOut, options.record}) {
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
        RunLog::PrintWarning(*folder->Warning());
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

void RunPlan::RemoveStaleAsides(const RunOptions& options) const {
    for (const auto& target : {options.dumpAtExit, options.audioOut, options.record}) {
        if (target) {
            engine::AtomicFile::RemoveStaleAsidesOf(*target);
        }
    }
    if (script) {
        for (const ScriptAction& action : *script) {
            if (action.kind == ScriptAction::Kind::Dump ||
                action.kind == ScriptAction::Kind::Screenshot) {
                engine::AtomicFile::RemoveStaleAsidesOf(action.argument);
            }
        }
    }
    if (options.screenshots) {
        engine::AtomicFile::RemoveStaleAsidesIn(*options.screenshots);
    }
    images::ImageCache(folder->Path() / DataFolder::IMAGE_CACHE_FOLDER).RemoveStaleAsides();
}

} // namespace app
