// A menu of 1,000 widgets for the interface benchmarks: a canvas on a 1080 x 2340 screen, 25 rows
// of 20 buttons, each with a label covering it, in a runtime of its own on the simulated clock
// whose first frame has run. Log lines are dropped while it lives.
#pragma once

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <memory>
#include <vector>

namespace engine {
class GameObject;
}

class WidgetGrid {
public:
    static constexpr int ROWS = 25;
    static constexpr int COLUMNS = 20;
    static constexpr int WIDGETS = ROWS * COLUMNS * 2; // the buttons and their labels

    WidgetGrid();
    ~WidgetGrid();
    WidgetGrid(const WidgetGrid&) = delete;
    WidgetGrid& operator=(const WidgetGrid&) = delete;

    engine::Runtime& Runtime() { return *m_runtime; }
    // In rows from the bottom, left to right.
    const std::vector<engine::GameObject*>& Buttons() const { return m_buttons; }
    // How many times a button was clicked.
    int Clicks() const { return m_clicks; }

private:
    engine::Log::Sink m_previousSink;
    std::unique_ptr<engine::Runtime> m_runtime;
    std::vector<engine::GameObject*> m_buttons;
    int m_clicks = 0;
};
