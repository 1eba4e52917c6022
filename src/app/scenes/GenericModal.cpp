// "GenericModal": the one-button dialog, opened over whatever is showing. Its canvas group keeps
// taps from reaching the scenes below; its button's label is "OK".
#include "app/scenes/Scenes.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "ui/GenericModalController.hpp"
#include "ui/UIGenericModal.hpp"

namespace app {
namespace {

// Above the two-button dialog, whose actions may open this one.
constexpr int SORTING_ORDER = 110;

engine::RectTransform* RectOf(engine::GameObject* object) {
    return static_cast<engine::RectTransform*>(object->GetTransform());
}

engine::GameObject* AddWidget(engine::Scene& scene, const char* name, engine::GameObject* parent,
                              engine::Vector2 position, engine::Vector2 size) {
    engine::GameObject* object = scene.CreateUiObject(name, parent->GetTransform());
    RectOf(object)->AnchoredPosition = position;
    RectOf(object)->SizeDelta = size;
    return object;
}

engine::Text* AddText(engine::Scene& scene, const char* name, engine::GameObject* parent,
                      engine::Vector2 position, engine::Vector2 size) {
    return AddWidget(scene, name, parent, position, size)->AddComponent<engine::Text>();
}

engine::Button* AddButton(engine::Scene& scene, const char* name, engine::GameObject* parent,
                          engine::Vector2 position, const char* label) {
    engine::GameObject* object = AddWidget(scene, name, parent, position, {240, 72});
    object->AddComponent<engine::Image>();
    auto* button = object->AddComponent<engine::Button>();
    engine::GameObject* text = scene.CreateUiObject("Text", object->GetTransform());
    RectOf(text)->AnchorMin = {0, 0};
    RectOf(text)->AnchorMax = {1, 1};
    RectOf(text)->SizeDelta = {0, 0};
    text->AddComponent<engine::Text>()->SetText(label);
    return button;
}

} // namespace

void BuildGenericModal(engine::Scene& scene) {
    engine::GameObject* canvas = scene.CreateUiObject("Canvas");
    canvas->AddComponent<engine::Canvas>()->SortingOrder = SORTING_ORDER;
    auto* group = canvas->AddComponent<engine::CanvasGroup>();
    group->Interactable = true;
    group->BlocksRaycasts = true;
    auto* view = canvas->AddComponent<UIGenericModal>();

    engine::GameObject* backdrop = scene.CreateUiObject("Backdrop", canvas->GetTransform());
    RectOf(backdrop)->AnchorMin = {0, 0};
    RectOf(backdrop)->AnchorMax = {1, 1};
    RectOf(backdrop)->SizeDelta = {0, 0};
    backdrop->AddComponent<engine::Image>()->Color = {0, 0, 0, 0.6f};

    engine::GameObject* panel = AddWidget(scene, "Panel", canvas, {0, 0}, {640, 420});
    panel->AddComponent<engine::Image>();
    view->textTitle = AddText(scene, "TextTitle", panel, {0, 150}, {580, 64});
    view->textDescription = AddText(scene, "TextDescription", panel, {0, 20}, {580, 170});
    view->buttonContinue = AddButton(scene, "ButtonContinue", panel, {0, -150}, "OK");

    auto* controller =
        scene.CreateGameObject("GenericModalController")->AddComponent<GenericModalController>();
    controller->uiGenericModal = view;
}

} // namespace app
