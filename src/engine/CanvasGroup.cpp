/*
 * Combines group effects from the top of the hierarchy down: the recursion reaches the root before
 * any group is applied.
 */
#include "engine/CanvasGroup.hpp"

#include "engine/GameObject.hpp"

namespace engine {

CanvasGroup::Effect CanvasGroup::Apply(Effect outer) const {
    if (!IsActiveAndEnabled()) {
        return outer;
    }
    // Starting again from all true lets this group allow what an outer one shut off.
    const Effect base = IgnoreParentGroups ? Effect{} : outer;
    return {base.shown && Alpha > 0, base.interactable && Interactable,
            base.blocksRaycasts && BlocksRaycasts};
}

CanvasGroup::Effect CanvasGroup::EffectOn(const Transform* node) {
    if (!node) {
        return {};
    }
    const Effect outer = EffectOn(node->GetParent());
    const auto* group = node->GetGameObject()->GetComponent<CanvasGroup>();
    return group ? group->Apply(outer) : outer;
}

} // namespace engine
