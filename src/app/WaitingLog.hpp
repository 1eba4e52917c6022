// Says in the log why a run waits, on the clock's time so that a simulated run's log stays a
// function of its inputs: when one script action has waited `REPORT_AFTER` seconds, and again at
// the time limit, a line with the action's FILE:LINE, what it waits for and what is on screen;
// once, when a dialog waits for a tap that nothing will make (no script action is left and no
// one answers at the terminal or in a window), that `--interactive` would ask; and when the
// screen has held `REPORT_AFTER` seconds with nothing to tap, no dialog and no video playing,
// so that a player left with nothing to do shows in the log.
//
// Main thread only, once a frame, after the script's step.
#pragma once

#include "app/ScriptRunner.hpp"

#include <optional>
#include <string>
#include <utility>

namespace app {

class WaitingLog {
public:
    static constexpr double REPORT_AFTER = 10;

    // `scriptName` as FILE:LINE names it; `dialogsAnswered`: a person at the terminal or the
    // window taps dialogs.
    WaitingLog(std::string scriptName, bool dialogsAnswered)
        : m_scriptName(std::move(scriptName)), m_dialogsAnswered(dialogsAnswered) {}

    // `script` is null in a run without one.
    void Poll(const ScriptRunner* script, double clockSeconds);
    // Once the time limit has ended the run.
    void AtTimeLimit(const ScriptRunner* script, double clockSeconds);

private:
    void Report(const ScriptAction& action, const std::string& when);

    std::string m_scriptName;
    bool m_dialogsAnswered;
    const ScriptAction* m_action = nullptr; // the action that has waited since `m_since`
    double m_since = 0;
    bool m_reported = false;
    bool m_toldDialog = false;
    std::optional<double> m_idleSince; // nothing to tap, no dialog, no video since then
    bool m_toldIdle = false;
};

} // namespace app
