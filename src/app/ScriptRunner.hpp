// A script of player actions, one a line: taps, waits, the phone's pointer, keys and screen, the
// world around the player (connectivity, the local backend's faults, the sound settings) and
// what the run writes or checks. Each action, with its argument and what it does, is a row of
// the table in ScriptRunner.cpp; `shell --script-actions` prints it as the README lists it.
// Blank lines and lines starting with `#` are skipped. Called on the main thread only.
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
        Swap,
        WinLevel,
        LoseLevel,
        TapBanner,
        Buy,
        TapAny,
        WatchAd,
        SkipAd,
        CheckLayout
    };
    Kind kind = Kind::Quit;
    // The label, the scene name, the fault, the snapshot, "portrait" or "landscape", "on" or
    // "off", the booster.
    std::string argument;
    double seconds = 0;          // or the volume
    std::vector<double> numbers; // coordinates, sizes, the level, board cells

    int line = 0;
    // The line as written, without the blanks around it.
    std::string text;
};

class ScriptRunner {
public:
    using Script = std::vector<ScriptAction>;

    // Every action with its argument, as help texts and error lines list them: "tap LABEL, ...".
    static std::string Actions();
    // Every action and what it does, as the README's Markdown table.
    static std::string ActionsTable();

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
        // Told of each action as it is done, in the frame it is done in.
        std::function<void(const ScriptAction& action)> done;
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
    // How far carrying out an action came in a frame.
    enum class Progress {
        Waiting,      // not done: the frame ends
        Done,         // done: the next action follows in the same frame
        DoneEndsFrame // done, and the next action waits for the next frame
    };
    // One action of the table in ScriptRunner.cpp.
    struct Definition;
    static const std::vector<Definition>& Definitions();
    static const Definition& DefinitionOf(ScriptAction::Kind kind);
    // The action on one line, or the problem with it.
    static engine::Result<ScriptAction> ParseLine(std::string_view line);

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
