// Puts a waiting dialog to the person at the terminal: shows its title, text and numbered
// buttons, and taps the one chosen. The end of input quits the application; a stop signal ends
// the wait for an answer, and the run ends for the signal instead.
#pragma once

#include "app/ButtonTapper.hpp"
#include "engine/Scene.hpp"

#include <istream>
#include <ostream>
#include <string>

namespace app {

class InteractivePrompt {
public:
    // `echo`: repeat each answer, for input that is not typed at the terminal.
    InteractivePrompt(std::istream& in, std::ostream& out, ButtonTapper& tapper, bool echo)
        : m_in(in), m_out(out), m_tapper(tapper), m_echo(echo) {}

    // Once a frame. Asks about the dialog on top once it has been waiting, with buttons that
    // take taps, for a whole frame; each dialog (and each new content of it) is asked about once.
    void Poll();

private:
    struct Seen {
        engine::Scene scene;
        std::string line;
        bool operator==(const Seen&) const = default;
    };

    std::istream& m_in;
    std::ostream& m_out;
    ButtonTapper& m_tapper;
    Seen m_waiting;
    Seen m_asked;
    bool m_echo;
    bool m_ended = false;
};

} // namespace app
