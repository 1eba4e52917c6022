// "game": the kit's level map and levels, with the shell's component on the level-start menu
// that covers the power-ups on the first levels.
#include "app/scenes/Scenes.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "platform/kit/GameScene.hpp"
#include "startup/MenuPlayController.hpp"

#include <string_view>

namespace app {
namespace {

engine::GameObject* FindIn(engine::Transform* node, std::string_view name) {
    if (node->GetGameObject()->GetName() == name) {
        return node->GetGameObject();
    }
    for (engine::Transform* child : node->GetChildren()) {
        if (engine::GameObject* found = FindIn(child, name)) {
            return found;
        }
    }
    return nullptr;
}

engine::GameObject* Find(engine::Scene& scene, std::string_view name) {
    for (engine::GameObject* root : scene.GetRootGameObjects()) {
        if (engine::GameObject* found = FindIn(root->GetTransform(), name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

void BuildGame(engine::Scene& scene) {
    kit::BuildGameScene(scene);
    engine::GameObject* menu = Find(scene, "MenuPlay");
    engine::GameObject* label = Find(scene, "LevelText");
    if (!menu || !label) {
        return;
    }
    auto* controller = menu->AddComponent<MenuPlayController>();
    controller->levelText = label->GetComponent<engine::Text>();
    controller->blockPowerUp = scene.CreateUiObject("BlockPowerUp", menu->GetTransform());
}

} // namespace app
