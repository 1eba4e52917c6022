/*
 * Returns the dialogs whose scene was not open at the last call or whose description has changed
 * since, then remembers the present set.
 */
#include "app/DialogWatch.hpp"

#include <algorithm>

namespace app {

std::vector<DialogOnScreen> DialogWatch::Poll() {
    std::vector<DialogOnScreen> shown;
    std::vector<Seen> open;
    for (DialogOnScreen& dialog : OnScreen::Dialogs()) {
        // Described first, because the dialog may be moved from below.
        Seen now{dialog.scene, dialog.Describe()};
        const auto before = std::find_if(m_open.begin(), m_open.end(),
                                         [&](const Seen& seen) { return seen.scene == now.scene; });
        if (before == m_open.end() || before->line != now.line) {
            shown.push_back(std::move(dialog));
        }
        open.push_back(std::move(now));
    }
    m_open = std::move(open);
    return shown;
}

} // namespace app
