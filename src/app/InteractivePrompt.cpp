/*
 * Watches the top dialog frame by frame and, once it has settled, blocks on a line of input until
 * a button is chosen. Poll compares the dialog's scene and description with two remembered values:
 * m_waiting, seen last frame, and m_asked, already put to the person. Once input has ended, later
 * calls do nothing.
 */
#include "app/InteractivePrompt.hpp"

#include "app/OnScreen.hpp"
#include "app/StopSignal.hpp"
#include "engine/Application.hpp"
#include "engine/Log.hpp"

#include <charconv>
#include <vector>

namespace app {

void InteractivePrompt::Poll() {
    if (m_ended) {
        return;
    }
    const auto dialog = OnScreen::TopDialog();
    std::vector<engine::Button*> choices;
    if (dialog) {
        for (const auto& button : dialog->buttons) {
            if (button && OnScreen::TakesTaps(*button)) {
                choices.push_back(button.Get());
            }
        }
    }
    if (choices.empty()) {
        // Forgetting the waiting dialog makes it wait a whole frame again when its buttons return;
        // m_asked stays, so one already asked about is not repeated.
        m_waiting = {};
        return;
    }
    const Seen now{dialog->scene, dialog->Describe()};
    if (now == m_asked) {
        return;
    }
    // First sight only records the dialog; the question comes on the next call, if nothing has
    // changed by then.
    if (now != m_waiting) {
        m_waiting = now;
        return;
    }
    m_asked = now;

    m_out << "\n\"" << dialog->title << "\"\n" << dialog->text << "\n";
    for (std::size_t i = 0; i < choices.size(); ++i) {
        m_out << "  " << i + 1 << ") " << choices[i]->Label() << "\n";
    }
    while (true) {
        m_out << "Tap which button (1-" << choices.size() << ")? " << std::flush;
        std::string answer;
        if (!std::getline(m_in, answer)) {
            m_out << "\n" << std::flush;
            m_ended = true;
            // A stop signal interrupts the read; the frame loop ends the run for it.
            if (StopSignal::Received() == 0) {
                engine::Log::Info("shell: end of input, quitting");
                engine::Application::Quit();
            }
            return;
        }
        if (m_echo) {
            m_out << answer << "\n";
        }
        std::size_t choice = 0;
        const char* end = answer.data() + answer.size();
        const auto [stop, failure] = std::from_chars(answer.data(), end, choice);
        // The whole line must be a number in range: with two buttons "2" taps the second, while
        // "", "0", "3" and "2x" ask again.
        if (failure == std::errc() && stop == end && choice >= 1 && choice <= choices.size()) {
            m_tapper.Tap(*choices[choice - 1]);
            return;
        }
    }
}

} // namespace app
