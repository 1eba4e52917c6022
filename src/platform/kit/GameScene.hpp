// The kit's "game" scene: the level map with its camera, the level camera, the level manager,
// the currency and lives manager, and the kit's menus. The integrating program registers it
// under "game" and adds its own parts (the level backgrounds, above all) to the built scene.
//
// Main thread only.
#pragma once

namespace engine {
class Scene;
}

namespace kit {

constexpr int LEVEL_COUNT = 30;
// Where a level is played: far enough to the side of the map that neither camera sees the other's
// world, even on a wide screen.
constexpr float LEVEL_STAGE_X = 100;

// Root objects:
// - "Map": children "Main Camera" (the map camera), "Levels" with "Level1".."Level30" laid
//   out along y a unit from each other on a winding path, each a button opening the level-start
//   menu for its level (a locked one raises the warning "Nível bloqueado" instead) and a
//   LevelNode with its pictures, and the map's "Backdrop" and "Path";
// - "LevelCamera", the camera that shows a level while it is played, at (LEVEL_STAGE_X, 0); the
//   level manager switches between it and the map camera with the game status;
// - "LevelManager", "CurrencyManager", "AdsManager" (its rewarded-video slot left for the
//   program to fill);
// - "Canvas", holding the menu reference and the kit's menus, all inactive, each closed by its
//   "CloseButton" labelled "Fechar": "MenuPlay" (with "LevelText", "Warning" and "PlayButton"),
//   "PowerUpsPortrait" and "PowerUpsLandscape" (each a PowerUpsMenu, with a row per booster on
//   sale named after its kind, "Bomb" and "ColorBomb", holding its "BuyButton");
// - "Board", the level's board at the level camera's rest point;
// - "LevelHud", the canvas of the level's top bar: "Bar" (stretched over the screen, shown during
//   a level) holding "TopBar" with "Moves", "Target" and "Score";
// - the level's menus, inactive: "MenuWin" and "MenuFailed" with "ContinueButton" labelled
//   "Continuar", and "MenuLeave", the back key's question, with "Sair" and "Ficar".
void BuildGameScene(engine::Scene& scene);

} // namespace kit
