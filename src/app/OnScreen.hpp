// What a player would see and could tap: the open dialogs and the buttons that take taps.
//
// Main thread only, while a runtime exists. A button is shown when its object is active and no
// enclosing canvas group is fully transparent; an interface button takes taps when it is shown,
// interactable, and the pointer at its centre would reach it (or its label), as the interface
// layout stacks the screen (`engine/InterfaceLayout.hpp`): a dialog or a menu over it, or another
// widget drawn over its centre, takes the tap instead. A button in the world (a level's node)
// takes taps unless a canvas that stops the pointer all over the screen is drawn over it.
#pragma once

#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Scene.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct DialogOnScreen {
    engine::Scene scene;
    std::string title;
    std::string text;
    // The shown buttons, continue before cancel, and their labels.
    std::vector<engine::Ref<engine::Button>> buttons;
    std::vector<std::string> labels;
    int sortingOrder = 0;

    // `"Title": "Text" [Label] [Label]`
    std::string Describe() const;
};

class OnScreen {
public:
    // The one- and two-button dialogs of the loaded scenes, in the order of the scene list.
    static std::vector<DialogOnScreen> Dialogs();
    // The dialog drawn over the others: the highest sorting order, the last opened of equals.
    static std::optional<DialogOnScreen> TopDialog();

    // The overlays open over a screen: the kit's menus, the quit confirmation's box and the
    // rewarded video's panel.
    static std::vector<engine::Ref<engine::GameObject>> Overlays();

    static bool IsShown(const engine::Button& button);
    static bool TakesTaps(const engine::Button& button);
    // A button with this label that takes taps, the one on the topmost canvas; null when none.
    static engine::Button* TappableButton(std::string_view label);
    // Every button that takes taps, labelled or not, in the order of the scene list.
    static std::vector<engine::Button*> TappableButtons();
    // The scene inspector's annotation: `takesTaps` on an object with a button.
    static void Annotate(const engine::GameObject& object, nlohmann::ordered_json& json);

    // What a player sees, as one line of the log: the loaded scenes, the dialog on top and the
    // labels of the buttons that take taps, `scenes "main"; no dialog; buttons that take taps:
    // [Jogar]`.
    static std::string Describe();

private:
    static bool TakesTaps(const engine::Button& button, int blockingOrder);
};

} // namespace app
