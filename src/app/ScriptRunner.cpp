/*
 * Reads scripts and plays them against the running application. Parse and ParseFile turn text into
 * a list of actions, with ParseLine checking the argument against the Shape that the verb has in
 * Definitions. Step, meant to be called once a frame, looks up the action's definition by its kind
 * and calls the step function there, moving down the list until an action has to wait or ends the
 * frame. What lasts over frames lives in the runner, such as m_waitUntil, which "wait" and "drag"
 * share. The same table yields the help and error texts, so a verb is described in one place.
 */
#include "app/ScriptRunner.hpp"

#include "app/AnswerLatency.hpp"
#include "app/LayoutCheck.hpp"
#include "app/OnScreen.hpp"
#include "app/Settings.hpp"
#include "engine/Application.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Overloaded.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneInspector.hpp"
#include "engine/Screen.hpp"
#include "framework/audio/SoundManagerStruct.hpp"
#include "framework/core/Bool.hpp"
#include "platform/admob/AdNetwork.hpp"
#include "platform/kit/LevelManager.hpp"
#include "platform/kit/PowerUpsMenu.hpp"
#include "render/Renderer.hpp"
#include "ui/UICrossSelling.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <limits>
#include <sstream>
#include <string_view>
#include <unistd.h>
#include <variant>

namespace app {
namespace {

// The carriage return counts as a blank, so a script with CRLF line ends reads like any other;
// getline has taken the newline itself.
constexpr std::string_view BLANKS = " \t\r";
// The design variable shared by what makes room for an ad banner at the bottom of the screen.
constexpr std::string_view BANNER_VARIABLE = "IsShowingBanner";

std::string_view Trim(std::string_view text) {
    // Text of blanks alone gives an empty view. The result points into "text" and lives no longer
    // than the string behind it.
    const auto first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

std::optional<double> Number(std::string_view text) {
    double value = 0;
    // from_chars ignores the locale, skips no blanks and takes no leading plus sign. It has to
    // stop at the very end of the text, so "5px" fails; "inf" and "nan", which it does parse, fail
    // the finite test.
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    // Each turn cuts the first word off what is left: " 10  20 " gives "10", then "20". When no
    // blank follows, substr takes all the rest and the loop ends on an empty view. The words are
    // views into the caller's text.
    while (!(text = Trim(text)).empty()) {
        const auto blank = text.find_first_of(BLANKS);
        words.push_back(text.substr(0, blank));
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank);
    }
    return words;
}

// The shapes of an action's argument, each with what the error line says it needs.

// A range of numbers, both ends included.
struct Range {
    // Open by default, so a shape that names only one end sets no limit at the other.
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();

    bool Holds(double value) const { return value >= min && value <= max; }
};

// Nothing after the verb.
struct Nothing {};

// The rest of the line, as the action's `argument`.
struct Text {
    std::string_view names; // "a button label"
};

// One number, as the action's `seconds`.
struct OneNumber {
    std::string_view needs; // "a volume from 0 to 1"
    Range range;
};

// Numbers separated by blanks, as the action's `numbers`.
struct Numbers {
    std::string_view needs; // "X Y: two numbers of screen pixels"
    // Has to be at least 1, since ParseLine looks at the last number once the count has matched.
    std::size_t count = 0;
    bool whole = false;
    // Holds for all the numbers, the last one included; "last" comes on top of it.
    Range each = {};
    Range last = {}; // the last number's, as well
    // The screen's limits hold for the two numbers together (DeviceScreen).
    bool screenSize = false;
};

// One word of a set, as the action's `argument`.
struct OneWord {
    std::array<std::string_view, 2> words;
};

// The local backend's `--fault` option, as the action's `argument`.
struct FaultOption {};

using Shape = std::variant<Nothing, Text, OneNumber, Numbers, OneWord, FaultOption>;

// "first" is the index of the x: a drag has its start at 0 and its end at 2. ParseLine has checked
// the count of numbers, so both indexes exist for the verbs that call this.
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
    // With "left" as the lower bound the width cannot be negative. On a screen 1080 wide, an area
    // at 1000 with a width of 200 keeps 1000 to 1080, and one that starts at 2000 shrinks to a
    // width of 0 at the edge. The height works the same way.
    const float right = std::clamp(area.x + area.width, left, width);
    const float top = std::clamp(area.y + area.height, bottom, height);
    return {left, bottom, right - left, top - bottom};
}

// The screen's safe area: the run's own, clipped to the screen, or else the whole screen.
void ApplySafeArea(const std::optional<engine::Rect>& area) {
    if (area) {
        // The screen gets a clipped copy. The run's own area stays whole, so it comes back in full
        // when the screen grows again.
        engine::Screen::SetSafeArea(Clipped(*area));
    } else {
        engine::Screen::ClearSafeArea();
    }
}

void Resize(int width, int height, const std::optional<engine::Rect>& safeArea) {
    // The size goes first, as the clipping measures against the screen's current size. Unlike
    // Rotate, this does not turn the run's own area.
    engine::Screen::SetSize(width, height);
    engine::Screen::SetOrientation(DeviceScreen::OrientationOf(width, height));
    ApplySafeArea(safeArea);
}

// The button of the open cross-selling overlay's banner at `place` (from 1), if it takes taps.
engine::Button* BannerButton(std::size_t place) {
    const auto* view = engine::FindObjectOfType<UICrossSelling>();
    // Fewer banners than "place", or an empty entry there, gives null and the caller can ask again
    // in the next frame. "place" has to be 1 or more, which the verb's range sees to; 0 would
    // index before the first banner.
    if (!view || view->Items().size() < place || !view->Items()[place - 1]) {
        return nullptr;
    }
    auto* button = view->Items()[place - 1]->GetGameObject()->GetComponent<engine::Button>();
    return button && OnScreen::TakesTaps(*button) ? button : nullptr;
}

// The "Comprar" button of booster `kind` in the open power-ups panel, if it takes taps.
engine::Button* BuyButton(std::string_view kind) {
    const auto* menu = engine::FindObjectOfType<kit::PowerUpsMenu>();
    const auto type = kit::BoosterTypeFromName(kind);
    // A missing panel and an unknown booster name give null, as does a button that takes no taps,
    // so the caller sees one answer for all the reasons to wait.
    engine::Button* button = menu && type ? menu->BuyButton(*type) : nullptr;
    return button && OnScreen::TakesTaps(*button) ? button : nullptr;
}

} // namespace

// One verb of the script language. The entries below use designated initialisers, which C++ wants
// in the order of declaration, so moving a member here means reordering the entries. An action
// whose step can return Waiting has to set "awaited" as well, as Awaited reads it; one that is
// done in its first frame leaves it null.
struct ScriptRunner::Definition {
    std::string_view verb;
    std::string_view argument = {}; // as help texts name it: "LABEL", "X Y"; empty for none
    ScriptAction::Kind kind;
    Shape shape;
    std::string_view meaning; // the README's words
    // Carries the action on, once each frame until it is done.
    Progress (*step)(ScriptRunner& runner, const ScriptAction& action, double clockSeconds);
    // What it waits for, for an action that may last over frames.
    std::string (*awaited)(const ScriptAction& action) = nullptr;

    std::string Usage() const {
        return argument.empty() ? std::string(verb) : fmt::format("{} {}", verb, argument);
    }
};

// The one table of verbs, built at the first call and kept until the program ends, so references
// into it stay good. The step lambdas ahead of it serve two or three verbs each and tell them
// apart by the action's kind. The entries hold plain function pointers, so a step function can
// capture nothing, and what it must remember goes into "runner".
const std::vector<ScriptRunner::Definition>& ScriptRunner::Definitions() {
    using Kind = ScriptAction::Kind;
    constexpr auto connectivity = [](ScriptRunner& runner, const ScriptAction& action, double) {
        // A runner without the hook lets the action pass as done, so the script does not hang on
        // it.
        if (runner.m_hooks.setOffline) {
            runner.m_hooks.setOffline(action.kind == Kind::Offline);
        }
        return Progress::Done;
    };
    constexpr auto volume = [](ScriptRunner&, const ScriptAction& action, double) {
        const bool music = action.kind == Kind::MusicVolume;
        engine::Log::Info(
            fmt::format("shell: {} volume {}", music ? "music" : "sound", action.seconds));
        // The range from 0 to 1 was checked while parsing, so nothing is clamped here.
        const auto value = static_cast<float>(action.seconds);
        music ? Vantrel::SoundManagerStruct::ChangeMusicVolume(value)
              : Vantrel::SoundManagerStruct::ChangeSoundVolume(value);
        return Progress::Done;
    };
    constexpr auto pointer = [](ScriptRunner&, const ScriptAction& action, double) {
        using PointerKind = engine::PointerEvent::Kind;
        const bool press = action.kind == Kind::Press;
        const bool release = action.kind == Kind::Release;
        LogNumbers(press ? "press" : release ? "release" : "pointer", action);
        engine::Input::QueuePointer(press     ? PointerKind::Down
                                    : release ? PointerKind::Up
                                              : PointerKind::Move,
                                    PointAt(action, 0));
        // Does not end the frame: a press, a move and a release on successive lines are queued in
        // one frame, in that order. A script that wants them apart puts a "wait" between them.
        return Progress::Done;
    };
    constexpr auto ad = [](ScriptRunner&, const ScriptAction& action, double) {
        auto& network = GoogleMobileAds::Api::AdNetwork::Current();
        // Asked anew each frame, since the video may open long after the script gets here. Once it
        // shows, the action is done without ending the frame, and the next line gets its turn at
        // once.
        if (!network.IsShowing()) {
            return Progress::Waiting;
        }
        const bool watch = action.kind == Kind::WatchAd;
        engine::Log::Info(watch ? "shell: watch-ad" : "shell: skip-ad");
        watch ? network.Watch() : network.Skip();
        return Progress::Done;
    };
    constexpr auto video = [](const ScriptAction&) {
        return std::string("a rewarded video to show");
    };
    // The level in play once it takes moves: its board still and no question open.
    constexpr auto levelReady = [](const ScriptAction&) {
        return std::string("a level in play that takes moves");
    };
    constexpr auto endLevel = [](ScriptRunner&, const ScriptAction& action, double) {
        auto* levels = engine::FindObjectOfType<kit::LevelManager>();
        // No level manager and a level that takes no moves yet are the same here: wait. The log
        // line comes before the call, so it stands ahead of anything that the ending logs.
        if (!levels || !levels->TakesMoves()) {
            return Progress::Waiting;
        }
        const bool win = action.kind == Kind::WinLevel;
        engine::Log::Info(win ? "shell: win-level" : "shell: lose-level");
        win ? levels->WinLevel() : levels->LoseLevel();
        return Progress::Done;
    };
    constexpr Text fileName{"a file name"};
    constexpr Numbers point{.needs = "X Y: two numbers of screen pixels", .count = 2};
    // Shared by "play-level", "tap-banner" and "tap-any", which all count from 1. The lower bound
    // lets the last two subtract 1 without going below zero.
    constexpr Range level{1, 100'000};

    static const std::vector<Definition> definitions = {
        {.verb = "tap",
         .argument = "LABEL",
         .kind = Kind::Tap,
         .shape = Text{"a button label"},
         .meaning = "waits until a button with that label is shown and takes taps, then taps it",
         .step =
             [](ScriptRunner& runner, const ScriptAction& action, double) {
                 // One tap a frame, as a finger would.
                 return runner.m_tapper.TapWhenReady(action.argument) ? Progress::DoneEndsFrame
                                                                      : Progress::Waiting;
             },
         .awaited =
             [](const ScriptAction& action) {
                 return "a button \"" + action.argument + "\" that takes taps";
             }},
        {.verb = "wait-scene",
         .argument = "NAME",
         .kind = Kind::WaitScene,
         .shape = Text{"a scene name"},
         .meaning = "waits until that scene is loaded",
         .step =
             [](ScriptRunner&, const ScriptAction& action, double) {
                 // Asks for the scene's state, not for a new load, so a scene that is loaded
                 // already lets the script through at once.
                 return engine::SceneManager::GetSceneByName(action.argument).IsLoaded()
                            ? Progress::Done
                            : Progress::Waiting;
             },
         .awaited =
             [](const ScriptAction& action) {
                 return "the scene \"" + action.argument + "\" to load";
             }},
        {.verb = "wait",
         .argument = "SECONDS",
         .kind = Kind::Wait,
         .shape = OneNumber{.needs = "a number of seconds", .range = {.min = 0}},
         .meaning = "waits that many seconds of clock time",
         .step =
             [](ScriptRunner& runner, const ScriptAction& action, double clockSeconds) {
                 // The first call fixes the end time and later ones compare with it. Reached at
                 // 2.0 s, a wait of 0.5 ends in the first frame at 2.5 s or later; a wait of 0 is
                 // over in the call that starts it.
                 if (!runner.m_waitUntil) {
                     runner.m_waitUntil = clockSeconds + action.seconds;
                 }
                 if (clockSeconds < *runner.m_waitUntil) {
                     return Progress::Waiting;
                 }
                 // An empty value tells the next "wait" or "drag" that it has not begun; left set,
                 // it would cut that one short. The next wait counts from the clock at which it is
                 // reached, so the time a late frame ran over is not taken off it.
                 runner.m_waitUntil.reset();
                 return Progress::Done;
             },
         .awaited =
             [](const ScriptAction& action) {
                 return fmt::format("{} s of clock time to pass", action.seconds);
             }},
        {.verb = "quit",
         .kind = Kind::Quit,
         .shape = Nothing{},
         .meaning = "quits the application (exit code 3)",
         .step =
             [](ScriptRunner&, const ScriptAction&, double) {
                 engine::Log::Info("shell: the script quits");
                 engine::Application::Quit();
                 // Ends the frame, so the lines after a quit do not run in the frame that asked
                 // for it.
                 return Progress::DoneEndsFrame;
             }},
        {.verb = "offline",
         .kind = Kind::Offline,
         .shape = Nothing{},
         .meaning = "the connectivity probe fails from now on",
         .step = connectivity},
        {.verb = "online",
         .kind = Kind::Online,
         .shape = Nothing{},
         .meaning = "the probe passes again",
         .step = connectivity},
        {.verb = "fault",
         .argument = "OPERATION:ITEMS",
         .kind = Kind::Fault,
         .shape = FaultOption{},
         .meaning = "the local backend's next calls of an operation fail (or answer late), as "
                    "`shell-backend --fault OPERATION:ITEMS` says, e.g. `fault "
                    "GetUserInventory:ServiceUnavailable,message=Fora do ar`; one item more, "
                    "`frames=N`, answers N frames after the call (N/60 s on the real clock); on "
                    "the simulated clock a `delay=MS` is clock time too",
         .step =
             [](ScriptRunner& runner, const ScriptAction& action, double) {
                 // The text goes on as written; ParseLine has already refused one that
                 // AnswerLatency cannot parse. As with connectivity, a runner without the hook
                 // counts the action as done.
                 if (runner.m_hooks.setFault) {
                     runner.m_hooks.setFault(action.argument);
                 }
                 return Progress::Done;
             }},
        {.verb = "music-volume",
         .argument = "V",
         .kind = Kind::MusicVolume,
         .shape = OneNumber{.needs = "a volume from 0 to 1", .range = {0, 1}},
         .meaning = "sets the music volume (0 to 1), as a settings slider would: kept in the store "
                    "for later runs",
         .step = volume},
        {.verb = "sound-volume",
         .argument = "V",
         .kind = Kind::SoundVolume,
         .shape = OneNumber{.needs = "a volume from 0 to 1", .range = {0, 1}},
         .meaning = "the same for the sound effects",
         .step = volume},
        {.verb = "snapshot",
         .argument = "NAME",
         .kind = Kind::Snapshot,
         .shape = Text{"a snapshot name"},
         .meaning = "switches the mixer to a snapshot: `Default`, `Quiet` (the music ducked) or "
                    "`Mute`",
         .step =
             [](ScriptRunner&, const ScriptAction& action, double) {
                 engine::Log::Info("shell: snapshot \"" + action.argument + "\"");
                 // The parser takes any text as a name, so a misspelt snapshot is not an error of
                 // the script: it gets as far as this call.
                 Vantrel::SoundManagerStruct::ChangeSnapshot(action.argument);
                 return Progress::Done;
             }},
        {.verb = "back",
         .kind = Kind::Back,
         .shape = Nothing{},
         .meaning = "presses the phone's back button (the Escape key)",
         .step =
             [](ScriptRunner&, const ScriptAction&, double) {
                 engine::Log::Info("shell: back");
                 // Queues only the key going down, the same call the replay makes for a recorded
                 // back.
                 engine::Input::QueueKeyDown(engine::KeyCode::Escape);
                 return Progress::Done;
             }},
        {.verb = "pointer",
         .argument = "X Y",
         .kind = Kind::Pointer,
         .shape = point,
         .meaning = "moves the pointer there",
         .step = pointer},
        {.verb = "press",
         .argument = "X Y",
         .kind = Kind::Press,
         .shape = point,
         .meaning = "the pointer goes down there",
         .step = pointer},
        {.verb = "release",
         .argument = "X Y",
         .kind = Kind::Release,
         .shape = point,
         .meaning = "the pointer comes up there: a press and a release on a button tap it, which "
                    "the log says once, as a tap",
         .step = pointer},
        {.verb = "drag",
         .argument = "X1 Y1 X2 Y2 SECONDS",
         .kind = Kind::Drag,
         .shape = Numbers{.needs = "X1 Y1 X2 Y2 SECONDS: four numbers of screen pixels and the "
                                   "seconds, not negative",
                          .count = 5,
                          .last = {.min = 0}},
         .meaning = "presses at the first point, moves along the line every frame for that many "
                    "seconds of clock time and releases at the second point; the script waits "
                    "until it is done",
         .step =
             [](ScriptRunner& runner, const ScriptAction& action, double clockSeconds) {
                 // Does not end the frame, so the line after a drag can still run in the frame of
                 // the release.
                 return runner.StepDrag(action, clockSeconds) ? Progress::Done : Progress::Waiting;
             },
         .awaited = [](const ScriptAction&) { return std::string("the drag to end"); }},
        {.verb = "tilt",
         .argument = "AX AY AZ",
         .kind = Kind::Tilt,
         .shape = Numbers{.needs = "AX AY AZ: three numbers in g", .count = 3},
         .meaning = "the device's acceleration, in g (lying flat face up: `0 0 -1`)",
         .step =
             [](ScriptRunner&, const ScriptAction& action, double) {
                 LogNumbers("tilt", action);
                 // Sets all three axes together, so a script that means to change one has to
                 // repeat the other two.
                 engine::Input::SetAcceleration({static_cast<float>(action.numbers[0]),
                                                 static_cast<float>(action.numbers[1]),
                                                 static_cast<float>(action.numbers[2])});
                 return Progress::Done;
             }},
        {.verb = "rotate",
         .argument = "portrait|landscape",
         .kind = Kind::Rotate,
         .shape = OneWord{{"portrait", "landscape"}},
         .meaning = "turns the phone: width and height swap when the shape changes, and a safe "
                    "area of the run's own turns with it",
         .step =
             [](ScriptRunner& runner, const ScriptAction& action, double) {
                 // The runner's area goes by reference and comes back turned, which is what a
                 // later "rotate" or "resize" then starts from.
                 Rotate(action.argument == "landscape", runner.m_safeArea);
                 return Progress::Done;
             }},
        {.verb = "resize",
         .argument = "W H",
         .kind = Kind::Resize,
         .shape = Numbers{.needs = "W H: two whole numbers of pixels",
                          .count = 2,
                          .whole = true,
                          .screenSize = true},
         .meaning = "a new screen size (whole pixels, within the limits of `--screen`); portrait "
                    "or landscape follows the shape; the safe area is the whole screen, or the "
                    "run's own clipped to the screen",
         .step =
             [](ScriptRunner& runner, const ScriptAction& action, double) {
                 LogNumbers("resize", action);
                 // The shape has asked for whole numbers within the screen's limits, so the casts
                 // drop no fraction. The safe area is only read here: a small size does not cut
                 // down the runner's copy.
                 Resize(static_cast<int>(action.numbers[0]), static_cast<int>(action.numbers[1]),
                        runner.m_safeArea);
                 return Progress::Done;
             }},
        {.verb = "banner",
         .argument = "on|off",
         .kind = Kind::Banner,
         .shape = OneWord{{"on", "off"}},
         .meaning = "says an ad banner is showing at the bottom of the screen, or not (the design "
                    "variable \"IsShowingBanner\")",
         .step =
             [](ScriptRunner&, const ScriptAction& action, double) {
                 engine::Log::Info("shell: banner " + action.argument);
                 // A missing variable is an error line and not something to wait for: the action
                 // is done either way, and the script goes on.
                 if (auto shown = BaseVariable::GetGameDesignStruct<Bool>(BANNER_VARIABLE)) {
                     shown->Value = action.argument == "on";
                 } else {
                     engine::Log::Error(
                         fmt::format("shell: there is no design variable \"{}\"", BANNER_VARIABLE));
                 }
                 return Progress::Done;
             }},
        {.verb = "play-level",
         .argument = "N",
         .kind = Kind::PlayLevel,
         .shape = Numbers{.needs = "N: a whole level number from 1 to 100000",
                          .count = 1,
                          .whole = true,
                          .each = level},
         .meaning = "the kit's level manager prepares level N (a whole number from 1 to 100000); "
                    "waits until there is one",
         .step =
             [](ScriptRunner&, const ScriptAction& action, double) {
                 auto* levels = engine::FindObjectOfType<kit::LevelManager>();
                 // Waits for the manager alone, not for a level that takes moves; "swap",
                 // "win-level" and "lose-level" each have that wait of their own.
                 if (!levels) {
                     return Progress::Waiting;
                 }
                 LogNumbers("play-level", action);
                 levels->PrepareLevel(static_cast<int>(action.numbers[0]));
                 return Progress::Done;
             },
         .awaited = [](const ScriptAction&) { return std::string("the kit's level manager"); }},
        {.verb = "swap",
         .argument = "C1 R1 C2 R2",
         .kind = Kind::Swap,
         .shape = Numbers{.needs = "C1 R1 C2 R2: two board cells, each a column and a row from 1",
                          .count = 4,
                          .whole = true,
                          .each = {1, 100}},
         .meaning = "swaps two gems of the level in play, each cell a column and a row counted "
                    "from 1 at the top left, as a drag would; waits until the level takes moves, "
                    "and a swap that makes no line moves nothing, which the log says",
         .step =
             [](ScriptRunner&, const ScriptAction& action, double) {
                 auto* levels = engine::FindObjectOfType<kit::LevelManager>();
                 if (!levels || !levels->TakesMoves()) {
                     return Progress::Waiting;
                 }
                 LogNumbers("swap", action);
                 // Scripts count from 1 and the board from 0: "swap 3 1 4 1" names the cells (2,
                 // 0) and (3, 0), column first. "first" is the index of the column, so the second
                 // cell starts at 2.
                 const auto cell = [&](std::size_t first) {
                     return kit::Board::Cell{static_cast<int>(action.numbers[first]) - 1,
                                             static_cast<int>(action.numbers[first + 1]) - 1};
                 };
                 // A swap that makes no line is done as well: the script goes on and does not try
                 // it again in the next frame.
                 if (!levels->Swap(cell(0), cell(2))) {
                     engine::Log::Info("shell: the swap makes no line; nothing moved");
                 }
                 // Ends the frame, so a second swap on the next line is not looked at before the
                 // next frame, when it has to find the level taking moves again.
                 return Progress::DoneEndsFrame;
             },
         .awaited = levelReady},
        {.verb = "win-level",
         .kind = Kind::WinLevel,
         .shape = Nothing{},
         .meaning = "waits until a level is in play and takes moves, then ends it as won, as if "
                    "its moves had run out with its score at the target (raised to it if below)",
         .step = endLevel,
         .awaited = levelReady},
        {.verb = "lose-level",
         .kind = Kind::LoseLevel,
         .shape = Nothing{},
         .meaning = "waits until a level is in play and takes moves, then ends it as lost, as if "
                    "its moves had run out",
         .step = endLevel,
         .awaited = levelReady},
        {.verb = "tap-banner",
         .argument = "N",
         .kind = Kind::TapBanner,
         .shape = Numbers{.needs = "N: a whole banner number from 1 to 100000",
                          .count = 1,
                          .whole = true,
                          .each = level},
         .meaning = "taps the N-th banner (a whole number from 1 to 100000) of the open \"Mais "
                    "jogos\" overlay, as `tap` taps a button: it waits until the overlay shows "
                    "that many banners and the banner takes taps",
         .step =
             [](ScriptRunner& runner, const ScriptAction& action, double) {
                 engine::Button* button = BannerButton(static_cast<std::size_t>(action.numbers[0]));
                 // The button may be null here. The tapper is asked about it as it is, and the
                 // button is used only after the tapper has said yes.
                 if (!runner.m_tapper.IsReady(button)) {
                     return Progress::Waiting;
                 }
                 LogNumbers("tap-banner", action);
                 button->Click();
                 // One tap a frame, as a finger would.
                 return Progress::DoneEndsFrame;
             },
         .awaited =
             [](const ScriptAction& action) {
                 return fmt::format("banner {} of a cross-selling overlay, taking taps",
                                    action.numbers[0]);
             }},
        {.verb = "buy",
         .argument = "Bomb|ColorBomb",
         .kind = Kind::Buy,
         .shape = OneWord{{"Bomb", "ColorBomb"}},
         .meaning = "taps \"Comprar\" of that booster in the open power-ups panel, as `tap` taps a "
                    "button: it waits until the panel shows and the button takes taps",
         .step =
             [](ScriptRunner& runner, const ScriptAction& action, double) {
                 // Looked up anew each frame, as the panel may open or close while the script
                 // waits; no pointer to the button is kept from one frame to the next.
                 engine::Button* button = BuyButton(action.argument);
                 if (!runner.m_tapper.IsReady(button)) {
                     return Progress::Waiting;
                 }
                 runner.m_tapper.Tap(*button);
                 // One tap a frame, as a finger would.
                 return Progress::DoneEndsFrame;
             },
         .awaited =
             [](const ScriptAction& action) {
                 return "the power-ups panel's \"Comprar\" of " + action.argument + ", taking taps";
             }},
        {.verb = "tap-any",
         .argument = "N",
         .kind = Kind::TapAny,
         .shape = Numbers{.needs = "N: a whole number from 1 to 100000",
                          .count = 1,
                          .whole = true,
                          .each = level},
         .meaning = "taps the N-th (a whole number from 1 to 100000, counted round again past the "
                    "last) of the buttons that take taps, labelled or not, in the order of the "
                    "scene list, as `tap` taps a button: it waits until one takes taps",
         .step =
             [](ScriptRunner& runner, const ScriptAction& action, double) {
                 const std::vector<engine::Button*> buttons = OnScreen::TappableButtons();
                 // Counts round: with 3 buttons, 5 gives (5 - 1) % 3 = 1, the second one. The
                 // empty list is tested first, as a remainder by 0 is undefined. The list is taken
                 // anew each frame, so the choice follows what takes taps now, not what did when
                 // the wait began.
                 engine::Button* button =
                     buttons.empty() ? nullptr
                                     : buttons[(static_cast<std::size_t>(action.numbers[0]) - 1) %
                                               buttons.size()];
                 if (!runner.m_tapper.IsReady(button)) {
                     return Progress::Waiting;
                 }
                 runner.m_tapper.Tap(*button);
                 // One tap a frame, as a finger would.
                 return Progress::DoneEndsFrame;
             },
         .awaited = [](const ScriptAction&) { return std::string("a button that takes taps"); }},
        {.verb = "watch-ad",
         .kind = Kind::WatchAd,
         .shape = Nothing{},
         .meaning = "waits until a rewarded video shows, then the player watches it to the end at "
                    "once: the reward, then the close",
         .step = ad,
         .awaited = video},
        {.verb = "skip-ad",
         .kind = Kind::SkipAd,
         .shape = Nothing{},
         .meaning = "waits until a rewarded video shows, then the player closes it early: no "
                    "reward",
         .step = ad,
         .awaited = video},
        {.verb = "dump",
         .argument = "FILE",
         .kind = Kind::Dump,
         .shape = fileName,
         .meaning = "writes the loaded scenes to FILE as JSON (below); a file that cannot be "
                    "written is an error line, and the run goes on",
         .step =
             [](ScriptRunner&, const ScriptAction& action, double) {
                 // Written within this call, and the action does not end the frame, so the file
                 // holds the scenes as the lines before it have left them.
                 if (auto written =
                         engine::SceneInspector::Write(action.argument, OnScreen::Annotate);
                     written) {
                     engine::Log::Info("shell: scenes written to " + action.argument);
                 } else {
                     engine::Log::Error("shell: " + written.Error());
                 }
                 return Progress::Done;
             }},
        {.verb = "screenshot",
         .argument = "FILE",
         .kind = Kind::Screenshot,
         .shape = fileName,
         .meaning = "writes a PNG of the screen as it is now to FILE (below); a file that cannot "
                    "be written is an error line, and the run goes on",
         .step =
             [](ScriptRunner&, const ScriptAction& action, double) {
                 // Made for this one picture and gone after it, so the runner holds no renderer
                 // between screenshots.
                 render::Renderer renderer;
                 if (auto written = renderer.DrawPng(action.argument); written) {
                     engine::Log::Info("shell: screen written to " + action.argument);
                 } else {
                     engine::Log::Error("shell: " + written.Error());
                 }
                 return Progress::Done;
             }},
        {.verb = "check-layout",
         .kind = Kind::CheckLayout,
         .shape = Nothing{},
         .meaning = "checks the screen as it is now (below) and logs one error line per broken "
                    "rule, `shell: layout: ` and the object's path from its root with the rule, "
                    "then `shell: layout checked, N violations`; the run goes on (with "
                    "`--check-layout` it ends with exit code 1)",
         .step =
             [](ScriptRunner& runner, const ScriptAction&, double) {
                 const std::vector<std::string> violations = LayoutCheck::Violations();
                 for (const std::string& violation : violations) {
                     engine::Log::Error("shell: layout: " + violation);
                 }
                 engine::Log::Info(
                     fmt::format("shell: layout checked, {} {}", violations.size(),
                                 violations.size() == 1 ? "violation" : "violations"));
                 // Stays set once it is: a later check that finds nothing does not take back an
                 // earlier failure.
                 runner.m_layoutFailed = runner.m_layoutFailed || !violations.empty();
                 return Progress::Done;
             }},
    };
    return definitions;
}

const ScriptRunner::Definition& ScriptRunner::DefinitionOf(ScriptAction::Kind kind) {
    const auto& definitions = Definitions();
    // ParseLine copies the kind from an entry of this table, so the search finds it. An action
    // built in another way needs a kind that has an entry too, as the result is dereferenced
    // directly.
    return *std::ranges::find(definitions, kind, &Definition::kind);
}

// The usages in the table's order, "tap LABEL, wait-scene NAME, ...", which ParseLine puts into
// the error for an unknown verb.
std::string ScriptRunner::Actions() {
    std::string actions;
    for (const Definition& definition : Definitions()) {
        actions += (actions.empty() ? "" : ", ") + definition.Usage();
    }
    return actions;
}

std::string ScriptRunner::ActionsTable() {
    // A bar inside a cell would end it.
    const auto cell = [](std::string text) {
        // "on|off" has its bar at 2; the backslash goes in there and pushes the bar to 3, so the
        // search goes on from 4. With a smaller step it would find the same bar again and not end.
        for (std::size_t bar = 0; (bar = text.find('|', bar)) != std::string::npos; bar += 2) {
            text.insert(bar, 1, '\\');
        }
        return text;
    };
    std::string table = "| action | meaning |\n|---|---|\n";
    for (const Definition& definition : Definitions()) {
        table += fmt::format("| `{}` | {} |\n", cell(definition.Usage()),
                             cell(std::string(definition.meaning)));
    }
    return table;
}

// Takes a line that is trimmed and not empty, as Parse passes it; with a blank in front the verb
// would come out empty. Fills in the kind and whichever of "argument", "seconds" and "numbers" the
// shape uses. The line's number and text are left for Parse to set.
engine::Result<ScriptAction> ScriptRunner::ParseLine(std::string_view line) {
    const auto blank = line.find_first_of(BLANKS);
    const std::string_view verb = line.substr(0, blank);
    // A copy with the blanks at both ends gone and those inside kept, so a label of several words
    // stays one argument.
    const std::string rest(blank == std::string_view::npos ? std::string_view()
                                                           : Trim(line.substr(blank)));
    const auto& definitions = Definitions();
    // The whole verb has to match, in the same case: "Tap" and "taps" are both unknown.
    const auto definition = std::ranges::find(definitions, verb, &Definition::verb);
    if (definition == definitions.end()) {
        return engine::Failure{"unknown action \"" + std::string(verb) +
                               "\" (the actions: " + Actions() + ")"};
    }
    ScriptAction action;
    action.kind = definition->kind;
    // Quotes the whole argument and not the word at fault, since a shape has one text for all that
    // it needs.
    const auto needs = [&](std::string_view what) {
        return engine::Failure{fmt::format("{} needs {}, not \"{}\"", verb, what, rest)};
    };
    using Parsed = engine::Result<ScriptAction>;
    // The visitor has a case for each alternative of Shape and none that catches the rest, so a
    // new shape does not compile until it is handled here.
    return std::visit(
        engine::Overloaded{
            [&](const Nothing&) -> Parsed {
                // Refused and not ignored: "quit now" is an error, so a slip in the script shows
                // before the run.
                if (!rest.empty()) {
                    return engine::Failure{std::string(verb) + " takes nothing after it"};
                }
                return action;
            },
            [&](const Text& text) -> Parsed {
                if (rest.empty()) {
                    return engine::Failure{fmt::format("{} needs {}", verb, text.names)};
                }
                action.argument = rest;
                return action;
            },
            [&](const OneNumber& number) -> Parsed {
                const auto value = Number(rest);
                // Text that is no number and a number out of range get the same message: for a
                // volume, "1" passes while "1.5" and "loud" both fail.
                if (!value || !number.range.Holds(*value)) {
                    return needs(number.needs);
                }
                action.seconds = *value;
                return action;
            },
            [&](const Numbers& numbers) -> Parsed {
                const auto words = Words(rest);
                // Both "press 10" and "press 10 20 30" fail here. The step functions rely on this
                // count when they index the numbers without looking at the size.
                if (words.size() != numbers.count) {
                    return needs(numbers.needs);
                }
                for (std::string_view word : words) {
                    const auto value = Number(word);
                    // The value is tested and not the spelling, so "2.0" counts as whole and "2.5"
                    // does not.
                    if (!value || (numbers.whole && *value != std::floor(*value)) ||
                        !numbers.each.Holds(*value)) {
                        return needs(numbers.needs);
                    }
                    action.numbers.push_back(*value);
                }
                // Only a drag sets this limit, for its seconds. Its four coordinates have none, so
                // a drag may begin or end off the screen.
                if (!numbers.last.Holds(action.numbers.back())) {
                    return needs(numbers.needs);
                }
                // Needs both numbers, hence after the loop. The error gives the limits in place of
                // the shape's own text.
                if (numbers.screenSize &&
                    !DeviceScreen::Drawable(action.numbers[0], action.numbers[1])) {
                    return needs("a screen " + DeviceScreen::SizeLimits());
                }
                return action;
            },
            [&](const OneWord& word) -> Parsed {
                // The whole rest has to be one of the words, so "on now" fails as "On" does. The
                // message joins the two: "banner needs on or off".
                if (std::ranges::find(word.words, rest) == word.words.end()) {
                    return needs(fmt::format("{}", fmt::join(word.words, " or ")));
                }
                action.argument = rest;
                return action;
            },
            [&](const FaultOption&) -> Parsed {
                // Parsed only to refuse a bad option while the script is being read, when the
                // error can still name its line. The result is dropped and the text kept, as the
                // setFault hook takes the text.
                if (auto fault = AnswerLatency::ParseFault(rest, true); !fault) {
                    return engine::Failure{fmt::format("{}: {}", verb, fault.Error())};
                }
                action.argument = rest;
                return action;
            },
        },
        definition->shape);
}

// Serves the script's "rotate" and the replay's recorded turns alike. "safeArea" is both read and
// changed: the caller's area turns along with the screen, and an empty one stays empty.
void ScriptRunner::Rotate(bool landscape, std::optional<engine::Rect>& safeArea) {
    const int width = engine::Screen::Width();
    const int height = engine::Screen::Height();
    // True when the screen's shape is not the one asked for. At 1080x1920, landscape finds the
    // height larger and swaps, while portrait does not. A square screen has no shape to change, so
    // it gets only the orientation below.
    if (width != height && landscape == (height > width)) {
        engine::Screen::SetSize(height, width);
        if (safeArea) {
            // Turning a portrait phone to landscape left puts its top on the left and its left
            // side at the bottom; turning back undoes that.
            const engine::Rect area = *safeArea;
            const auto w = static_cast<float>(width);
            const auto h = static_cast<float>(height);
            // Reckoned with the size from before the turn. At 1080x1920 the area {0, 100, 1080,
            // 1700} leaves 120 free at the top; landscape makes it {120, 0, 1700, 1080}, with the
            // 120 on the left. Turned back from 1920x1080, its y is 1920 - 120 - 1700 = 100 and
            // the first area is there again.
            safeArea = landscape
                           ? engine::Rect{h - area.y - area.height, area.x, area.height, area.width}
                           : engine::Rect{area.y, w - area.x - area.width, area.height, area.width};
        }
    }
    // Set whether or not the sizes were swapped, so the orientation follows the request even on a
    // square screen.
    engine::Screen::SetOrientation(landscape ? engine::ScreenOrientation::LandscapeLeft
                                             : engine::ScreenOrientation::Portrait);
    // Has to come after SetSize: the clipping reads the screen's size, and against the old one it
    // would cut a turned area wrongly.
    ApplySafeArea(safeArea);
    engine::Log::Info(fmt::format("shell: rotate {} ({}x{})", landscape ? "landscape" : "portrait",
                                  engine::Screen::Width(), engine::Screen::Height()));
}

// All or nothing: the first bad line fails the whole script and the actions before it are dropped.
// An input with no actions gives an empty script, which is no failure.
engine::Result<ScriptRunner::Script> ScriptRunner::Parse(std::istream& in,
                                                         const std::string& name) {
    Script script;
    int number = 0;
    for (std::string text; std::getline(in, text);) {
        // Counted ahead of the skip below, so that blank lines and comments count too and an error
        // names the line an editor shows.
        ++number;
        const std::string_view line = Trim(text);
        // A comment has the # as its first character after the blanks. Further on in a line it
        // belongs to the argument, so a label may hold one.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        auto action = ParseLine(line);
        if (!action) {
            return engine::Failure{name + ":" + std::to_string(number) + ": " + action.Error()};
        }
        action->line = number;
        // Copied, as "line" points into the buffer that the next getline overwrites.
        // RunReplay::Read matches this text against the recorded actions to find the dumps and
        // screenshots.
        action->text = line;
        script.push_back(std::move(*action));
    }
    return script;
}

// Opening a folder for reading succeeds and it is the first read that fails, so both steps report
// through the same message with the file's name.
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
    // One read may give less than was asked for, so the loop goes on until the end of the file, an
    // error or a full buffer.
    while (size < text.size()) {
        const ssize_t n = ::read(fd, text.data() + size, text.size() - size);
        // A signal came in before any byte did; nothing is lost and the read is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // Saved here, as the close below may change errno. A read of 0 is the end of the file
            // and no failure.
            failure = n < 0 ? errno : 0;
            break;
        }
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (failure != 0) {
        return unreadable(std::strerror(failure));
    }
    // Only a buffer filled to its extra byte gets here. A file of exactly MAX_SCRIPT_BYTES ends on
    // a read of 0 and passes.
    if (size > MAX_SCRIPT_BYTES) {
        return unreadable(
            fmt::format("it is longer than a script may be, from 0 to {} bytes", MAX_SCRIPT_BYTES));
    }
    // Cuts off the zero bytes the buffer was filled with, which would otherwise be parsed as the
    // end of the last line.
    text.resize(size);
    std::istringstream in(std::move(text));
    return Parse(in, file.string());
}

std::string ScriptRunner::Awaited(const ScriptAction& action) {
    const auto awaited = DefinitionOf(action.kind).awaited;
    // The other actions are done within the frame that reaches them.
    return awaited ? awaited(action) : "its turn";
}

// One call is one frame of the drag, and true means it is over. An empty m_waitUntil says it has
// not begun; after that it holds the time of the press, not an end time as for "wait". The first
// call presses, later ones queue one point each, and the last releases.
bool ScriptRunner::StepDrag(const ScriptAction& action, double clockSeconds) {
    using PointerKind = engine::PointerEvent::Kind;
    const engine::Vector2 from = PointAt(action, 0);
    const engine::Vector2 to = PointAt(action, 2);
    const double seconds = action.numbers[4];
    if (!m_waitUntil) {
        LogNumbers("drag", action);
        engine::Input::QueuePointer(PointerKind::Down, from);
        m_waitUntil = clockSeconds;
        // A drag of 0 seconds falls through and releases in this same call. A longer one returns,
        // so its first move comes with the next call.
        if (seconds > 0) {
            return false;
        }
    }
    // The share of the way that is done. Pressed at 2.0 s, a drag of 0.5 s from x 100 to x 300
    // stands at 0.25 when the clock says 2.125, which puts the pointer at x 150. Without seconds
    // the share is 1, which also avoids a division by zero.
    const double done = seconds > 0 ? (clockSeconds - *m_waitUntil) / seconds : 1;
    if (done < 1) {
        // In double: the way between two far-apart floats may not fit in a float.
        const auto along = [done](float a, float b) {
            return static_cast<float>(a + (static_cast<double>(b) - a) * done);
        };
        engine::Input::QueuePointer(PointerKind::Move, {along(from.x, to.x), along(from.y, to.y)});
        return false;
    }
    // Released at the exact second point however late the frame is: a share of 1.1 does not carry
    // the pointer past it.
    engine::Input::QueuePointer(PointerKind::Up, to);
    m_waitUntil.reset();
    return true;
}

// Carries the script on by one frame and returns true once all of it is done. One call goes
// through as many actions as are ready, so a row of volume or pointer lines takes a single frame.
// "clockSeconds" is passed to the step functions; only "wait" and "drag" read it.
bool ScriptRunner::Step(double clockSeconds) {
    while (!Done()) {
        const ScriptAction& action = m_script[m_next];
        const Progress progress = DefinitionOf(action.kind).step(*this, action, clockSeconds);
        if (progress == Progress::Waiting) {
            // m_next stays where it is, so the same action is tried again in the next call.
            // Nothing behind it is looked at, which keeps the script in order.
            return false;
        }
        // Called once for an action, in the frame that finished it and before m_next moves on. A
        // waiting action does not reach this.
        if (m_hooks.done) {
            m_hooks.done(action);
        }
        ++m_next;
        if (progress == Progress::DoneEndsFrame) {
            // True when that was the last action, so the caller learns of the script's end in this
            // frame and not one later.
            return Done();
        }
    }
    return true;
}

} // namespace app
