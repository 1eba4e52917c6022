#include "platform/kit/GameScene.hpp"

#include "engine/Button.hpp"
#include "engine/Camera.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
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

#include <string>
#include <vector>

namespace kit {
namespace {

// The button and label are made before the menu is hidden, so that they belong to it.
void AddCloseButton(engine::Scene& scene, KitMenu* menu) {
    engine::GameObject* button =
        scene.CreateUiObject("CloseButton", menu->GetGameObject()->GetTransform());
    scene.CreateUiObject("Text", button->GetTransform())
        ->AddComponent<engine::Text>()
        ->SetText(KitMenu::CLOSE_LABEL);
    engine::Ref<KitMenu> ref = menu;
    button->AddComponent<engine::Button>()->OnClick.AddListener([ref] {
        if (ref) {
            ref->Close();
        }
    });
}

template <class T>
T* AddMenu(engine::Scene& scene, const char* name, engine::GameObject* canvas,
           MenuReference* menuReference) {
    engine::GameObject* object = scene.CreateUiObject(name, canvas->GetTransform());
    auto* menu = object->AddComponent<T>();
    menu->menuReference = menuReference;
    return menu;
}

MenuPlay* BuildMenus(engine::Scene& scene, LevelManager* levelManager,
                     MenuReference* menuReference) {
    engine::GameObject* canvas = menuReference->GetGameObject();

    auto* menu = AddMenu<MenuPlay>(scene, "MenuPlay", canvas, menuReference);
    engine::GameObject* object = menu->GetGameObject();
    menu->levelManager = levelManager;
    menu->levelText =
        scene.CreateUiObject("LevelText", object->GetTransform())->AddComponent<engine::Text>();
    engine::Ref<MenuPlay> ref = menu;
    scene.CreateUiObject("PlayButton", object->GetTransform())
        ->AddComponent<engine::Button>()
        ->OnClick.AddListener([ref] {
            if (ref) {
                ref->Play();
            }
        });
    AddCloseButton(scene, menu);
    object->SetActive(false);

    for (const char* name : {"PowerUpsPortrait", "PowerUpsLandscape"}) {
        auto* panel = AddMenu<KitMenu>(scene, name, canvas, menuReference);
        AddCloseButton(scene, panel);
        panel->GetGameObject()->SetActive(false);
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
        object->AddComponent<engine::Button>()->OnClick.AddListener([ref, level] {
            if (ref) {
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

    engine::GameObject* canvas = scene.CreateUiObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* menuReference = canvas->AddComponent<MenuReference>();
    MenuPlay* menu = BuildMenus(scene, levelManager, menuReference);
    BuildMap(scene, levelManager, menu, menuReference);
}

} // namespace kit
