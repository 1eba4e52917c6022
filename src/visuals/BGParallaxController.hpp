// Shows the background of the level band that a level falls in and hides the others. Bands are
// about fourteen levels wide: element 0 of `Backgrounds` belongs to levels 1 to 14, element 1 to
// 15 to 28, and so on. The kit's level manager calls it each time it prepares a level.
//
// Main thread only.
#pragma once

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "platform/kit/LevelBackground.hpp"

#include <vector>

class BGParallaxController : public kit::LevelBackground {
public:
    // In band order; the scene owns them.
    std::vector<engine::Ref<engine::GameObject>> Backgrounds;

    // Which element belongs to `level`: negative for level 0 and below, and possibly past the
    // last element, in which case every background is hidden.
    static int BandIndex(int level);

    // Sets every element's active state, also of those already right; empty elements are passed
    // over.
    void ActivateBackGround(int level) override;
};
