// Sits on an overlay shown over the kit's map and keeps the map from scrolling under it: every
// frame while the overlay is shown it switches the kit's movement flag off. Nothing here switches
// it back on; the kit does that when one of its menus closes.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "platform/kit/MenuReference.hpp"

class MapMoveController : public engine::Component {
public:
    engine::Ref<kit::MenuReference> _menuReference;

protected:
    void Start() override;
    void Update() override;
};
