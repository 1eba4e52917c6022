/*
 * Finds the dialog on top and reads or taps it through its own widgets. Both public functions
 * start from TopDialog, which asks ViewOf about each loaded scene and gets back pointers to the
 * texts and shown buttons. These pointers stay inside one call: FindOpenDialog copies the texts
 * out, and TapDialogButton searches anew each time.
 */
#include "support/Dialogs.hpp"

#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "ui/DoubleModalController.hpp"
#include "ui/GenericModalController.hpp"
#include "ui/UIDoubleModal.hpp"
#include "ui/UIGenericModal.hpp"

namespace testing_support {
namespace {

// Holds raw pointers into a live scene, so a view must not be kept while frames run.
struct DialogView {
    std::string scene;
    engine::Text* title = nullptr;
    engine::Text* description = nullptr;
    std::vector<engine::Button*> buttons; // shown ones only
};

// Takes the first match in root order, or null when no root has one.
template <class T>
T* FindInScene(const engine::Scene& scene) {
    for (engine::GameObject* root : scene.GetRootGameObjects()) {
        if (T* found = root->GetComponentInChildren<T>()) {
            return found;
        }
    }
    return nullptr;
}

void AddShown(DialogView& view, const engine::Ref<engine::Button>& button) {
    // Tests the whole hierarchy, so a button hidden through its parent is left out too.
    if (button && button->GetGameObject()->ActiveInHierarchy()) {
        view.buttons.push_back(button.Get());
    }
}

// Empty for a scene that is no dialog, and also for a dialog scene that lacks its UI component.
std::optional<DialogView> ViewOf(const engine::Scene& scene) {
    DialogView view;
    view.scene = scene.GetName();
    if (view.scene == GenericModalController::SCENE_NAME) {
        auto* ui = FindInScene<UIGenericModal>(scene);
        if (!ui) {
            return std::nullopt;
        }
        view.title = ui->textTitle.Get();
        view.description = ui->textDescription.Get();
        AddShown(view, ui->buttonContinue);
        return view;
    }
    if (view.scene == DoubleModalController::SCENE_NAME) {
        auto* ui = FindInScene<UIDoubleModal>(scene);
        if (!ui) {
            return std::nullopt;
        }
        view.title = ui->textTitle.Get();
        view.description = ui->textDescription.Get();
        AddShown(view, ui->buttonContinue);
        AddShown(view, ui->buttonCancel);
        return view;
    }
    return std::nullopt;
}

std::optional<DialogView> TopDialog() {
    std::optional<DialogView> top;
    for (const engine::Scene& scene : engine::SceneManager::GetScenes()) {
        if (scene.IsLoaded()) {
            if (auto view = ViewOf(scene)) {
                // A later scene overwrites an earlier one, so the last dialog in the scene list
                // wins.
                top = std::move(view);
            }
        }
    }
    return top;
}

// A missing text widget or label reads as an empty string.
std::string TextOf(const engine::Text* text) {
    return text ? text->GetText() : std::string();
}

std::string LabelOf(const engine::Button* button) {
    return TextOf(button->GetGameObject()->GetComponentInChildren<engine::Text>());
}

} // namespace

std::optional<ShownDialog> FindOpenDialog() {
    auto view = TopDialog();
    if (!view) {
        return std::nullopt;
    }
    // Plain copies, so the result stays readable after the dialog has closed.
    ShownDialog shown{view->scene, TextOf(view->title), TextOf(view->description), {}};
    for (const engine::Button* button : view->buttons) {
        shown.buttons.push_back(LabelOf(button));
    }
    return shown;
}

bool TapDialogButton(std::string_view label) {
    auto view = TopDialog();
    if (!view) {
        return false;
    }
    for (engine::Button* button : view->buttons) {
        // The first button with this label decides; if it refuses the click, no other one is
        // tried.
        if (LabelOf(button) == label) {
            return button->Click();
        }
    }
    return false;
}

} // namespace testing_support
