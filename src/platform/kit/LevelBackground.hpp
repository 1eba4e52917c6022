// What the level manager calls to show the background of the level it prepares. The kit draws no
// backgrounds: the integrating program supplies this component and sets it on the level manager.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"

namespace kit {

class LevelBackground : public engine::Component {
public:
    virtual void ActivateBackGround(int level) = 0;
};

} // namespace kit
