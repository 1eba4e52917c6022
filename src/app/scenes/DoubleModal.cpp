// "DoubleModal": the two-button dialog (continue, cancel), opened over whatever is showing. Its
// canvas group keeps taps from reaching the scenes below; its buttons read "Continuar" and
// "Cancelar".
#include "app/scenes/Scenes.hpp"
#include "app/scenes/Widgets.hpp"
#include "ui/DoubleModalController.hpp"
#include "ui/UIDoubleModal.hpp"

namespace app {
namespace {

// Below the one-button dialog, which this one's actions may open.
constexpr int SORTING_ORDER = 100;

} // namespace

void BuildDoubleModal(engine::Scene& scene) {
    const widgets::DialogFrame frame = widgets::AddDialogFrame(scene, SORTING_ORDER);
    auto* view = frame.canvas->AddComponent<UIDoubleModal>();
    view->textTitle = widgets::AddText(scene, "TextTitle", frame.panel, {0, 210}, {800, 90});
    view->textDescription =
        widgets::AddText(scene, "TextDescription", frame.panel, {0, 40}, {800, 230});
    view->buttonContinue =
        widgets::AddButton(scene, "ButtonContinue", frame.panel, {200, -200}, "Continuar");
    view->buttonCancel =
        widgets::AddButton(scene, "ButtonCancel", frame.panel, {-200, -200}, "Cancelar");

    auto* controller =
        scene.CreateGameObject("DoubleModalController")->AddComponent<DoubleModalController>();
    controller->uiDoubleModal = view;
}

} // namespace app
