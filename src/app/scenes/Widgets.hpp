// Building blocks for the scenes' user interfaces: positioned widgets, labels, labelled buttons
// and the frame the dialogs share.
#pragma once

#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "engine/Vector.hpp"

namespace app::widgets {

// An interface object under `parent`, at `position` with `size` (anchored at the centre).
engine::GameObject* Add(engine::Scene& scene, const char* name, engine::GameObject* parent,
                        engine::Vector2 position, engine::Vector2 size);
// An interface object that covers its parent.
engine::GameObject* AddStretched(engine::Scene& scene, const char* name,
                                 engine::GameObject* parent);
engine::Text* AddText(engine::Scene& scene, const char* name, engine::GameObject* parent,
                      engine::Vector2 position, engine::Vector2 size, const char* text = "");
// A button with an image and a child "Text" label covering it.
engine::Button* AddButton(engine::Scene& scene, const char* name, engine::GameObject* parent,
                          engine::Vector2 position, const char* label);

struct DialogFrame {
    engine::GameObject* canvas; // holds the view component
    engine::GameObject* panel;  // holds the texts and buttons
};

// A root canvas drawn at `sortingOrder` whose canvas group keeps taps from the scenes below, a
// dimmed backdrop, and the dialog's panel.
DialogFrame AddDialogFrame(engine::Scene& scene, int sortingOrder);

} // namespace app::widgets
