// A script of player actions, one a line: `tap LABEL` (waits until a button with that label is
// shown and takes taps, then taps it), `wait-scene NAME` (until that scene is loaded),
// `wait SECONDS` (clock seconds), `quit`; and changes of the world around the player:
// `offline` and `online` (the connectivity probe fails from then on, or passes again) and
// `fault OPERATION:ITEMS` (the local backend's next calls of an operation fail, as its --fault
// option says); and the sound settings a settings screen would change: `music-volume V` and
// `sound-volume V` (V from 0 to 1, kept in the store) and `snapshot NAME` (the mixer's); and
// the phone: `back` (the back button), `pointer X Y`, `press X Y`, `release X Y` and
// `drag X1 Y1 X2 Y2 SECONDS` (screen pixels from the bottom left), `tilt AX AY AZ` (in g),
// `rotate portrait|landscape`, `resize W H`, `banner on|off` (the ad banner's design
// variable), `play-level N` (once the kit's level manager is there) and `tap-banner N` (the N-th
// banner of the open cross-selling overlay, once it is there and takes taps); `watch-ad` and
// `skip-ad` (once a rewarded video shows, the player watches it to the end now, or closes it
// without the reward); `dump FILE`, the loaded scenes as the scene inspector's JSON;
// `screenshot FILE`, a PNG of the screen as it is drawn now; and `check-layout`, one error line
// per rule the screen breaks now (`LayoutCheck.hpp`). Blank lines and lines starting with `#`
// are skipped.
#pragma once

#include "app/ButtonTapper.hpp"
#include "engine/Result.hpp"
#include "engine/Vector.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ScriptAction {
    enum class Kind {
        Tap,
        WaitScene,
        Wait,
        Quit,
        Offline,
        Online,
        Fault,
        MusicVolume,
        SoundVolume,
        Snapshot,
        Dump,
        Screenshot,
        Back,
        Pointer,
        Press,
        Release,
        Drag,
        Tilt,
        Rotate,
        Resize,
        Banner,
        PlayLevel,
        TapBanner,
        WatchAd,
        SkipAd,
        CheckLayout
    };
    Kind kind = Kind::Quit;
    // The label, the scene name, the fault, the snapshot, "portrait" or "landscape", "on" or
    // "off".
    std::string argument;
    double seconds = 0;          // or the volume
    std::vector<double> numbers; // coordinates, sizes, the level

    int line = 0;
};

class ScriptRunner {
public:
    using Script = std::vector<ScriptAction>;

    // Every action with its argument, as help texts and error lines list them.
    static constexpr std::string_view ACTIONS =
        "tap LABEL, wait-scene NAME, wait SECONDS, quit, offline, online, fault OPERATION:ITEMS, "
        "music-volume V, sound-volume V, snapshot NAME, back, pointer X Y, press X Y, "
        "release X Y, drag X1 Y1 X2 Y2 SECONDS, tilt AX AY AZ, rotate portrait|landscape, "
        "resize W H, banner on|off, play-level N, tap-banner N, watch-ad, skip-ad, dump FILE, "
        "screenshot FILE, check-layout";

    // A script file's size in bytes, at most: far more than any run's actions, far less than
    // what an endless file would fill memory with.
    static constexpr std::size_t MAX_SCRIPT_BYTES = 1 << 20;

    // Fails as "NAME:LINE: problem" at the first bad line.
    static engine::Result<Script> Parse(std::istream& in, const std::string& name);
    // Also fails, naming the file, when it cannot be read whole or is longer than the limit.
    static engine::Result<Script> ParseFile(const std::filesystem::path& file);

    // What the world-changing actions act on.
    struct Hooks {
        std::function<void(bool offline)> setOffline;
        std::function<void(const std::string& fault)> setFault;
    };

    // `safeArea` is the one set for the run, if any: it turns with the screen and is clipped to
    // each new size; without one the safe area is the whole screen.
    ScriptRunner(Script script, ButtonTapper& tapper, Hooks hooks = {},
                 std::optional<engine::Rect> safeArea = std::nullopt)
        : m_script(std::move(script)), m_tapper(tapper), m_hooks(std::move(hooks)),
          m_safeArea(safeArea) {}

    // Turns the phone to the shape asked for, as the action `rotate` does, and logs it: width and
    // height swap when the shape changes, and `safeArea` (the run's own, as turned until now)
    // turns with it.
    static void Rotate(bool landscape, std::optional<engine::Rect>& safeArea);

    // Once a frame: carries on with the current action. True once every action is done.
    bool Step(double clockSeconds);
    bool Done() const { return m_next >= m_script.size(); }
    // The action being carried out; null once every action is done.
    const ScriptAction* Current() const { return Done() ? nullptr : &m_script[m_next]; }
    // Whether a `check-layout` found the screen breaking a rule.
    bool LayoutFailed() const { return m_layoutFailed; }

    // What an action that lasts over frames waits for, as the log names it: `a button "OK" that
    // takes taps`, `the scene "main" to load`.
    static std::string Awaited(const ScriptAction& action);

private:
    // Presses, moves along the line each frame and releases once the time is up; true then.
    bool StepDrag(const ScriptAction& action, double clockSeconds);

    Script m_script;
    ButtonTapper& m_tapper;
    Hooks m_hooks;
    std::size_t m_next = 0;
    std::optional<double> m_waitUntil;      // or when the drag began
    std::optional<engine::Rect> m_safeArea; // as the screen is turned now, unclipped
    bool m_layoutFailed = false;
};

} // namespace app
