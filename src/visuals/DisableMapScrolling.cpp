/*
 * Polls the object's own active state each frame; on "Main Camera" only a direct DisableMap call
 * does so.
 */
#include "visuals/DisableMapScrolling.hpp"

#include "engine/GameObject.hpp"

void DisableMapScrolling::DisableMap() {
    canMove = !GetGameObject()->ActiveSelf();
}

void DisableMapScrolling::Start() {
    canMove = true;
}

void DisableMapScrolling::Update() {
    if (GetGameObject()->GetName() != "Main Camera") {
        DisableMap();
    }
}
