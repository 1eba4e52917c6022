/*
 * Explains in the log why a run seems to stand still. Polled with the run's clock, it tracks how
 * long the screen has offered nothing to act on and how long the current script action has been
 * pending, and reports each such stretch once. With no action pending, it also points out a dialog
 * nobody will answer.
 */
#include "app/WaitingLog.hpp"

#include "app/OnScreen.hpp"
#include "engine/Log.hpp"
#include "platform/admob/AdNetwork.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace app {

void WaitingLog::Poll(const ScriptRunner* script, double clockSeconds) {
    const bool idle = !GoogleMobileAds::Api::AdNetwork::Current().IsShowing() &&
                      !OnScreen::TopDialog() && OnScreen::TappableButtons().empty();
    if (!idle) {
        // An ad, a dialog or a tappable button ends the stretch, so a later one is timed afresh
        // and reported again.
        m_idleSince.reset();
        m_toldIdle = false;
    } else if (!m_idleSince) {
        m_idleSince = clockSeconds;
    } else if (!m_toldIdle && clockSeconds - *m_idleSince >= REPORT_AFTER) {
        m_toldIdle = true;
        engine::Log::Info(
            fmt::format("shell: nothing to tap and no dialog for {:g} s; on screen: {}",
                        REPORT_AFTER, OnScreen::Describe()));
    }
    const ScriptAction* action = script ? script->Current() : nullptr;
    // Actions are told apart by address, so two equal actions in a row are still timed separately.
    if (action != m_action) {
        m_action = action;
        m_since = clockSeconds;
        m_reported = false;
    }
    if (action) {
        // A script's own `wait` and `drag` take the time they say.
        const bool timed =
            action->kind == ScriptAction::Kind::Wait || action->kind == ScriptAction::Kind::Drag;
        if (!timed && !m_reported && clockSeconds - m_since >= REPORT_AFTER) {
            m_reported = true;
            Report(*action, fmt::format("after {:g} s", REPORT_AFTER));
        }
        // The script may yet answer an open dialog, so the hint below waits until no action is
        // pending.
        return;
    }
    if (m_dialogsAnswered || m_toldDialog) {
        return;
    }
    const auto dialog = OnScreen::TopDialog();
    // Entries in the button list can be empty, hence the test before the dereference.
    if (dialog &&
        std::any_of(dialog->buttons.begin(), dialog->buttons.end(),
                    [](const auto& button) { return button && OnScreen::TakesTaps(*button); })) {
        m_toldDialog = true;
        engine::Log::Info("shell: the dialog \"" + dialog->title +
                          "\" waits for a tap that no script makes; --interactive asks on the "
                          "terminal which button to tap");
    }
}

void WaitingLog::AtTimeLimit(const ScriptRunner* script, double clockSeconds) {
    if (const ScriptAction* action = script ? script->Current() : nullptr) {
        // An action that no poll has seen yet has no start time and counts as 0.0 s; one first
        // seen at 12.5 s gives 47.5 s at a limit of 60 s.
        const double since = action == m_action ? m_since : clockSeconds;
        Report(*action, fmt::format("at the time limit, after {:.1f} s,", clockSeconds - since));
    } else {
        engine::Log::Info("shell: at the time limit, on screen: " + OnScreen::Describe());
    }
}

void WaitingLog::Report(const ScriptAction& action, const std::string& when) {
    engine::Log::Info(fmt::format("shell: {}:{}: still waiting {} for {}; on screen: {}",
                                  m_scriptName, action.line, when, ScriptRunner::Awaited(action),
                                  OnScreen::Describe()));
}

} // namespace app
