/*
 * Clears the flag every frame rather than once, so that a true set elsewhere lasts only until the
 * next update here.
 */
#include "visuals/MapMoveController.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

void MapMoveController::Start() {
    if (!_menuReference) {
        engine::Log::Error("MapMoveController: no menu reference on " + GetGameObject()->GetName());
    }
}

void MapMoveController::Update() {
    if (GetGameObject()->ActiveSelf() && _menuReference) {
        _menuReference->MenuMovement = false;
    }
}
