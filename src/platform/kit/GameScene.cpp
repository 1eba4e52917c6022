#include "platform/kit/GameScene.hpp"

#include "engine/BoxCollider2D.hpp"
#include "engine/Button.hpp"
#include "engine/Camera.hpp"
#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/CanvasScaler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "platform/kit/AdsManager.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/KitMenu.hpp"
#include "platform/kit/LevelManager.hpp"
#include "platform/kit/MapArt.hpp"
#include "platform/kit/MapCamera.hpp"
#include "platform/kit/MenuPlay.hpp"
#include "platform/kit/MenuReference.hpp"
#include "platform/kit/Sounds.hpp"

#include <string>
#include <vector>

namespace kit {
namespace {

// Sizes and offsets from the parent's centre, in the reference pixels the map's widgets use.
engine::GameObject* Place(engine::GameObject* object, engine::Vector2 centre,
                          engine::Vector2 size) {
    auto* rect = static_cast<engine::RectTransform*>(object->GetTransform());
    rect->AnchoredPosition = centre;
    rect->SizeDelta = size;
    return object;
}

engine::Text* AddLabel(engine::Scene& scene, const char* name, engine::GameObject* parent,
                       engine::Vector2 centre, engine::Vector2 size, std::string text) {
    engine::GameObject* object = scene.CreateUiObject(name, parent->GetTransform());
    auto* label = Place(object, centre, size)->AddComponent<engine::Text>();
    label->SetText(std::move(text));
    return label;
}

// Every button of the kit gives its button cue when tapped, before it acts.
engine::Button* AddSoundingButton(engine::GameObject* object) {
    auto* button = object->AddComponent<engine::Button>();
    button->OnClick.AddListener([] { Sounds::PlayButtonClicked(); });
    return button;
}

// Over the map and its buttons, under the shell's overlays and dialogs.
constexpr int MENU_SORTING_ORDER = 10;

// The kit's canvases are designed for a 1080 x 1920 phone, scaled to the screen.
engine::GameObject* AddScaledCanvas(engine::Scene& scene, const char* name, int sortingOrder) {
    engine::GameObject* canvas = scene.CreateUiObject(name);
    canvas->AddComponent<engine::Canvas>()->SortingOrder = sortingOrder;
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    scaler->UiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->MatchWidthOrHeight = 0.5f;
    return canvas;
}

// A menu is a canvas of its own over the map, whose group keeps taps from the map and its
// buttons, dimmed behind a panel in the middle; the menu's content goes on the panel, which this
// returns.
engine::GameObject* AddMenuPanel(engine::Scene& scene, const char* name) {
    engine::GameObject* menu = AddScaledCanvas(scene, name, MENU_SORTING_ORDER);
    menu->AddComponent<engine::CanvasGroup>();
    engine::GameObject* backdrop = scene.CreateUiObject("Backdrop", menu->GetTransform());
    auto* stretched = static_cast<engine::RectTransform*>(backdrop->GetTransform());
    stretched->AnchorMin = {0, 0};
    stretched->AnchorMax = {1, 1};
    stretched->SizeDelta = {0, 0};
    backdrop->AddComponent<engine::Image>()->Color = {0, 0, 0, 0.6f};
    // Small enough for a turned phone: 880 units fit the 960 of the least high landscape canvas.
    engine::GameObject* panel = scene.CreateUiObject("Panel", menu->GetTransform());
    Place(panel, {0, 0}, {840, 880})->AddComponent<engine::Image>();
    return panel;
}

engine::Button* AddMenuButton(engine::Scene& scene, const char* name, engine::GameObject* menu,
                              engine::Vector2 centre, const char* label) {
    engine::GameObject* button = scene.CreateUiObject(name, menu->GetTransform());
    Place(button, centre, {420, 150})->AddComponent<engine::Image>();
    // The label fills the button.
    auto* text = AddLabel(scene, "Text", button, {0, 0}, {0, 0}, label);
    auto* rect = static_cast<engine::RectTransform*>(text->GetTransform());
    rect->AnchorMin = {0, 0};
    rect->AnchorMax = {1, 1};
    return AddSoundingButton(button);
}

// The button and label are made before the menu is hidden, so that they belong to it.
void AddCloseButton(engine::Scene& scene, KitMenu* menu, engine::GameObject* panel) {
    engine::Button* button =
        AddMenuButton(scene, "CloseButton", panel, {0, -290}, KitMenu::CLOSE_LABEL);
    engine::Ref<KitMenu> ref = menu;
    button->OnClick.AddListener([ref] {
        if (ref) {
            ref->Close();
        }
    });
}

template <class T>
struct Menu {
    T* menu;
    engine::GameObject* panel; // where its content goes
};

template <class T>
Menu<T> AddMenu(engine::Scene& scene, const char* name, MenuReference* menuReference) {
    engine::GameObject* panel = AddMenuPanel(scene, name);
    auto* menu = panel->GetTransform()->GetParent()->GetGameObject()->AddComponent<T>();
    menu->menuReference = menuReference;
    return {menu, panel};
}

MenuPlay* BuildMenus(engine::Scene& scene, LevelManager* levelManager,
                     MenuReference* menuReference) {
    const auto [menu, panel] = AddMenu<MenuPlay>(scene, "MenuPlay", menuReference);
    engine::GameObject* object = menu->GetGameObject();
    menu->levelManager = levelManager;
    AddLabel(scene, "LevelTitle", panel, {0, 330}, {600, 100}, "Nível");
    menu->levelText = AddLabel(scene, "LevelText", panel, {0, 150}, {400, 200}, "");
    menu->levelText->FontSize = 176;
    engine::Ref<MenuPlay> ref = menu;
    AddMenuButton(scene, "PlayButton", panel, {0, -110}, "Jogar")->OnClick.AddListener([ref] {
        if (ref) {
            ref->Play();
        }
    });
    AddCloseButton(scene, menu, panel);
    object->SetActive(false);

    for (const char* name : {"PowerUpsPortrait", "PowerUpsLandscape"}) {
        const auto [powerUps, powerUpsPanel] = AddMenu<KitMenu>(scene, name, menuReference);
        AddLabel(scene, "Title", powerUpsPanel, {0, 330}, {600, 100}, "Power-ups");
        AddCloseButton(scene, powerUps, powerUpsPanel);
        powerUps->GetGameObject()->SetActive(false);
    }
    return menu;
}

void BuildMap(engine::Scene& scene, LevelManager* levelManager, MenuPlay* menu,
              MenuReference* menuReference) {
    engine::GameObject* map = scene.CreateGameObject("Map");
    engine::GameObject* cameraObject = scene.CreateGameObject("Main Camera", map->GetTransform());
    cameraObject->GetTransform()->LocalPosition = {0, 1, -10};
    levelManager->mapCamera = cameraObject->AddComponent<engine::Camera>();
    auto* camera = cameraObject->AddComponent<MapCamera>();
    camera->menuReference = menuReference;
    camera->minY = 1;
    camera->maxY = static_cast<float>(LEVEL_COUNT);

    engine::GameObject* levels = scene.CreateGameObject("Levels", map->GetTransform());
    engine::Ref<MenuPlay> ref = menu;
    std::vector<engine::GameObject*> nodes;
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        engine::GameObject* object =
            scene.CreateGameObject("Level" + std::to_string(level), levels->GetTransform());
        object->GetTransform()->LocalPosition = {LevelX(level), static_cast<float>(level), 0};
        nodes.push_back(object);
        // A node takes the pointer over its rim.
        object->AddComponent<engine::BoxCollider2D>()->Size = {LEVEL_NODE_SIZE, LEVEL_NODE_SIZE};
        const engine::Ref<MenuReference> menus = menuReference;
        AddSoundingButton(object)->OnClick.AddListener([ref, menus, level] {
            // Not while one of the kit's menus holds the map.
            if (ref && (!menus || menus->MenuMovement)) {
                ref->Open(level);
            }
        });
    }
    DrawMap(scene, map, nodes);
}

} // namespace

void BuildGameScene(engine::Scene& scene) {
    engine::GameObject* managerObject = scene.CreateGameObject("LevelManager");
    auto* levelManager = managerObject->AddComponent<LevelManager>();
    auto* currencyManager =
        scene.CreateGameObject("CurrencyManager")->AddComponent<CurrencyManager>();
    auto* adsManager = scene.CreateGameObject("AdsManager")->AddComponent<AdsManager>();
    adsManager->currencyManager = currencyManager;
    adsManager->levelManager = levelManager;

    engine::GameObject* levelCamera = scene.CreateGameObject("LevelCamera");
    levelCamera->GetTransform()->LocalPosition = {LEVEL_STAGE_X, 0, -10};
    // The map shows first.
    levelManager->levelCamera = levelCamera->AddComponent<engine::Camera>();
    levelManager->levelCamera->SetEnabled(false);

    engine::GameObject* canvas = AddScaledCanvas(scene, "Canvas", 0);
    auto* menuReference = canvas->AddComponent<MenuReference>();
    MenuPlay* menu = BuildMenus(scene, levelManager, menuReference);
    BuildMap(scene, levelManager, menu, menuReference);
}

} // namespace kit
