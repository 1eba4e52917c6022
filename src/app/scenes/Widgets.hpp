// Building blocks for the scenes' user interfaces: positioned widgets, labels, labelled buttons,
// the frame the dialogs share, and the quit confirmation and safe-area panel that the menu and
// the map both carry.
#pragma once

#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/Scene.hpp"
#include "engine/Text.hpp"
#include "engine/Vector.hpp"
#include "framework/audio/PlaySound.hpp"
#include "ui/ExitGameConfirmation.hpp"
#include "ui/SafeArea.hpp"
#include "ui/UICrossSelling.hpp"
#include "ui/WarningTextBox.hpp"

namespace app::widgets {

// A root canvas drawn at `sortingOrder`, in the units every screen of the shell is designed in:
// scaled from 1080 x 1920 to the screen, width and height matched halfway, so that a layout that
// fits 960 x 960 units fits every phone and tablet in both orientations.
engine::GameObject* AddRootCanvas(engine::Scene& scene, const char* name, int sortingOrder = 0);
// The night sky of the game's palette over the whole of `canvas` (add it first, so that it lies
// under the rest): the
// background's deep blue rising to the panels' blue, a warm glow high up where the logo goes, and
// stars scattered the same way on every run, all anchored to the screen's proportions so that it
// fills phones and tablets in both orientations.
engine::GameObject* AddNightSky(engine::Scene& scene, engine::GameObject* canvas);
// The game's logo (Images/Menu/Logo, made by make-intro) on an image at its own proportions, as
// large as fits the image's rectangle; a missing picture leaves a plain panel.
engine::Image* AddLogo(engine::GameObject* object);
// An interface object under `parent`, at `position` with `size` (anchored at the centre).
engine::GameObject* Add(engine::Scene& scene, const char* name, engine::GameObject* parent,
                        engine::Vector2 position, engine::Vector2 size);
// An interface object that covers its parent.
engine::GameObject* AddStretched(engine::Scene& scene, const char* name,
                                 engine::GameObject* parent);
engine::Text* AddText(engine::Scene& scene, const char* name, engine::GameObject* parent,
                      engine::Vector2 position, engine::Vector2 size, const char* text = "");
// The effect every tap on a button plays.
constexpr const char* TAP_SOUND = "Button";
// Plays the tap effect, through a `PlaySound` on the button's object, whenever it is tapped.
void AddTapSound(engine::Button* button);
// A button with an image, a child "Text" label covering it, the pressed-button feedback and the
// tap effect.
engine::Button* AddButton(engine::Scene& scene, const char* name, engine::GameObject* parent,
                          engine::Vector2 position, const char* label);

struct DialogFrame {
    engine::GameObject* canvas; // holds the view component
    engine::GameObject* panel;  // holds the texts and buttons
};

// A root canvas drawn at `sortingOrder` whose canvas group keeps taps from the scenes below, a
// dimmed backdrop, and the dialog's panel.
DialogFrame AddDialogFrame(engine::Scene& scene, int sortingOrder);

// Below the two dialogs, which stay readable over it.
constexpr int EXIT_CONFIRMATION_SORTING_ORDER = 90;

// The quit confirmation that the back key opens: an "ExitGameConfirmation" object and its box,
// a dialog frame drawn at `sortingOrder` and hidden at start, reading "Deseja sair do jogo?" with
// "Sim" (quits) and "Não" (closes the box).
ExitGameConfirmation* AddExitGameConfirmation(engine::Scene& scene,
                                              int sortingOrder = EXIT_CONFIRMATION_SORTING_ORDER);

// A "SafeArea" panel covering `canvas` that keeps its children inside the screen's safe area,
// above the bottom banner while the design variable "IsShowingBanner" is on. Put the canvas's
// content under the panel's object.
Pellick::SafeArea* AddSafeAreaPanel(engine::Scene& scene, engine::GameObject* canvas);

// A warning line under `parent` at `position`, hidden until something shows a warning through
// `WarningTextBox::instance`; its text is the kit's localised line.
WarningTextBox* AddWarningTextBox(engine::Scene& scene, engine::GameObject* parent,
                                  engine::Vector2 position);

// Above the kit's map and its widgets, below the quit confirmation and the dialogs.
constexpr int CROSS_SELLING_SORTING_ORDER = 50;

// Where a cross-selling overlay puts its banners: the first at `firstBanner`, each next one
// `spacing` further, all of `bannerSize`.
struct BannerList {
    engine::Vector2 firstBanner;
    engine::Vector2 spacing;
    engine::Vector2 bannerSize;
};

// A cross-selling overlay's canvas, which keeps taps from the map below: its view with the
// "Banners" list, the hidden "BannerTemplate" item (an image and a button, with the loading and
// error placeholders of Images/CrossSelling) and the close button "Fechar".
UICrossSelling* AddCrossSellingView(engine::Scene& scene, const BannerList& list);

} // namespace app::widgets
