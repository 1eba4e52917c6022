// The quit confirmation: the back key (Escape) opens its box, whose buttons call the operations
// below.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"

class ExitGameConfirmation : public engine::Component {
public:
    engine::Ref<engine::GameObject> messageBox;

    void enable_confirmation();
    void disable_confirmation();
    void button_exit();

protected:
    void Update() override;
};
