// "game": the kit's level map and levels, with the shell's component on the level-start menu
// that covers the power-ups on the first levels, and the game music.
#include "app/scenes/Scenes.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "framework/audio/PlaySound.hpp"
#include "platform/kit/GameScene.hpp"
#include "startup/MenuPlayController.hpp"

namespace app {
void BuildGame(engine::Scene& scene) {
    kit::BuildGameScene(scene);
    auto* music = scene.CreateGameObject("GameMusic")->AddComponent<Vantrel::PlaySound>();
    music->Name = "GameMusic";
    music->isMusic = true;
    music->PlayOnAwake = true;

    engine::GameObject* menu = scene.FindGameObject("MenuPlay");
    engine::GameObject* label = scene.FindGameObject("LevelText");
    if (!menu || !label) {
        return;
    }
    auto* controller = menu->AddComponent<MenuPlayController>();
    controller->levelText = label->GetComponent<engine::Text>();
    controller->blockPowerUp = scene.CreateUiObject("BlockPowerUp", menu->GetTransform());
}

} // namespace app
