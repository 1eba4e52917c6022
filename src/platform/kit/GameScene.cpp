/*
 * Builds the whole game scene in code: the managers, two cameras, the menus, the level's board and
 * bar, and the map with its level nodes. The managers come first because the later builders store
 * pointers to them, and the map comes last because its nodes open the play menu. Menus are created
 * complete and then hidden, to be shown later through the references handed to the managers and
 * listeners. Button listeners hold a Ref to their target and test it on each click, so a click
 * whose target is gone does nothing.
 */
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
#include "engine/Resources.hpp"
#include "engine/Scene.hpp"
#include "engine/Shapes.hpp"
#include "engine/Sprite.hpp"
#include "engine/Text.hpp"
#include "platform/kit/AdsManager.hpp"
#include "platform/kit/BoardView.hpp"
#include "platform/kit/CurrencyManager.hpp"
#include "platform/kit/KitMenu.hpp"
#include "platform/kit/LevelHud.hpp"
#include "platform/kit/LevelManager.hpp"
#include "platform/kit/LevelNode.hpp"
#include "platform/kit/LocalizedText.hpp"
#include "platform/kit/MapArt.hpp"
#include "platform/kit/MapCamera.hpp"
#include "platform/kit/MenuPlay.hpp"
#include "platform/kit/MenuReference.hpp"
#include "platform/kit/PowerUpsMenu.hpp"
#include "platform/kit/ResultMenu.hpp"
#include "platform/kit/Sounds.hpp"
#include "platform/kit/Warnings.hpp"

#include <fmt/format.h>
#include <string>
#include <vector>

namespace kit {
namespace {

// Sizes and offsets from the parent's centre, in the reference pixels the map's widgets use.
engine::GameObject* Place(engine::GameObject* object, engine::Vector2 centre,
                          engine::Vector2 size) {
    // The cast is unchecked, so the object must come from CreateUiObject, whose transform is a
    // RectTransform; an object from CreateGameObject must not be passed here.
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
// Over the level's board, under the menus.
constexpr int HUD_SORTING_ORDER = 5;

// The kit's canvases are designed for a 1080 x 1920 phone, scaled to the screen.
engine::GameObject* AddScaledCanvas(engine::Scene& scene, const char* name, int sortingOrder) {
    // The sorting order ranks whole canvases against each other: 0 for the base canvas, then the
    // level's bar, then the menus. A match of one half weighs the screen's width and height
    // equally, so one layout serves both upright and turned phones.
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
    // Made before the panel, so that the panel draws over it. Anchors at the parent's opposite
    // corners with no extra size make it cover the canvas at any screen shape.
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

// The returned button only plays its cue; the caller adds what it does. The centre is measured
// from the middle of the given parent, which may be a row and not just a panel.
engine::Button* AddMenuButton(engine::Scene& scene, const char* name, engine::GameObject* menu,
                              engine::Vector2 centre, const char* label,
                              engine::Vector2 size = {420, 150}) {
    engine::GameObject* button = scene.CreateUiObject(name, menu->GetTransform());
    Place(button, centre, size)->AddComponent<engine::Image>();
    // The label fills the button.
    auto* text = AddLabel(scene, "Text", button, {0, 0}, {0, 0}, label);
    auto* rect = static_cast<engine::RectTransform*>(text->GetTransform());
    rect->AnchorMin = {0, 0};
    rect->AnchorMax = {1, 1};
    return AddSoundingButton(button);
}

// The button and label are made before the menu is hidden, so that they belong to it.
void AddCloseButton(engine::Scene& scene, KitMenu* menu, engine::GameObject* panel,
                    engine::Vector2 centre = {0, -290}) {
    engine::Button* button =
        AddMenuButton(scene, "CloseButton", panel, centre, KitMenu::CLOSE_LABEL);
    engine::Ref<KitMenu> ref = menu;
    button->OnClick.AddListener([ref] {
        if (ref) {
            ref->Close();
        }
    });
}

// Pairs a menu with its panel, since the component sits on the canvas above the panel while the
// content goes on the panel.
template <class T>
struct Menu {
    T* menu;
    engine::GameObject* panel; // where its content goes
};

// The component goes on the panel's parent, the menu's canvas, so that hiding the component's
// object hides the backdrop and panel together. T must have a menuReference, as KitMenu does.
template <class T>
Menu<T> AddMenu(engine::Scene& scene, const char* name, MenuReference* menuReference) {
    engine::GameObject* panel = AddMenuPanel(scene, name);
    auto* menu = panel->GetTransform()->GetParent()->GetGameObject()->AddComponent<T>();
    menu->menuReference = menuReference;
    return {menu, panel};
}

// The gems held over a row per booster (its picture, name, price, the player's stock and
// "Comprar"), the line that refuses a purchase, and "Fechar".
void BuildPowerUps(engine::Scene& scene, Menu<PowerUpsMenu> powerUps,
                   CurrencyManager* currencyManager) {
    // Row i of the menu shows offer i: the stock label and buy button are stored under the index
    // of the offer they were built from, so the menu's rows must be at least as many as OFFERS.
    auto [menu, panel] = powerUps;
    menu->currencyManager = currencyManager;
    AddLabel(scene, "Title", panel, {0, 360}, {600, 90}, "Power-ups");
    menu->gemsText = AddLabel(scene, "Gems", panel, {0, 260}, {600, 60}, "");
    const engine::Ref<PowerUpsMenu> ref = menu;
    for (std::size_t i = 0; i < PowerUpsMenu::OFFERS.size(); ++i) {
        const PowerUpsMenu::Offer& offer = PowerUpsMenu::OFFERS[i];
        const std::string kind(BoosterTypeName(offer.type));
        // Rows are 150 high with a gap of 20: the first is centred at 150 and the second at -20,
        // reaching down to -95. An index of 2 would give -190, where the refusal line already
        // stands at -180, so a longer list needs a new layout.
        const float y = 150 - 170 * static_cast<float>(i);
        engine::GameObject* row = scene.CreateUiObject(kind, panel->GetTransform());
        Place(row, {0, y}, {800, 150});
        engine::GameObject* icon = scene.CreateUiObject("Icon", row->GetTransform());
        auto* picture = Place(icon, {-330, 0}, {130, 130})->AddComponent<engine::Image>();
        // The booster's name picks the picture, as in "Images/Rewards/Bomb", so renaming a kind
        // means renaming its file. When the picture doesn't load, the image stays without a sprite
        // and the row still works.
        if (auto texture = engine::Resources::Load<engine::Texture>("Images/Rewards/" + kind)) {
            picture->sprite = engine::Sprite::Whole(std::move(texture));
        }
        AddLabel(scene, "Name", row, {-90, 45}, {320, 50}, offer.name)->FontSize = 40;
        AddLabel(scene, "Price", row, {-90, 0}, {320, 50}, fmt::format("{} gemas", offer.price))
            ->FontSize = 36;
        menu->rows[i].stock = AddLabel(scene, "Stock", row, {-90, -45}, {320, 50}, "");
        menu->rows[i].stock->FontSize = 36;
        engine::Button* buy =
            AddMenuButton(scene, "BuyButton", row, {250, 0}, "Comprar", {260, 150});
        // The kind is copied into the listener, so each button buys its own row's booster after
        // the loop has moved on.
        buy->OnClick.AddListener([ref, type = offer.type] {
            if (ref) {
                ref->Buy(type);
            }
        });
        menu->rows[i].buy = buy;
    }
    // The label starts empty and carries a LocalizedText, through which the menu can show a
    // refusal by its text id.
    engine::Text* refusal = AddLabel(scene, "Refusal", panel, {0, -180}, {700, 60}, "");
    menu->refusal = refusal->GetGameObject()->AddComponent<LocalizedText>();
    AddCloseButton(scene, menu, panel, {0, -330});
    menu->GetGameObject()->SetActive(false);
}

MenuPlay* BuildMenus(engine::Scene& scene, LevelManager* levelManager,
                     CurrencyManager* currencyManager, MenuReference* menuReference) {
    const auto [menu, panel] = AddMenu<MenuPlay>(scene, "MenuPlay", menuReference);
    engine::GameObject* object = menu->GetGameObject();
    menu->levelManager = levelManager;
    // Read from the level manager and not from the parameter, so BuildGameScene must link the two
    // managers before it builds the menus.
    menu->currencyManager = levelManager->currencyManager;
    AddLabel(scene, "LevelTitle", panel, {0, 330}, {600, 100}, "Nível");
    menu->levelText = AddLabel(scene, "LevelText", panel, {0, 150}, {400, 200}, "");
    menu->levelText->FontSize = 176;
    engine::GameObject* warning =
        AddLabel(scene, "Warning", panel, {0, 8}, {760, 70}, "")->GetGameObject();
    menu->warning = warning->AddComponent<LocalizedText>();
    // Only the warning's own object is hidden here, so opening the menu doesn't bring the line up
    // with it; it has to be activated separately.
    warning->SetActive(false);
    engine::Ref<MenuPlay> ref = menu;
    AddMenuButton(scene, "PlayButton", panel, {0, -110}, "Jogar")->OnClick.AddListener([ref] {
        if (ref) {
            ref->Play();
        }
    });
    AddCloseButton(scene, menu, panel);
    object->SetActive(false);

    // Two menus with the same content and layout are built, told apart by their names alone, so a
    // change in BuildPowerUps reaches both.
    for (const char* name : {"PowerUpsPortrait", "PowerUpsLandscape"}) {
        BuildPowerUps(scene, AddMenu<PowerUpsMenu>(scene, name, menuReference), currencyManager);
    }
    return menu;
}

// The result menus and the question of the back key, each over the level in play.
void BuildLevelMenus(engine::Scene& scene, LevelManager* levelManager,
                     MenuReference* menuReference) {
    // One Ref serves the listeners of all three menus below, and both result menus share the one
    // action that returns to the map.
    const engine::Ref<LevelManager> manager = levelManager;
    const auto toMap = [manager] {
        if (manager) {
            manager->ReturnToMap();
        }
    };
    const auto star = engine::Sprite::Whole(engine::Shapes::Star(128), {0.5f, 0.5f});
    // The first pass builds the win menu and the second the failed one. They share the title,
    // score and "Continuar"; the stars exist only after a win, the lost life and the out-of-moves
    // line only after a failure, so code using those fields must allow for them being unset.
    for (const bool won : {true, false}) {
        const auto [menu, panel] =
            AddMenu<ResultMenu>(scene, won ? "MenuWin" : "MenuFailed", menuReference);
        menu->levelManager = levelManager;
        AddLabel(scene, "Title", panel, {0, 330}, {760, 100},
                 won ? "Nível concluído!" : "Fim de jogo");
        if (won) {
            for (int i = 0; i < ResultMenu::STAR_COUNT; ++i) {
                engine::GameObject* image = scene.CreateUiObject("Star", panel->GetTransform());
                // Stars are 160 wide and 190 apart, at -190, 0 and 190 for indexes 0 to 2; the row
                // is centred only while there are three.
                auto* picture = Place(image, {static_cast<float>(i - 1) * 190, 170}, {160, 160})
                                    ->AddComponent<engine::Image>();
                picture->sprite = star;
                menu->stars[static_cast<std::size_t>(i)] = picture;
            }
        } else {
            engine::GameObject* noMoves =
                AddLabel(scene, "NoMoves", panel, {0, 200}, {760, 80}, "")->GetGameObject();
            // The text is fixed here, and the menu gets the line's object, so it can show or hide
            // the line without touching its words.
            noMoves->AddComponent<LocalizedText>()->SetId(LocalizedText::NO_MORE_MOVES);
            menu->outOfMoves = noMoves;
            AddLabel(scene, "LifeLost", panel, {0, 110}, {760, 80}, "Você perdeu uma vida.");
        }
        menu->score = AddLabel(scene, "Score", panel, {0, 20}, {760, 80}, "");
        AddMenuButton(scene, "ContinueButton", panel, {0, -200}, "Continuar")
            ->OnClick.AddListener(toMap);
        menu->GetGameObject()->SetActive(false);
        (won ? levelManager->winMenu : levelManager->failedMenu) = menu;
    }

    // A plain KitMenu is enough, as its two answers are listeners: "Sair" hands over to the level
    // manager, while "Ficar" just closes the question.
    const auto [leave, panel] = AddMenu<KitMenu>(scene, "MenuLeave", menuReference);
    AddLabel(scene, "Title", panel, {0, 300}, {760, 100}, "Sair do nível?");
    AddLabel(scene, "LifeWarning", panel, {0, 170}, {760, 80}, "Você perderá uma vida.");
    AddMenuButton(scene, "LeaveButton", panel, {0, -40}, "Sair")->OnClick.AddListener([manager] {
        if (manager) {
            manager->LeaveLevel();
        }
    });
    const engine::Ref<KitMenu> stay = leave;
    AddMenuButton(scene, "StayButton", panel, {0, -230}, "Ficar")->OnClick.AddListener([stay] {
        if (stay) {
            stay->Close();
        }
    });
    leave->GetGameObject()->SetActive(false);
    levelManager->leaveMenu = leave;
}

// The board where the level camera looks, and the bar at the top of the screen over it.
void BuildLevel(engine::Scene& scene, LevelManager* levelManager) {
    engine::GameObject* board = scene.CreateGameObject("Board");
    // The same x as the level camera's in BuildGameScene; the two must change together or the
    // camera looks past the board. BoardView keeps this x and sets only the height itself.
    board->GetTransform()->LocalPosition = {LEVEL_STAGE_X, 0, 0};
    board->AddComponent<BoardView>()->levelManager = levelManager;

    engine::GameObject* canvas = AddScaledCanvas(scene, "LevelHud", HUD_SORTING_ORDER);
    // The component sits on the canvas and not on the bar, so hiding the bar leaves the LevelHud
    // active and able to show it again.
    auto* hud = canvas->AddComponent<LevelHud>();
    hud->levelManager = levelManager;
    engine::GameObject* bar = scene.CreateUiObject("Bar", canvas->GetTransform());
    auto* stretched = static_cast<engine::RectTransform*>(bar->GetTransform());
    stretched->AnchorMin = {0, 0};
    stretched->AnchorMax = {1, 1};
    stretched->SizeDelta = {0, 0};
    engine::GameObject* strip = scene.CreateUiObject("TopBar", bar->GetTransform());
    auto* top = static_cast<engine::RectTransform*>(strip->GetTransform());
    // Anchored along the parent's top edge, the strip spans its full width. Its centre lies 80
    // below that edge, half its height of 160, so it ends flush with the top of the screen.
    top->AnchorMin = {0, 1};
    top->AnchorMax = {1, 1};
    top->SizeDelta = {0, 160};
    top->AnchoredPosition = {0, -80};
    strip->AddComponent<engine::Image>()->Color = {0.05f, 0.09f, 0.22f, 0.85f};
    // Each in its third of the bar, which on the narrowest phone is about 300 units wide.
    engine::Ref<engine::Text>* labels[] = {&hud->moves, &hud->target, &hud->score};
    // Must follow the order of the label references above, since one index picks both.
    const char* names[] = {"Moves", "Target", "Score"};
    for (int i = 0; i < 3; ++i) {
        engine::Text* label = AddLabel(scene, names[i], strip, {0, 0}, {280, 90}, "");
        label->FontSize = 40;
        auto* rect = static_cast<engine::RectTransform*>(label->GetTransform());
        // Both anchors at one point keep the label's fixed size and move only its centre, to 1/6,
        // 3/6 and 5/6 of the bar: the middles of its thirds.
        rect->AnchorMin = rect->AnchorMax = {(1 + 2 * static_cast<float>(i)) / 6, 0.5f};
        *labels[i] = label;
    }
    // Hidden at first because the scene opens on the map.
    bar->SetActive(false);
    hud->bar = bar;
}

void BuildMap(engine::Scene& scene, LevelManager* levelManager, MenuPlay* menu,
              MenuReference* menuReference) {
    engine::GameObject* map = scene.CreateGameObject("Map");
    engine::GameObject* cameraObject = scene.CreateGameObject("Main Camera", map->GetTransform());
    // Level n stands at height n, so the camera starts level with node 1, the same height as minY,
    // and maxY lets it rise as far as the last node.
    cameraObject->GetTransform()->LocalPosition = {0, 1, -10};
    levelManager->mapCamera = cameraObject->AddComponent<engine::Camera>();
    auto* camera = cameraObject->AddComponent<MapCamera>();
    camera->menuReference = menuReference;
    camera->minY = 1;
    camera->maxY = static_cast<float>(LEVEL_COUNT);

    engine::GameObject* levels = scene.CreateGameObject("Levels", map->GetTransform());
    engine::Ref<MenuPlay> ref = menu;
    std::vector<engine::GameObject*> nodes;
    // Levels count from 1 while the list counts from 0, so node i belongs to level i + 1.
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
            if (!ref || (menus && !menus->MenuMovement)) {
                return;
            }
            // The look is asked for at each tap and not stored when the node is built, so a level
            // unlocked in the meantime opens without rebuilding the map.
            if (LevelNode::LookOf(level) == LevelNode::Look::Locked) {
                Warnings::Show(LocalizedText::LEVEL_LOCKED);
            } else {
                ref->Open(level);
            }
        });
    }
    // Runs after the loop because it takes the finished list of nodes, in level order.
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
    // Has to come before BuildMenus, which copies this reference into the play menu.
    levelManager->currencyManager = currencyManager;

    engine::GameObject* levelCamera = scene.CreateGameObject("LevelCamera");
    levelCamera->GetTransform()->LocalPosition = {LEVEL_STAGE_X, 0, -10};
    // The map shows first.
    levelManager->levelCamera = levelCamera->AddComponent<engine::Camera>();
    // Both cameras exist from the start, but only the map's is left enabled; the level manager
    // holds both so that it can change between them.
    levelManager->levelCamera->SetEnabled(false);

    engine::GameObject* canvas = AddScaledCanvas(scene, "Canvas", 0);
    // The base canvas carries the one MenuReference that every menu, the map camera and the level
    // nodes share, which is how an open menu can hold the map still.
    auto* menuReference = canvas->AddComponent<MenuReference>();
    MenuPlay* menu = BuildMenus(scene, levelManager, currencyManager, menuReference);
    BuildLevel(scene, levelManager);
    BuildLevelMenus(scene, levelManager, menuReference);
    BuildMap(scene, levelManager, menu, menuReference);
}

} // namespace kit
