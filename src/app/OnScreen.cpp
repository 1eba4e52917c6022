/*
 * Works out what is visible and tappable by walking the live scene objects on every call; nothing
 * is remembered between calls. Dialogs are read from the modal views of the loaded scenes, and the
 * top one is chosen by canvas sorting order. The button queries share the private TakesTaps, which
 * first asks IsShown, then tests the interface layout or, for buttons outside it, the sorting
 * order. Queries over many buttons read the blocking order once and judge every button of the walk
 * against it.
 */
#include "app/OnScreen.hpp"

#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/EventSystem.hpp"
#include "engine/GameObject.hpp"
#include "engine/InterfaceLayout.hpp"
#include "engine/Text.hpp"
#include "platform/admob/AdPanel.hpp"
#include "platform/kit/KitMenu.hpp"
#include "ui/ExitGameConfirmation.hpp"
#include "ui/UIDoubleModal.hpp"
#include "ui/UIGenericModal.hpp"

#include <algorithm>
#include <climits>
#include <fmt/format.h>

namespace app {
namespace {

// Skips inactive roots and returns the first match in root order, so a caller sees at most one T
// per scene; null when there is none.
template <class T>
T* FindInScene(const engine::Scene& scene) {
    for (engine::GameObject* root : scene.GetRootGameObjects()) {
        if (root->ActiveInHierarchy()) {
            if (T* found = root->GetComponentInChildren<T>()) {
                return found;
            }
        }
    }
    return nullptr;
}

// An unset text reference reads as an empty string, so a dialog without a title or description can
// still be reported.
std::string TextOf(const engine::Ref<engine::Text>& text) {
    return text ? text->GetText() : std::string();
}

// An object under no canvas counts as order 0, the same as a canvas left at 0.
int SortingOrderOf(const engine::GameObject& object) {
    const engine::Canvas* canvas = engine::Canvas::RootOf(object.GetTransform());
    return canvas ? canvas->SortingOrder : 0;
}

// The highest sorting order of the root canvases that stop the pointer all over the screen,
// as the event system sees them; INT_MIN when there is none.
int BlockingOrder() {
    return engine::EventSystem::Current().CoveringOrder().value_or(INT_MIN);
}

// Pushes to both lists or to neither, so labels[i] always belongs to buttons[i]. Unset and hidden
// buttons are left out.
void AddShown(DialogOnScreen& dialog, const engine::Ref<engine::Button>& button) {
    if (button && OnScreen::IsShown(*button)) {
        dialog.buttons.push_back(button);
        dialog.labels.push_back(button->Label());
    }
}

// Gives at most one dialog per scene: the one-button modal is looked for first, and when it is
// found the two-button modal is not looked at.
std::optional<DialogOnScreen> DialogIn(const engine::Scene& scene) {
    DialogOnScreen dialog;
    dialog.scene = scene;
    if (auto* view = FindInScene<UIGenericModal>(scene)) {
        dialog.title = TextOf(view->textTitle);
        dialog.text = TextOf(view->textDescription);
        AddShown(dialog, view->buttonContinue);
        dialog.sortingOrder = SortingOrderOf(*view->GetGameObject());
        return dialog;
    }
    if (auto* view = FindInScene<UIDoubleModal>(scene)) {
        dialog.title = TextOf(view->textTitle);
        dialog.text = TextOf(view->textDescription);
        AddShown(dialog, view->buttonContinue);
        AddShown(dialog, view->buttonCancel);
        dialog.sortingOrder = SortingOrderOf(*view->GetGameObject());
        return dialog;
    }
    return std::nullopt;
}

} // namespace

// The text is not escaped, so quotes inside a title appear as they are. Without shown buttons the
// line ends after the text.
std::string DialogOnScreen::Describe() const {
    std::string line = "\"" + title + "\": \"" + text + "\"";
    for (const std::string& label : labels) {
        line += " [" + label + "]";
    }
    return line;
}

std::vector<DialogOnScreen> OnScreen::Dialogs() {
    std::vector<DialogOnScreen> dialogs;
    for (const engine::Scene& scene : engine::SceneManager::GetScenes()) {
        if (scene.IsLoaded()) {
            if (auto dialog = DialogIn(scene)) {
                dialogs.push_back(std::move(*dialog));
            }
        }
    }
    return dialogs;
}

std::optional<DialogOnScreen> OnScreen::TopDialog() {
    std::optional<DialogOnScreen> top;
    for (DialogOnScreen& dialog : Dialogs()) {
        // With >= a later dialog replaces an equal one: for orders 5, 7, 7 the third is returned.
        // The first is taken whatever its order.
        if (!top || dialog.sortingOrder >= top->sortingOrder) {
            top = std::move(dialog);
        }
    }
    return top;
}

std::vector<engine::Ref<engine::GameObject>> OnScreen::Overlays() {
    std::vector<engine::Ref<engine::GameObject>> open;
    engine::FindFirstComponent([&](engine::Component* component) {
        engine::GameObject* overlay = nullptr;
        if (dynamic_cast<kit::KitMenu*>(component) ||
            dynamic_cast<GoogleMobileAds::Api::AdPanel*>(component)) {
            overlay = component->GetGameObject();
        } else if (auto* confirmation = dynamic_cast<ExitGameConfirmation*>(component)) {
            // The confirmation is judged by its message box, not by the object that holds the
            // component, so it counts as open only while the box is active.
            overlay = confirmation->messageBox.Get();
        }
        if (overlay && overlay->ActiveInHierarchy()) {
            open.emplace_back(overlay);
        }
        // False keeps the walk going; true would end it at this component and lose the overlays
        // after it.
        return false;
    });
    return open;
}

bool OnScreen::IsShown(const engine::Button& button) {
    return button.GetGameObject()->ActiveInHierarchy() &&
           engine::CanvasGroup::EffectOn(button.GetTransform()).shown;
}

bool OnScreen::TakesTaps(const engine::Button& button) {
    // Reads the blocking order afresh, which suits a single button; loops call the overload below
    // with a value read once.
    return TakesTaps(button, BlockingOrder());
}

// Hidden or non-interactable buttons are rejected before any layout lookup. The blocking order
// matters only for a button that has no layout item.
bool OnScreen::TakesTaps(const engine::Button& button, int blockingOrder) {
    if (!IsShown(button) || !button.IsInteractable()) {
        return false;
    }
    engine::InterfaceLayout& layout = engine::InterfaceLayout::Current();
    const engine::InterfaceLayout::Item* item = layout.Find(*button.GetGameObject());
    if (!item) {
        // A button in the world (a level's node) is covered only by a dialog.
        return SortingOrderOf(*button.GetGameObject()) >= blockingOrder;
    }
    // What the pointer would reach at its centre: the button, or its label over it.
    const engine::Vector2 centre{item->screen.x + item->screen.width / 2,
                                 item->screen.y + item->screen.height / 2};
    // For x 100 and width 40 the probe is at x 120. Only this one point is tested, so a button
    // covered elsewhere but free at its centre still takes taps, and a null hit means it does not.
    const engine::GameObject* hit = layout.HitAt(centre);
    return hit && hit->GetTransform()->IsChildOf(*button.GetTransform());
}

void OnScreen::Annotate(const engine::GameObject& object, nlohmann::ordered_json& json) {
    // Objects without a button leave the JSON untouched, so a missing key differs from a false
    // one.
    if (const auto* button = object.GetComponent<engine::Button>()) {
        json["takesTaps"] = TakesTaps(*button);
    }
}

std::string OnScreen::Describe() {
    std::string line = "scenes";
    // Becomes a comma after the first loaded scene, giving: scenes "a", "b".
    const char* separator = " ";
    for (const engine::Scene& scene : engine::SceneManager::GetScenes()) {
        if (scene.IsLoaded()) {
            line += fmt::format("{}\"{}\"", separator, scene.GetName());
            separator = ", ";
        }
    }
    const auto dialog = TopDialog();
    line += dialog ? fmt::format("; dialog {}", dialog->Describe()) : "; no dialog";
    const int blocking = BlockingOrder();
    std::vector<std::string> labels;
    engine::FindFirstComponent([&](engine::Component* component) {
        // A button without a label cannot be named by a script's tap.
        auto* button = dynamic_cast<engine::Button*>(component);
        if (button && TakesTaps(*button, blocking)) {
            std::string label = button->Label();
            // Each label is listed once, in the order first met, even when several buttons carry
            // it.
            if (!label.empty() && std::find(labels.begin(), labels.end(), label) == labels.end()) {
                labels.push_back(std::move(label));
            }
        }
        return false;
    });
    line += labels.empty() ? "; no button takes taps" : "; buttons that take taps:";
    for (const std::string& label : labels) {
        line += " [" + label + "]";
    }
    return line;
}

// The pointers are not owning and hold only while the buttons exist, so use them before the scenes
// change.
std::vector<engine::Button*> OnScreen::TappableButtons() {
    const int blocking = BlockingOrder();
    std::vector<engine::Button*> buttons;
    engine::FindFirstComponent([&](engine::Component* component) {
        auto* button = dynamic_cast<engine::Button*>(component);
        if (button && TakesTaps(*button, blocking)) {
            buttons.push_back(button);
        }
        return false;
    });
    return buttons;
}

engine::Button* OnScreen::TappableButton(std::string_view label) {
    const int blocking = BlockingOrder();
    engine::Button* best = nullptr;
    int bestOrder = INT_MIN;
    engine::FindFirstComponent([&](engine::Component* component) {
        auto* button = dynamic_cast<engine::Button*>(component);
        // The label is compared first, so the layout test runs only for buttons with the wanted
        // name.
        if (button && button->Label() == label && TakesTaps(*button, blocking)) {
            const int order = SortingOrderOf(*button->GetGameObject());
            // The strict comparison keeps the first button met among equals: for orders 3, 8, 8
            // the second is returned. The null check lets the first match in whatever its order.
            if (!best || order > bestOrder) {
                best = button;
                bestOrder = order;
            }
        }
        return false;
    });
    return best;
}

} // namespace app
