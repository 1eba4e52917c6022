#include "app/ScriptRunner.hpp"

#include "app/LayoutCheck.hpp"
#include "app/OnScreen.hpp"
#include "app/Settings.hpp"
#include "engine/Application.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneInspector.hpp"
#include "engine/Screen.hpp"
#include "framework/audio/SoundManagerStruct.hpp"
#include "framework/core/Bool.hpp"
#include "local-backend/Faults.hpp"
#include "platform/admob/AdNetwork.hpp"
#include "platform/kit/LevelManager.hpp"
#include "render/Renderer.hpp"
#include "ui/UICrossSelling.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace app {
namespace {

constexpr std::string_view BLANKS = " \t\r";
// The design variable shared by what makes room for an ad banner at the bottom of the screen.
constexpr std::string_view BANNER_VARIABLE = "IsShowingBanner";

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

std::optional<double> Number(std::string_view text) {
    double value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    while (!(text = Trim(text)).empty()) {
        const auto blank = text.find_first_of(BLANKS);
        words.push_back(text.substr(0, blank));
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank);
    }
    return words;
}

struct NumbersAction {
    std::string_view verb;
    ScriptAction::Kind kind;
    const char* needs; // what the numbers are, for the error line
    std::size_t count;
};

constexpr NumbersAction NUMBERS_ACTIONS[] = {
    {"pointer", ScriptAction::Kind::Pointer, "X Y: two numbers of screen pixels", 2},
    {"press", ScriptAction::Kind::Press, "X Y: two numbers of screen pixels", 2},
    {"release", ScriptAction::Kind::Release, "X Y: two numbers of screen pixels", 2},
    {"drag", ScriptAction::Kind::Drag,
     "X1 Y1 X2 Y2 SECONDS: four numbers of screen pixels and the seconds, not negative", 5},
    {"tilt", ScriptAction::Kind::Tilt, "AX AY AZ: three numbers in g", 3},
    {"resize", ScriptAction::Kind::Resize, "W H: two whole numbers of pixels", 2},
    {"play-level", ScriptAction::Kind::PlayLevel, "N: a whole level number from 1 to 100000", 1},
    {"tap-banner", ScriptAction::Kind::TapBanner, "N: a whole banner number from 1 to 100000", 1},
};

// The action on one line, or the problem with it.
engine::Result<ScriptAction> ParseLine(std::string_view line) {
    const auto blank = line.find_first_of(BLANKS);
    const std::string_view verb = line.substr(0, blank);
    const std::string_view rest =
        blank == std::string_view::npos ? std::string_view() : Trim(line.substr(blank));
    ScriptAction action;
    // The actions that take the rest of the line as their one argument.
    static constexpr struct {
        std::string_view verb;
        ScriptAction::Kind kind;
        std::string_view argument;
    } TEXT_ACTIONS[] = {{"tap", ScriptAction::Kind::Tap, "a button label"},
                        {"wait-scene", ScriptAction::Kind::WaitScene, "a scene name"},
                        {"snapshot", ScriptAction::Kind::Snapshot, "a snapshot name"},
                        {"dump", ScriptAction::Kind::Dump, "a file name"},
                        {"screenshot", ScriptAction::Kind::Screenshot, "a file name"}};
    for (const auto& textAction : TEXT_ACTIONS) {
        if (verb == textAction.verb) {
            if (rest.empty()) {
                return engine::Failure{std::string(verb) + " needs " +
                                       std::string(textAction.argument)};
            }
            action.kind = textAction.kind;
            action.argument = rest;
            return action;
        }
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
    for (const NumbersAction& numbers : NUMBERS_ACTIONS) {
        if (verb != numbers.verb) {
            continue;
        }
        const auto words = Words(rest);
        const auto bad = [&] {
            return engine::Failure{std::string(verb) + " needs " + numbers.needs + ", not \"" +
                                   std::string(rest) + "\""};
        };
        if (words.size() != numbers.count) {
            return bad();
        }
        for (std::string_view word : words) {
            const auto value = Number(word);
            if (!value) {
                return bad();
            }
            action.numbers.push_back(*value);
        }
        const bool whole = numbers.kind == ScriptAction::Kind::Resize ||
                           numbers.kind == ScriptAction::Kind::PlayLevel ||
                           numbers.kind == ScriptAction::Kind::TapBanner;
        for (double value : action.numbers) {
            // A size's range is the screen's, checked below.
            const bool inRange =
                numbers.kind == ScriptAction::Kind::Resize || (value >= 1 && value <= 100'000);
            if (whole && (value != std::floor(value) || !inRange)) {
                return bad();
            }
        }
        if (numbers.kind == ScriptAction::Kind::Drag && action.numbers[4] < 0) {
            return bad();
        }
        if (numbers.kind == ScriptAction::Kind::Resize &&
            !DeviceScreen::Drawable(action.numbers[0], action.numbers[1])) {
            return engine::Failure{"resize needs a screen " + DeviceScreen::SizeLimits() +
                                   ", not \"" + std::string(rest) + "\""};
        }
        action.kind = numbers.kind;
        return action;
    }
    if (verb == "rotate" || verb == "banner") {
        const bool rotate = verb == "rotate";
        if (rotate ? rest != "portrait" && rest != "landscape" : rest != "on" && rest != "off") {
            return engine::Failure{std::string(verb) +
                                   (rotate ? " needs portrait or landscape" : " needs on or off") +
                                   ", not \"" + std::string(rest) + "\""};
        }
        action.kind = rotate ? ScriptAction::Kind::Rotate : ScriptAction::Kind::Banner;
        action.argument = rest;
        return action;
    }
    if (verb == "quit" || verb == "offline" || verb == "online" || verb == "back" ||
        verb == "check-layout") {
        if (!rest.empty()) {
            return engine::Failure{std::string(verb) + " takes nothing after it"};
        }
        action.kind = verb == "quit"      ? ScriptAction::Kind::Quit
                      : verb == "offline" ? ScriptAction::Kind::Offline
                      : verb == "online"  ? ScriptAction::Kind::Online
                      : verb == "back"    ? ScriptAction::Kind::Back
                                          : ScriptAction::Kind::CheckLayout;
        return action;
    }
    if (verb == "watch-ad" || verb == "skip-ad") {
        if (!rest.empty()) {
            return engine::Failure{std::string(verb) + " takes nothing after it"};
        }
        action.kind = verb == "watch-ad" ? ScriptAction::Kind::WatchAd : ScriptAction::Kind::SkipAd;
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

engine::Vector2 PointAt(const ScriptAction& action, std::size_t first) {
    return {static_cast<float>(action.numbers[first]),
            static_cast<float>(action.numbers[first + 1])};
}

// "shell: VERB N N ...", as the line was written.
void LogNumbers(std::string_view verb, const ScriptAction& action) {
    std::string line = "shell: " + std::string(verb);
    for (double value : action.numbers) {
        line += fmt::format(" {}", value);
    }
    engine::Log::Info(line);
}

// The part of `area` on the screen.
engine::Rect Clipped(const engine::Rect& area) {
    const auto width = static_cast<float>(engine::Screen::Width());
    const auto height = static_cast<float>(engine::Screen::Height());
    const float left = std::clamp(area.x, 0.0f, width);
    const float bottom = std::clamp(area.y, 0.0f, height);
    const float right = std::clamp(area.x + area.width, left, width);
    const float top = std::clamp(area.y + area.height, bottom, height);
    return {left, bottom, right - left, top - bottom};
}

// The screen's safe area: the run's own, clipped to the screen, or else the whole screen.
void ApplySafeArea(const std::optional<engine::Rect>& area) {
    if (area) {
        engine::Screen::SetSafeArea(Clipped(*area));
    } else {
        engine::Screen::ClearSafeArea();
    }
}

void Resize(int width, int height, const std::optional<engine::Rect>& safeArea) {
    engine::Screen::SetSize(width, height);
    engine::Screen::SetOrientation(DeviceScreen::OrientationOf(width, height));
    ApplySafeArea(safeArea);
}

// The button of the open cross-selling overlay's banner at `place` (from 1), if it takes taps.
engine::Button* BannerButton(std::size_t place) {
    const auto* view = engine::FindObjectOfType<UICrossSelling>();
    if (!view || view->Items().size() < place || !view->Items()[place - 1]) {
        return nullptr;
    }
    auto* button = view->Items()[place - 1]->GetGameObject()->GetComponent<engine::Button>();
    return button && OnScreen::TakesTaps(*button) ? button : nullptr;
}

} // namespace

void ScriptRunner::Rotate(bool landscape, std::optional<engine::Rect>& safeArea) {
    const int width = engine::Screen::Width();
    const int height = engine::Screen::Height();
    if (width != height && landscape == (height > width)) {
        engine::Screen::SetSize(height, width);
        if (safeArea) {
            // Turning a portrait phone to landscape left puts its top on the left and its left
            // side at the bottom; turning back undoes that.
            const engine::Rect area = *safeArea;
            const auto w = static_cast<float>(width);
            const auto h = static_cast<float>(height);
            safeArea = landscape
                           ? engine::Rect{h - area.y - area.height, area.x, area.height, area.width}
                           : engine::Rect{area.y, w - area.x - area.width, area.height, area.width};
        }
    }
    engine::Screen::SetOrientation(landscape ? engine::ScreenOrientation::LandscapeLeft
                                             : engine::ScreenOrientation::Portrait);
    ApplySafeArea(safeArea);
    engine::Log::Info(fmt::format("shell: rotate {} ({}x{})", landscape ? "landscape" : "portrait",
                                  engine::Screen::Width(), engine::Screen::Height()));
}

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
    const auto unreadable = [&file](const std::string& why) {
        return engine::Failure{"cannot read the script " + file.string() + ": " + why};
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return unreadable(std::strerror(errno));
    }
    // One byte past the limit tells a script that is too long from one that just fits; an
    // endless file such as /dev/zero stops there.
    std::string text(MAX_SCRIPT_BYTES + 1, '\0');
    std::size_t size = 0;
    int failure = 0;
    while (size < text.size()) {
        const ssize_t n = ::read(fd, text.data() + size, text.size() - size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failure = n < 0 ? errno : 0;
            break;
        }
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (failure != 0) {
        return unreadable(std::strerror(failure));
    }
    if (size > MAX_SCRIPT_BYTES) {
        return unreadable(
            fmt::format("it is longer than a script may be, from 0 to {} bytes", MAX_SCRIPT_BYTES));
    }
    text.resize(size);
    std::istringstream in(std::move(text));
    return Parse(in, file.string());
}

std::string ScriptRunner::Awaited(const ScriptAction& action) {
    switch (action.kind) {
    case ScriptAction::Kind::Tap:
        return "a button \"" + action.argument + "\" that takes taps";
    case ScriptAction::Kind::WaitScene:
        return "the scene \"" + action.argument + "\" to load";
    case ScriptAction::Kind::Wait:
        return fmt::format("{} s of clock time to pass", action.seconds);
    case ScriptAction::Kind::Drag:
        return "the drag to end";
    case ScriptAction::Kind::PlayLevel:
        return "the kit's level manager";
    case ScriptAction::Kind::TapBanner:
        return fmt::format("banner {} of a cross-selling overlay, taking taps", action.numbers[0]);
    case ScriptAction::Kind::WatchAd:
    case ScriptAction::Kind::SkipAd:
        return "a rewarded video to show";
    default:
        // The other actions are done within the frame that reaches them.
        return "its turn";
    }
}

bool ScriptRunner::StepDrag(const ScriptAction& action, double clockSeconds) {
    using PointerKind = engine::PointerEvent::Kind;
    const engine::Vector2 from = PointAt(action, 0);
    const engine::Vector2 to = PointAt(action, 2);
    const double seconds = action.numbers[4];
    if (!m_waitUntil) {
        LogNumbers("drag", action);
        engine::Input::QueuePointer(PointerKind::Down, from);
        m_waitUntil = clockSeconds;
        if (seconds > 0) {
            return false;
        }
    }
    const double done = seconds > 0 ? (clockSeconds - *m_waitUntil) / seconds : 1;
    if (done < 1) {
        // In double: the way between two far-apart floats may not fit in a float.
        const auto along = [done](float a, float b) {
            return static_cast<float>(a + (static_cast<double>(b) - a) * done);
        };
        engine::Input::QueuePointer(PointerKind::Move, {along(from.x, to.x), along(from.y, to.y)});
        return false;
    }
    engine::Input::QueuePointer(PointerKind::Up, to);
    m_waitUntil.reset();
    return true;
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
        case ScriptAction::Kind::Dump:
            if (auto written = engine::SceneInspector::Write(action.argument, OnScreen::Annotate);
                written) {
                engine::Log::Info("shell: scenes written to " + action.argument);
            } else {
                engine::Log::Error("shell: " + written.Error());
            }
            break;
        case ScriptAction::Kind::Screenshot: {
            render::Renderer renderer;
            renderer.Draw();
            if (auto written = renderer.WritePng(action.argument); written) {
                engine::Log::Info("shell: screen written to " + action.argument);
            } else {
                engine::Log::Error("shell: " + written.Error());
            }
            break;
        }
        case ScriptAction::Kind::CheckLayout: {
            const std::vector<std::string> violations = LayoutCheck::Violations();
            for (const std::string& violation : violations) {
                engine::Log::Error("shell: layout: " + violation);
            }
            engine::Log::Info(fmt::format("shell: layout checked, {} {}", violations.size(),
                                          violations.size() == 1 ? "violation" : "violations"));
            m_layoutFailed = m_layoutFailed || !violations.empty();
            break;
        }
        case ScriptAction::Kind::Back:
            engine::Log::Info("shell: back");
            engine::Input::QueueKeyDown(engine::KeyCode::Escape);
            break;
        case ScriptAction::Kind::Pointer:
        case ScriptAction::Kind::Press:
        case ScriptAction::Kind::Release: {
            using PointerKind = engine::PointerEvent::Kind;
            const bool press = action.kind == ScriptAction::Kind::Press;
            const bool release = action.kind == ScriptAction::Kind::Release;
            LogNumbers(press ? "press" : release ? "release" : "pointer", action);
            engine::Input::QueuePointer(press     ? PointerKind::Down
                                        : release ? PointerKind::Up
                                                  : PointerKind::Move,
                                        PointAt(action, 0));
            break;
        }
        case ScriptAction::Kind::Drag:
            if (!StepDrag(action, clockSeconds)) {
                return false;
            }
            break;
        case ScriptAction::Kind::Tilt:
            LogNumbers("tilt", action);
            engine::Input::SetAcceleration({static_cast<float>(action.numbers[0]),
                                            static_cast<float>(action.numbers[1]),
                                            static_cast<float>(action.numbers[2])});
            break;
        case ScriptAction::Kind::Rotate:
            Rotate(action.argument == "landscape", m_safeArea);
            break;
        case ScriptAction::Kind::Resize:
            LogNumbers("resize", action);
            Resize(static_cast<int>(action.numbers[0]), static_cast<int>(action.numbers[1]),
                   m_safeArea);
            break;
        case ScriptAction::Kind::Banner:
            engine::Log::Info("shell: banner " + action.argument);
            if (auto shown = BaseVariable::GetGameDesignStruct<Bool>(BANNER_VARIABLE)) {
                shown->Value = action.argument == "on";
            } else {
                engine::Log::Error(
                    fmt::format("shell: there is no design variable \"{}\"", BANNER_VARIABLE));
            }
            break;
        case ScriptAction::Kind::PlayLevel: {
            auto* levels = engine::FindObjectOfType<kit::LevelManager>();
            if (!levels) {
                return false;
            }
            LogNumbers("play-level", action);
            levels->PrepareLevel(static_cast<int>(action.numbers[0]));
            break;
        }
        case ScriptAction::Kind::TapBanner: {
            engine::Button* button = BannerButton(static_cast<std::size_t>(action.numbers[0]));
            if (!m_tapper.IsReady(button)) {
                return false;
            }
            LogNumbers("tap-banner", action);
            button->Click();
            ++m_next;
            // One tap a frame, as a finger would.
            return Done();
        }
        case ScriptAction::Kind::WatchAd:
        case ScriptAction::Kind::SkipAd: {
            auto& network = GoogleMobileAds::Api::AdNetwork::Current();
            if (!network.IsShowing()) {
                return false;
            }
            const bool watch = action.kind == ScriptAction::Kind::WatchAd;
            engine::Log::Info(watch ? "shell: watch-ad" : "shell: skip-ad");
            watch ? network.Watch() : network.Skip();
            break;
        }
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
