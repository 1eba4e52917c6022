#include "app/ScriptRunner.hpp"

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "framework/audio/SoundManagerStruct.hpp"
#include "local-backend/Faults.hpp"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <string_view>

namespace app {
namespace {

constexpr std::string_view BLANKS = " \t\r";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

std::optional<double> NonNegativeNumber(std::string_view text) {
    double value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0) {
        return std::nullopt;
    }
    return value;
}

// The action on one line, or the problem with it.
engine::Result<ScriptAction> ParseLine(std::string_view line) {
    const auto blank = line.find_first_of(BLANKS);
    const std::string_view verb = line.substr(0, blank);
    const std::string_view rest =
        blank == std::string_view::npos ? std::string_view() : Trim(line.substr(blank));
    ScriptAction action;
    if (verb == "tap" || verb == "wait-scene" || verb == "snapshot") {
        if (rest.empty()) {
            return engine::Failure{std::string(verb) + (verb == "tap" ? " needs a button label"
                                                        : verb == "snapshot"
                                                            ? " needs a snapshot name"
                                                            : " needs a scene name")};
        }
        action.kind = verb == "tap"        ? ScriptAction::Kind::Tap
                      : verb == "snapshot" ? ScriptAction::Kind::Snapshot
                                           : ScriptAction::Kind::WaitScene;
        action.argument = rest;
        return action;
    }
    if (verb == "wait") {
        const auto seconds = NonNegativeNumber(rest);
        if (!seconds) {
            return engine::Failure{"wait needs a number of seconds, not \"" + std::string(rest) +
                                   "\""};
        }
        action.kind = ScriptAction::Kind::Wait;
        action.seconds = *seconds;
        return action;
    }
    if (verb == "music-volume" || verb == "sound-volume") {
        const auto volume = NonNegativeNumber(rest);
        if (!volume || *volume > 1) {
            return engine::Failure{std::string(verb) + " needs a volume from 0 to 1, not \"" +
                                   std::string(rest) + "\""};
        }
        action.kind = verb == "music-volume" ? ScriptAction::Kind::MusicVolume
                                             : ScriptAction::Kind::SoundVolume;
        action.seconds = *volume;
        return action;
    }
    if (verb == "quit" || verb == "offline" || verb == "online") {
        if (!rest.empty()) {
            return engine::Failure{std::string(verb) + " takes nothing after it"};
        }
        action.kind = verb == "quit"      ? ScriptAction::Kind::Quit
                      : verb == "offline" ? ScriptAction::Kind::Offline
                                          : ScriptAction::Kind::Online;
        return action;
    }
    if (verb == "fault") {
        std::string error;
        if (!local_backend::Faults::FromOption(rest, error)) {
            return engine::Failure{"fault: " + error};
        }
        action.kind = ScriptAction::Kind::Fault;
        action.argument = rest;
        return action;
    }
    return engine::Failure{"unknown action \"" + std::string(verb) +
                           "\" (the actions: " + std::string(ScriptRunner::ACTIONS) + ")"};
}

} // namespace

engine::Result<ScriptRunner::Script> ScriptRunner::Parse(std::istream& in,
                                                         const std::string& name) {
    Script script;
    int number = 0;
    for (std::string text; std::getline(in, text);) {
        ++number;
        const std::string_view line = Trim(text);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        auto action = ParseLine(line);
        if (!action) {
            return engine::Failure{name + ":" + std::to_string(number) + ": " + action.Error()};
        }
        action->line = number;
        script.push_back(std::move(*action));
    }
    return script;
}

engine::Result<ScriptRunner::Script> ScriptRunner::ParseFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        return engine::Failure{"cannot read the script " + file.string()};
    }
    return Parse(in, file.string());
}

bool ScriptRunner::Step(double clockSeconds) {
    while (!Done()) {
        const ScriptAction& action = m_script[m_next];
        switch (action.kind) {
        case ScriptAction::Kind::Tap:
            if (m_tapper.TapWhenReady(action.argument)) {
                ++m_next;
            }
            // One tap a frame, as a finger would.
            return Done();
        case ScriptAction::Kind::WaitScene:
            if (!engine::SceneManager::GetSceneByName(action.argument).IsLoaded()) {
                return false;
            }
            break;
        case ScriptAction::Kind::Wait:
            if (!m_waitUntil) {
                m_waitUntil = clockSeconds + action.seconds;
            }
            if (clockSeconds < *m_waitUntil) {
                return false;
            }
            m_waitUntil.reset();
            break;
        case ScriptAction::Kind::Offline:
        case ScriptAction::Kind::Online:
            if (m_hooks.setOffline) {
                m_hooks.setOffline(action.kind == ScriptAction::Kind::Offline);
            }
            break;
        case ScriptAction::Kind::Fault:
            if (m_hooks.setFault) {
                m_hooks.setFault(action.argument);
            }
            break;
        case ScriptAction::Kind::MusicVolume:
        case ScriptAction::Kind::SoundVolume: {
            const bool music = action.kind == ScriptAction::Kind::MusicVolume;
            engine::Log::Info(
                fmt::format("shell: {} volume {}", music ? "music" : "sound", action.seconds));
            const auto volume = static_cast<float>(action.seconds);
            music ? Vantrel::SoundManagerStruct::ChangeMusicVolume(volume)
                  : Vantrel::SoundManagerStruct::ChangeSoundVolume(volume);
            break;
        }
        case ScriptAction::Kind::Snapshot:
            engine::Log::Info("shell: snapshot \"" + action.argument + "\"");
            Vantrel::SoundManagerStruct::ChangeSnapshot(action.argument);
            break;
        case ScriptAction::Kind::Quit:
            engine::Log::Info("shell: the script quits");
            engine::Application::Quit();
            ++m_next;
            return Done();
        }
        ++m_next;
    }
    return true;
}

} // namespace app
