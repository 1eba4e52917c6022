// "game": the kit's level map and levels, with the shell's parts: the level backgrounds the
// level manager switches, the drift of the level camera, the switches that keep the map still
// under the kit's overlays, the component on the level-start menu that covers the power-ups on
// the first levels, the power-ups button, the cross-selling button "Mais jogos", the player's
// avatar, the bar of gems and lives, the reward button, the quit confirmation of the back key (on
// the map only: during a level the kit asks whether to leave it), the safe area of the level's top
// bar, and the game music.
#include "ads/RewAdmobManager.hpp"
#include "app/scenes/LevelBackdrops.hpp"
#include "app/scenes/Scenes.hpp"
#include "app/scenes/Widgets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Scene.hpp"
#include "engine/Sprite.hpp"
#include "engine/Text.hpp"
#include "engine/Texture.hpp"
#include "framework/audio/PlaySound.hpp"
#include "platform/admob/AdNetwork.hpp"
#include "platform/kit/AdsManager.hpp"
#include "platform/kit/CurrencyBar.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/GameScene.hpp"
#include "platform/kit/LevelManager.hpp"
#include "platform/kit/MapCamera.hpp"
#include "platform/kit/MenuReference.hpp"
#include "startup/MenuPlayController.hpp"
#include "ui/AvatarController.hpp"
#include "ui/CrossSellingButton.hpp"
#include "ui/PowerUpsController.hpp"
#include "visuals/BGParallaxController.hpp"
#include "visuals/DisableMapScrolling.hpp"
#include "visuals/MapMoveController.hpp"
#include "visuals/SimpleCameraParallax.hpp"

#include <functional>
#include <string>

namespace app {
namespace {

// Eight bands cover levels 1 to 114; only the first background shows before a level is chosen.
constexpr int BACKGROUND_COUNT = 8;

// Where the level camera rests, so that its view frames them; the map lies elsewhere.
void AddBackgrounds(engine::Scene& scene) {
    auto* levelManager = scene.FindGameObject("LevelManager")->GetComponent<kit::LevelManager>();
    engine::GameObject* root = scene.CreateGameObject("Backgrounds");
    const engine::Vector3 stage = scene.FindGameObject("LevelCamera")->GetTransform()->Position();
    root->GetTransform()->LocalPosition = {stage.x, stage.y, 0};
    auto* controller = root->AddComponent<BGParallaxController>();
    for (int i = 0; i < BACKGROUND_COUNT; ++i) {
        engine::GameObject* background =
            scene.CreateGameObject("Background " + std::to_string(i), root->GetTransform());
        DrawLevelBackdrop(scene, background, i);
        background->SetActive(i == 0);
        controller->Backgrounds.emplace_back(background);
    }
    levelManager->bgParallaxController = controller;
}

// Placed from the bottom of the screen, so that the buttons stay on it when it turns.
void AtBottom(engine::GameObject* widget) {
    auto* rect = static_cast<engine::RectTransform*>(widget->GetTransform());
    rect->AnchorMin = rect->AnchorMax = {0.5f, 0};
}

// A short drift: the backgrounds are only that much wider than the view.
void AddLevelCameraDrift(engine::Scene& scene) {
    auto* drift = scene.FindGameObject("LevelCamera")->AddComponent<SimpleCameraParallax>();
    drift->MaxOffsetX = LEVEL_DRIFT;
    drift->MaxOffsetY = LEVEL_DRIFT;
}

void KeepMapStillUnder(engine::Scene& scene, const char* overlay) {
    engine::GameObject* object = scene.FindGameObject(overlay);
    object->AddComponent<MapMoveController>()->_menuReference =
        scene.FindGameObject("Canvas")->GetComponent<kit::MenuReference>();
    object->AddComponent<DisableMapScrolling>();
}

void AddMenuPlayController(engine::Scene& scene) {
    engine::GameObject* menu = scene.FindGameObject("MenuPlay");
    auto* controller = menu->AddComponent<MenuPlayController>();
    controller->levelText = scene.FindGameObject("LevelText")->GetComponent<engine::Text>();
    controller->blockPowerUp = scene.CreateUiObject("BlockPowerUp", menu->GetTransform());
}

// The shell's own widgets on the map (the power-ups and cross-selling buttons, the avatar and the
// warning line) go in a safe-area panel on the kit's canvas, so that neither a notch nor the bottom
// banner covers them.
void AddMapWidgets(engine::Scene& scene) {
    engine::GameObject* panel =
        widgets::AddSafeAreaPanel(scene, scene.FindGameObject("Canvas"))->GetGameObject();
    // The kit shows its warnings (no lives, not enough gems) through the registered box.
    AtBottom(widgets::AddWarningTextBox(scene, panel, {0, 440})->GetGameObject());
    engine::Button* button =
        widgets::AddButton(scene, "PowerUpsButton", panel, {-190, 290}, "Power-ups");
    AtBottom(button->GetGameObject());
    auto* controller = button->GetGameObject()->AddComponent<PowerUpsController>();
    controller->powerUpV = scene.FindGameObject("PowerUpsPortrait");
    controller->powerUpH = scene.FindGameObject("PowerUpsLandscape");
    engine::Ref<PowerUpsController> ref = controller;
    button->OnClick.AddListener([ref] {
        if (ref) {
            ref->OnClick();
        }
    });

    engine::Button* more =
        widgets::AddButton(scene, "CrossSellingButton", panel, {190, 290}, "Mais jogos");
    AtBottom(more->GetGameObject());
    auto* crossSelling = more->GetGameObject()->AddComponent<CrossSellingButton>();
    crossSelling->_orientation = kit::MapCamera::CurrentOrientation();
    more->OnClick.AddListener([ref = engine::Ref<CrossSellingButton>(crossSelling)] {
        if (ref) {
            ref->OnClick();
        }
    });

    // In the top left corner, whichever way the screen is turned.
    engine::GameObject* avatar = widgets::Add(scene, "Avatar", panel, {100, -100}, {160, 160});
    auto* corner = static_cast<engine::RectTransform*>(avatar->GetTransform());
    corner->AnchorMin = corner->AnchorMax = {0, 1};
    auto* picture = avatar->AddComponent<engine::Image>();
    // Clear until the player's picture comes, instead of a bare panel in the corner.
    picture->sprite =
        engine::Sprite::Whole(engine::Texture::Create(1, 1, engine::TextureFormat::RGBA32, false));
    avatar->AddComponent<AvatarController>()->_avatar = picture;
}

// Along the top, beside the avatar whichever way the screen is turned: the gems and the lives
// the kit holds, each on a pill of its own.
void AddCurrencyBar(engine::Scene& scene, engine::GameObject* panel) {
    engine::GameObject* bar = widgets::Add(scene, "CurrencyBar", panel, {0, -75}, {580, 90});
    auto* top = static_cast<engine::RectTransform*>(bar->GetTransform());
    top->AnchorMin = top->AnchorMax = {0.5f, 1};
    auto* counts = bar->AddComponent<kit::CurrencyBar>();
    counts->currencyManager =
        scene.FindGameObject("CurrencyManager")->GetComponent<kit::CurrencyManager>();
    const auto pill = [&](const char* name, float x, engine::Color colour) {
        engine::GameObject* object = widgets::Add(scene, name, bar, {x, 0}, {270, 90});
        object->AddComponent<engine::Image>()->Color = colour;
        engine::Text* text = widgets::AddText(scene, "Text", object, {0, 0}, {250, 80});
        text->FontSize = 40;
        return text;
    };
    counts->gemsText = pill("Gems", -145, {0.42f, 0.16f, 0.62f, 0.9f});
    counts->livesText = pill("Lives", 145, {0.66f, 0.13f, 0.25f, 0.9f});
}

// The kit's ads manager shows the scene-surviving ad component's videos, paying the network's
// reward in gems; the reward button "Assistir vídeo", on the map's safe-area panel, asks for one.
void AddRewardedVideo(engine::Scene& scene) {
    auto* ads = scene.FindGameObject("AdsManager")->GetComponent<kit::AdsManager>();
    ads->rewardedVideo.isReady = [] {
        return RewAdmobManager::THIS && RewAdmobManager::THIS->IsRewardedAdIsLoaded();
    };
    ads->rewardedVideo.show = [](std::function<void()> onReward) {
        if (RewAdmobManager::THIS) {
            RewAdmobManager::THIS->ShowRewardedAd(std::move(onReward));
        }
    };
    ads->rewardGems =
        static_cast<int>(GoogleMobileAds::Api::AdNetwork::Current().Settings().rewardAmount);
    engine::GameObject* panel = scene.FindGameObject("Canvas")
                                    ->GetComponentInChildren<Pellick::SafeArea>()
                                    ->GetGameObject();
    engine::Button* button =
        widgets::AddButton(scene, "RewardButton", panel, {0, 110}, "Assistir vídeo");
    AtBottom(button->GetGameObject());
    ads->rewardButton = button;
    engine::Ref<kit::AdsManager> ref = ads;
    button->OnClick.AddListener([ref] {
        if (ref) {
            ref->ShowRewardedAds();
        }
    });
}

} // namespace

void BuildGame(engine::Scene& scene) {
    kit::BuildGameScene(scene);
    auto* music = scene.CreateGameObject("GameMusic")->AddComponent<Vantrel::PlaySound>();
    music->Name = "GameMusic";
    music->isMusic = true;
    music->PlayOnAwake = true;

    AddBackgrounds(scene);
    AddLevelCameraDrift(scene);
    for (const char* overlay : {"MenuPlay", "PowerUpsPortrait", "PowerUpsLandscape"}) {
        KeepMapStillUnder(scene, overlay);
    }
    AddMenuPlayController(scene);
    AddMapWidgets(scene);
    AddCurrencyBar(scene, scene.FindGameObject("Canvas")
                              ->GetComponentInChildren<Pellick::SafeArea>()
                              ->GetGameObject());
    AddRewardedVideo(scene);
    auto* levelManager = scene.FindGameObject("LevelManager")->GetComponent<kit::LevelManager>();
    levelManager->mapObjects = {widgets::AddExitGameConfirmation(scene)->GetGameObject(),
                                scene.FindGameObject("Canvas")
                                    ->GetComponentInChildren<Pellick::SafeArea>()
                                    ->GetGameObject()};
    // Under a notch the bar's numbers would be cut; the bottom banner does not reach it.
    scene.FindGameObject("LevelHud")
        ->GetTransform()
        ->GetChildren()
        .front()
        ->GetGameObject()
        ->AddComponent<Pellick::SafeArea>();
}

} // namespace app
