// The holder of the kit's menus, with the flag that lets the map scroll. Anything shown over the
// map may switch the flag off; the kit switches it back on when the holder starts on the map and
// whenever one of its menus finishes closing.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"

namespace kit {

class MenuReference : public engine::Component {
public:
    // While false, the map camera starts no drag and follows none.
    bool MenuMovement = false;

protected:
    void Start() override;
};

} // namespace kit
