// Keeps its scene object (a root object) alive across later scene changes.
#pragma once

#include "engine/Component.hpp"

class DontDestroyOnLoad : public engine::Component {
protected:
    void Awake() override { engine::Object::DontDestroyOnLoad(GetGameObject()); }
};
