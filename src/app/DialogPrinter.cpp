/*
 * Compares the dialogs on screen with those of the last call, matched by scene, and logs one that
 * is new or reads differently.
 */
#include "app/DialogPrinter.hpp"

#include "app/OnScreen.hpp"
#include "engine/Log.hpp"

#include <algorithm>

namespace app {

void DialogPrinter::Poll() {
    std::vector<Printed> open;
    for (const DialogOnScreen& dialog : OnScreen::Dialogs()) {
        Printed now{dialog.scene, dialog.Describe()};
        const auto before = std::find_if(m_open.begin(), m_open.end(), [&](const Printed& seen) {
            return seen.scene == now.scene;
        });
        if (before == m_open.end() || before->line != now.line) {
            engine::Log::Info("shell: dialog " + now.line);
        }
        open.push_back(std::move(now));
    }
    // Closed dialogs drop out here, so one reopened later is logged again.
    m_open = std::move(open);
}

} // namespace app
