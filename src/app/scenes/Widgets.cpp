/*
 * Builds the interface pieces that scenes assemble, from single rectangles up to whole dialogs.
 * Add and AddStretched create the child objects, one with a fixed size and one tied to its
 * parent's edges, and the larger builders call them and then adjust anchors where a piece needs
 * another place. Dialogs start from AddRootCanvas, gain a backdrop and panel in AddDialogFrame,
 * and get their texts and buttons last. Nothing is kept between calls: each builder returns the
 * object or component that the caller goes on to wire up.
 */
#include "app/scenes/Widgets.hpp"

#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/CanvasScaler.hpp"
#include "engine/Image.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Resources.hpp"
#include "engine/Shapes.hpp"
#include "engine/Sprite.hpp"
#include "framework/core/BaseVariable.hpp"
#include "framework/core/Bool.hpp"
#include "platform/kit/LocalizedText.hpp"
#include "render/Palette.hpp"
#include "ui/PressButtonAnimation.hpp"

namespace app::widgets {
namespace {

// The cast is unchecked, so the object's transform must really be a RectTransform; the objects
// passed here come from CreateUiObject, not CreateGameObject.
engine::RectTransform* RectOf(engine::GameObject* object) {
    return static_cast<engine::RectTransform*>(object->GetTransform());
}

} // namespace

engine::GameObject* AddNightSky(engine::Scene& scene, engine::GameObject* canvas) {
    engine::GameObject* sky = AddStretched(scene, "NightSky", canvas);
    sky->AddComponent<engine::Image>()->sprite = engine::Sprite::Whole(engine::Shapes::Gradient(
        256, render::ToColour(render::BACKGROUND, 1), render::ToColour(render::PANEL, 1)));

    engine::GameObject* glow = AddStretched(scene, "Glow", sky);
    // AddStretched left the size delta at zero, so the anchors alone set the glow's area: 1.4
    // times the sky's width, a fifth over at each side, and half its height, from 0.55 to 1.05.
    RectOf(glow)->AnchorMin = {-0.2f, 0.55f};
    RectOf(glow)->AnchorMax = {1.2f, 1.05f};
    auto* warm = glow->AddComponent<engine::Image>();
    warm->sprite = engine::Sprite::Whole(engine::Shapes::Glow(128));
    warm->Color = render::ToColour(render::BUTTON, 0.22f);

    // One sprite serves all the stars; they differ only in size, place and opacity.
    const auto star = engine::Sprite::Whole(engine::Shapes::Disc(16));
    // Each star takes four seeds of its own, i * 4 + 1 to i * 4 + 4, so no two values share one:
    // star 0 uses 1 to 4, star 1 uses 5 to 8, star 39 uses 157 to 160. A scatter value of 0.5
    // gives a size of 9.5 and an opacity of 0.5.
    for (std::uint32_t i = 0; i < 40; ++i) {
        const float size = 5 + 9 * engine::Shapes::Scatter(i * 4 + 1);
        engine::GameObject* dot = Add(scene, "Star", sky, {0, 0}, {size, size});
        const engine::Vector2 at{engine::Shapes::Scatter(i * 4 + 2),
                                 engine::Shapes::Scatter(i * 4 + 3)};
        // With both anchors on one point the star keeps its own size, and its zero offset puts it
        // at that fraction of the sky whatever the screen's shape.
        RectOf(dot)->AnchorMin = RectOf(dot)->AnchorMax = at;
        auto* image = dot->AddComponent<engine::Image>();
        image->sprite = star;
        image->Color = {1, 1, 1, 0.25f + 0.5f * engine::Shapes::Scatter(i * 4 + 4)};
    }
    return sky;
}

engine::Image* AddLogo(engine::GameObject* object) {
    auto* logo = object->AddComponent<engine::Image>();
    if (auto picture = engine::Resources::Load<engine::Texture>("Images/Menu/Logo")) {
        logo->sprite = engine::Sprite::Whole(std::move(picture), {0.5f, 0.5f});
        logo->preserveAspect = true;
    }
    return logo;
}

engine::GameObject* Add(engine::Scene& scene, const char* name, engine::GameObject* parent,
                        engine::Vector2 position, engine::Vector2 size) {
    engine::GameObject* object = scene.CreateUiObject(name, parent->GetTransform());
    RectOf(object)->AnchoredPosition = position;
    RectOf(object)->SizeDelta = size;
    return object;
}

engine::GameObject* AddStretched(engine::Scene& scene, const char* name,
                                 engine::GameObject* parent) {
    // With the anchors on opposite corners, the size delta is the difference from the parent's
    // size: zero matches it exactly, and a caller can set a negative one afterwards to leave a
    // margin.
    engine::GameObject* object = scene.CreateUiObject(name, parent->GetTransform());
    RectOf(object)->AnchorMin = {0, 0};
    RectOf(object)->AnchorMax = {1, 1};
    RectOf(object)->SizeDelta = {0, 0};
    return object;
}

engine::Text* AddText(engine::Scene& scene, const char* name, engine::GameObject* parent,
                      engine::Vector2 position, engine::Vector2 size, const char* text) {
    auto* label = Add(scene, name, parent, position, size)->AddComponent<engine::Text>();
    label->SetText(text);
    return label;
}

engine::GameObject* AddRootCanvas(engine::Scene& scene, const char* name, int sortingOrder) {
    engine::GameObject* canvas = scene.CreateUiObject(name);
    canvas->AddComponent<engine::Canvas>()->SortingOrder = sortingOrder;
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    scaler->UiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->ReferenceResolution = {1080, 1920};
    scaler->MatchWidthOrHeight = 0.5f;
    return canvas;
}

void AddTapSound(engine::Button* button) {
    auto* sound = button->GetGameObject()->AddComponent<Vantrel::PlaySound>();
    sound->Name = TAP_SOUND;
    // The listener holds a checked reference, so a tap does nothing if the sound component has
    // gone before the button.
    button->OnClick.AddListener([ref = engine::Ref(sound)] {
        if (ref) {
            ref->Play();
        }
    });
}

engine::Button* AddButton(engine::Scene& scene, const char* name, engine::GameObject* parent,
                          engine::Vector2 position, const char* label) {
    engine::GameObject* object = Add(scene, name, parent, position, {340, 150});
    object->AddComponent<engine::Image>();
    auto* button = object->AddComponent<engine::Button>();
    AddTapSound(button);
    object->AddComponent<PressButtonAnimation>();
    AddStretched(scene, "Text", object)->AddComponent<engine::Text>()->SetText(label);
    return button;
}

DialogFrame AddDialogFrame(engine::Scene& scene, int sortingOrder) {
    engine::GameObject* canvas = AddRootCanvas(scene, "Canvas", sortingOrder);
    auto* group = canvas->AddComponent<engine::CanvasGroup>();
    group->Interactable = true;
    group->BlocksRaycasts = true;
    // Created before the panel, so that the dimming lies under it.
    AddStretched(scene, "Backdrop", canvas)->AddComponent<engine::Image>()->Color = {0, 0, 0, 0.6f};
    engine::GameObject* panel = Add(scene, "Panel", canvas, {0, 0}, {880, 600});
    panel->AddComponent<engine::Image>();
    return {canvas, panel};
}

ExitGameConfirmation* AddExitGameConfirmation(engine::Scene& scene, int sortingOrder) {
    auto* confirmation =
        scene.CreateGameObject("ExitGameConfirmation")->AddComponent<ExitGameConfirmation>();
    const DialogFrame frame = AddDialogFrame(scene, sortingOrder);
    frame.canvas->SetName("ExitGameConfirmationBox");
    // Only the box is hidden. The confirmation component sits on an object of its own, which stays
    // active while the box is not showing.
    frame.canvas->SetActive(false);
    confirmation->messageBox = frame.canvas;

    AddText(scene, "TextTitle", frame.panel, {0, 110}, {800, 160}, "Deseja sair do jogo?");
    const engine::Ref<ExitGameConfirmation> ref(confirmation);
    // The buttons are 340 wide and centred 200 either side of the middle, so they span -370 to -30
    // and 30 to 370: a gap of 60 between them, inside the panel's half width of 440.
    AddButton(scene, "ButtonExit", frame.panel, {-200, -170}, "Sim")->OnClick.AddListener([ref] {
        if (ref) {
            ref->button_exit();
        }
    });
    AddButton(scene, "ButtonStay", frame.panel, {200, -170}, "Não")->OnClick.AddListener([ref] {
        if (ref) {
            ref->disable_confirmation();
        }
    });
    return confirmation;
}

Pellick::SafeArea* AddSafeAreaPanel(engine::Scene& scene, engine::GameObject* canvas) {
    auto* safeArea = AddStretched(scene, "SafeArea", canvas)->AddComponent<Pellick::SafeArea>();
    safeArea->isShowingBanner = BaseVariable::GetGameDesignStruct<Bool>("IsShowingBanner");
    return safeArea;
}

WarningTextBox* AddWarningTextBox(engine::Scene& scene, engine::GameObject* parent,
                                  engine::Vector2 position) {
    engine::GameObject* box = Add(scene, "WarningTextBox", parent, position, {640, 64});
    auto* warning = box->AddComponent<WarningTextBox>();
    engine::Text* text = AddText(scene, "Text", box, {0, 0}, {640, 64});
    warning->text = text->GetGameObject()->AddComponent<kit::LocalizedText>();
    // Hides the label alone; the box and its WarningTextBox component stay active.
    text->GetGameObject()->SetActive(false);
    return warning;
}

UICrossSelling* AddCrossSellingView(engine::Scene& scene, const BannerList& list) {
    const DialogFrame frame = AddDialogFrame(scene, CROSS_SELLING_SORTING_ORDER);
    frame.canvas->SetName("CrossSellingCanvas");
    // The panel covers the screen but for a margin.
    auto* panel = RectOf(frame.panel);
    panel->AnchorMin = {0, 0};
    panel->AnchorMax = {1, 1};
    // Replaces the fixed 880 x 600 of the dialog frame: 60 less than the canvas each way, so 30 on
    // every side.
    panel->SizeDelta = {-60, -60};
    auto* view = frame.canvas->AddComponent<UICrossSelling>();
    view->itemSpacing = list.spacing;

    // The banners fill the panel above the close button.
    engine::GameObject* banners = AddStretched(scene, "Banners", frame.panel);
    // The list is 250 shorter than the panel and raised by 95, which leaves 125 - 95 = 30 free
    // above it and 125 + 95 = 220 below, where the close button goes.
    RectOf(banners)->AnchoredPosition = {0, 95};
    RectOf(banners)->SizeDelta = {-60, -250};
    view->transformParent = banners->GetTransform();
    engine::GameObject* item =
        Add(scene, "BannerTemplate", banners, list.firstBanner, list.bannerSize);
    item->AddComponent<engine::Image>();
    AddTapSound(item->AddComponent<engine::Button>());
    auto* itemView = item->AddComponent<ItemCrossSelling>();
    itemView->loadingPlaceHolder =
        engine::Resources::Load<engine::Texture>("Images/CrossSelling/Loading");
    itemView->errorPlaceHolder =
        engine::Resources::Load<engine::Texture>("Images/CrossSelling/Error");
    // The template sits in the banner list itself, so it is switched off to keep it from showing
    // as a banner.
    item->SetActive(false);
    view->itemTemplate = itemView;

    engine::GameObject* close =
        AddButton(scene, "ButtonClose", frame.panel, {0, 0}, "Fechar")->GetGameObject();
    // Moves the button from the panel's centre to its bottom edge. Being 150 high and centred at
    // 80, it spans 5 to 155 above that edge, clear of the banners, which begin at 220.
    RectOf(close)->AnchorMin = RectOf(close)->AnchorMax = {0.5f, 0};
    RectOf(close)->AnchoredPosition = {0, 80};
    view->buttonClose = close->GetComponent<engine::Button>();
    return view;
}

} // namespace app::widgets
