// Tells which dialogs opened since the last look, and which open dialog was shown with other
// content: what the log prints and the screenshots take a picture of.
#pragma once

#include "app/OnScreen.hpp"
#include "engine/Scene.hpp"

#include <string>
#include <vector>

namespace app {

class DialogWatch {
public:
    // Once a frame, after the scene changes of the frame: the dialogs new or changed since the
    // last call, in the order of the scene list.
    std::vector<DialogOnScreen> Poll();

private:
    struct Seen {
        engine::Scene scene;
        std::string line;
    };
    std::vector<Seen> m_open;
};

} // namespace app
