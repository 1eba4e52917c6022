// "GenericModal": the one-button dialog, opened over whatever is showing. Its canvas group keeps
// taps from reaching the scenes below; its button's label is "OK".
#include "app/scenes/Scenes.hpp"
#include "app/scenes/Widgets.hpp"
#include "ui/GenericModalController.hpp"
#include "ui/UIGenericModal.hpp"

namespace app {
namespace {

// Above the two-button dialog, whose actions may open this one.
constexpr int SORTING_ORDER = 110;

} // namespace

void BuildGenericModal(engine::Scene& scene) {
    const widgets::DialogFrame frame = widgets::AddDialogFrame(scene, SORTING_ORDER);
    auto* view = frame.canvas->AddComponent<UIGenericModal>();
    view->textTitle = widgets::AddText(scene, "TextTitle", frame.panel, {0, 210}, {800, 90});
    view->textDescription =
        widgets::AddText(scene, "TextDescription", frame.panel, {0, 40}, {800, 230});
    view->buttonContinue =
        widgets::AddButton(scene, "ButtonContinue", frame.panel, {0, -200}, "OK");

    auto* controller =
        scene.CreateGameObject("GenericModalController")->AddComponent<GenericModalController>();
    controller->uiGenericModal = view;
}

} // namespace app
