/*
 * The constructor builds the whole tree, from canvas through row panels and buttons to labels, and
 * runs one frame before it returns. The log sink and the runtime nest: logging is silenced before
 * the runtime exists and restored after it is gone. Each button's listener adds to the grid's own
 * click count.
 */
#include "WidgetGrid.hpp"

#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/Clock.hpp"
#include "engine/GameObject.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/Text.hpp"

namespace {

engine::RectTransform* RectOf(engine::GameObject* object) {
    return static_cast<engine::RectTransform*>(object->GetTransform());
}

} // namespace

// Members initialise in the order the header declares them, so `m_previousSink` must stay above
// `m_runtime` there, or the runtime would start with logging still on.
WidgetGrid::WidgetGrid()
    : m_previousSink(engine::Log::SetSink([](engine::LogLevel, double, std::string_view) {})),
      m_runtime(std::make_unique<engine::Runtime>(std::make_unique<engine::SimulatedClock>())) {
    engine::Screen::SetSize(1080, 2340);
    engine::Scene scene = engine::SceneManager::CreateScene("Bench");
    engine::GameObject* canvas = scene.CreateUiObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    for (int row = 0; row < ROWS; ++row) {
        engine::GameObject* panel = scene.CreateUiObject("Row", canvas->GetTransform());
        RectOf(panel)->AnchorMin = {0, 0};
        RectOf(panel)->AnchorMax = {1, 0};
        RectOf(panel)->Pivot = {0, 0};
        RectOf(panel)->SizeDelta = {0, 90};
        // Row 24 starts at 20 + 90 * 24 = 2180 and ends at 2270, below the screen's 2340.
        RectOf(panel)->AnchoredPosition = {0, 20.0f + 90.0f * static_cast<float>(row)};
        for (int column = 0; column < COLUMNS; ++column) {
            engine::GameObject* object = scene.CreateUiObject("Button", panel->GetTransform());
            RectOf(object)->AnchorMin = RectOf(object)->AnchorMax = {0, 0};
            RectOf(object)->Pivot = {0, 0};
            RectOf(object)->SizeDelta = {50, 80};
            // Column 19 starts at 20 + 52 * 19 = 1008 and ends at 1058, within the width of 1080.
            RectOf(object)->AnchoredPosition = {20.0f + 52.0f * static_cast<float>(column), 5};
            object->AddComponent<engine::Button>()->OnClick.AddListener([this] { ++m_clicks; });
            engine::GameObject* label = scene.CreateUiObject("Label", object->GetTransform());
            RectOf(label)->AnchorMin = {0, 0};
            RectOf(label)->AnchorMax = {1, 1};
            RectOf(label)->SizeDelta = {0, 0};
            label->AddComponent<engine::Text>()->SetText("1");
            m_buttons.push_back(object);
        }
    }
    m_runtime->RunFrame();
}

WidgetGrid::~WidgetGrid() {
    // Reset by hand because members are destroyed only after this body, when the old sink would
    // already receive the runtime's last lines.
    m_runtime.reset();
    engine::Log::SetSink(std::move(m_previousSink));
}
