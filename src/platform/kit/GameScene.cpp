#include "platform/kit/GameScene.hpp"

#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/LevelManager.hpp"
#include "platform/kit/MapCamera.hpp"
#include "platform/kit/MenuPlay.hpp"

#include <string>

namespace kit {
namespace {

MenuPlay* BuildMenuPlay(engine::Scene& scene, LevelManager* levelManager) {
    engine::GameObject* canvas = scene.CreateUiObject("Canvas");
    canvas->AddComponent<engine::Canvas>();

    engine::GameObject* object = scene.CreateUiObject("MenuPlay", canvas->GetTransform());
    auto* menu = object->AddComponent<MenuPlay>();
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
    scene.CreateUiObject("CloseButton", object->GetTransform())
        ->AddComponent<engine::Button>()
        ->OnClick.AddListener([ref] {
            if (ref) {
                ref->Close();
            }
        });
    object->SetActive(false);
    return menu;
}

void BuildMap(engine::Scene& scene, MenuPlay* menu) {
    engine::GameObject* map = scene.CreateGameObject("Map");
    scene.CreateGameObject("MapCamera", map->GetTransform())->AddComponent<MapCamera>();

    engine::GameObject* levels = scene.CreateGameObject("Levels", map->GetTransform());
    engine::Ref<MenuPlay> ref = menu;
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        engine::GameObject* object =
            scene.CreateGameObject("Level" + std::to_string(level), levels->GetTransform());
        object->GetTransform()->LocalPosition.y = static_cast<float>(level);
        object->AddComponent<engine::Button>()->OnClick.AddListener([ref, level] {
            if (ref) {
                ref->Open(level);
            }
        });
    }
}

} // namespace

void BuildGameScene(engine::Scene& scene) {
    engine::GameObject* managerObject = scene.CreateGameObject("LevelManager");
    auto* levelManager = managerObject->AddComponent<LevelManager>();
    scene.CreateGameObject("CurrencyManager")->AddComponent<CurrencyManager>();
    MenuPlay* menu = BuildMenuPlay(scene, levelManager);
    BuildMap(scene, menu);
}

} // namespace kit
