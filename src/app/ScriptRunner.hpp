// A script of player actions, one a line: `tap LABEL` (waits until a button with that label is
// shown and takes taps, then taps it), `wait-scene NAME` (until that scene is loaded),
// `wait SECONDS` (clock seconds), `quit`; and changes of the world around the player:
// `offline` and `online` (the connectivity probe fails from then on, or passes again) and
// `fault OPERATION:ITEMS` (the local backend's next calls of an operation fail, as its --fault
// option says); and the sound settings a settings screen would change: `music-volume V` and
// `sound-volume V` (V from 0 to 1, kept in the store) and `snapshot NAME` (the mixer's).
// Blank lines and lines starting with `#` are skipped.
#pragma once

#include "app/ButtonTapper.hpp"
#include "engine/Result.hpp"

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
        Snapshot
    };
    Kind kind = Kind::Quit;
    std::string argument; // the label, the scene name, the fault or the snapshot
    double seconds = 0;   // or the volume
    int line = 0;
};

class ScriptRunner {
public:
    using Script = std::vector<ScriptAction>;

    // Every action with its argument, as help texts and error lines list them.
    static constexpr std::string_view ACTIONS =
        "tap LABEL, wait-scene NAME, wait SECONDS, quit, offline, online, fault OPERATION:ITEMS, "
        "music-volume V, sound-volume V, snapshot NAME";

    // Fails as "NAME:LINE: problem" at the first bad line.
    static engine::Result<Script> Parse(std::istream& in, const std::string& name);
    static engine::Result<Script> ParseFile(const std::filesystem::path& file);

    // What the world-changing actions act on.
    struct Hooks {
        std::function<void(bool offline)> setOffline;
        std::function<void(const std::string& fault)> setFault;
    };

    ScriptRunner(Script script, ButtonTapper& tapper, Hooks hooks = {})
        : m_script(std::move(script)), m_tapper(tapper), m_hooks(std::move(hooks)) {}

    // Once a frame: carries on with the current action. True once every action is done.
    bool Step(double clockSeconds);
    bool Done() const { return m_next >= m_script.size(); }

private:
    Script m_script;
    ButtonTapper& m_tapper;
    Hooks m_hooks;
    std::size_t m_next = 0;
    std::optional<double> m_waitUntil;
};

} // namespace app
