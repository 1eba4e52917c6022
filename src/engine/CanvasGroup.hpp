// Opacity and pointer handling for a widget and everything below it.
//
// Main thread only. Each active group combines with the groups above it, unless it ignores
// its parents: a fully transparent group hides what is inside it, `Interactable` false stops
// its buttons from clicking, and `BlocksRaycasts` false makes what is inside transparent to the
// pointer (and its buttons unable to click). A disabled group has no effect.
#pragma once

#include "engine/Component.hpp"
#include "engine/Tracked.hpp"

namespace engine {

class CanvasGroup : public Component {
public:
    Tracked<float> Alpha{this, 1};
    Tracked<bool> Interactable{this, true};
    Tracked<bool> BlocksRaycasts{this, true};
    Tracked<bool> IgnoreParentGroups{this, false};

    // What the groups enclosing an object make of it.
    struct Effect {
        bool shown = true; // no enclosing group is fully transparent
        bool interactable = true;
        bool blocksRaycasts = true;
    };

    // This group's effect on top of what the groups above it left.
    Effect Apply(Effect outer) const;
    // The effect of every group on `node` and above it.
    static Effect EffectOn(const Transform* node);
};

} // namespace engine
