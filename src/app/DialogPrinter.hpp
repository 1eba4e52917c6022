// Logs every dialog as it opens, in one line with its title, its text and its button labels, and
// again when an open dialog is shown with other content.
#pragma once

#include "engine/Scene.hpp"

#include <string>
#include <vector>

namespace app {

class DialogPrinter {
public:
    // Once a frame, after the scene changes of the frame.
    void Poll();

private:
    struct Printed {
        engine::Scene scene;
        std::string line;
    };
    std::vector<Printed> m_open;
};

} // namespace app
