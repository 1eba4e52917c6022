/*
 * Switches the menu's object on and off; closing also lets the level buttons respond again.
 */
#include "platform/kit/KitMenu.hpp"

#include "engine/GameObject.hpp"

namespace kit {

void KitMenu::Open() {
    GetGameObject()->SetActive(true);
}

void KitMenu::Close() {
    GetGameObject()->SetActive(false);
    if (menuReference) {
        menuReference->MenuMovement = true;
    }
}

} // namespace kit
