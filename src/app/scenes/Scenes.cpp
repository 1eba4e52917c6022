#include "app/scenes/Scenes.hpp"

#include "app/scenes/Widgets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "framework/audio/SoundManager.hpp"
#include "framework/audio/SoundManagerStruct.hpp"
#include "platform/kit/Sounds.hpp"
#include "platform/kit/Warnings.hpp"
#include "startup/KitCurrencyBridge.hpp"
#include "startup/SplashController.hpp"
#include "startup/VinhetaController.hpp"
#include "ui/CrossSellingController.hpp"
#include "ui/CrossSellingHController.hpp"
#include "ui/DoubleModalController.hpp"
#include "ui/GenericModalController.hpp"
#include "ui/WarningTextBox.hpp"

namespace app {
namespace {

constexpr float WARNING_SECONDS = 2;

// The kit plays no audio itself: its button cue becomes the shell's tap effect, and each clear on
// a board the match effect, with the combo's bell from the second clear of a move on, pitched by
// the sound manager at the combo's step; once however often the scenes are registered.
void ConnectKitSounds() {
    static engine::Event<>::Id connected = 0;
    static engine::Event<int>::Id matched = 0;
    kit::Sounds::ButtonClicked.RemoveListener(connected);
    connected = kit::Sounds::ButtonClicked.AddListener(
        [] { Vantrel::SoundManagerStruct::PlaySound(widgets::TAP_SOUND, 0, true); });
    kit::Sounds::Matched.RemoveListener(matched);
    matched = kit::Sounds::Matched.AddListener([](int combo) {
        Vantrel::SoundManagerStruct::PlaySound("Match", 0, true);
        if (combo < 2) {
            return;
        }
        if (auto* sounds = engine::FindObjectOfType<Vantrel::SoundManager>()) {
            sounds->comboPitch = combo - 2;
        }
        Vantrel::SoundManagerStruct::PlaySound("Combo", 0, true);
    });
}

// The kit's warnings show in the warning box of the screen, for as long as the kit's own do.
void ConnectKitWarnings() {
    static engine::Event<int>::Id connected = 0;
    kit::Warnings::Shown.RemoveListener(connected);
    connected = kit::Warnings::Shown.AddListener([](int line) {
        if (WarningTextBox::instance) {
            WarningTextBox::instance->ShowText(line, WARNING_SECONDS);
        }
    });
}

} // namespace

void RegisterScenes() {
    using engine::SceneManager;
    SceneManager::RegisterScene(std::string(SplashController::SCENE_NAME), BuildSplash);
    SceneManager::RegisterScene(std::string(VinhetaController::SCENE_NAME), BuildVinheta);
    SceneManager::RegisterScene(std::string(GenericModalController::SCENE_NAME), BuildGenericModal);
    SceneManager::RegisterScene(std::string(DoubleModalController::SCENE_NAME), BuildDoubleModal);
    SceneManager::RegisterScene(std::string(CrossSellingController::SCENE_NAME),
                                BuildCrossSellingVertical);
    SceneManager::RegisterScene(std::string(CrossSellingHController::SCENE_NAME),
                                BuildCrossSellingHorizontal);
    SceneManager::RegisterScene("main", BuildMain);
    SceneManager::RegisterScene("game", BuildGame);
    SceneManager::RegisterScene("GoogleSignIn", BuildGoogleSignIn);
    KitCurrencyBridge::Install();
    ConnectKitSounds();
    ConnectKitWarnings();
}

} // namespace app
