/*
 * Climbs from a node to its topmost ancestor, each canvas found replacing the last, so the
 * outermost remains.
 */
#include "engine/Canvas.hpp"

#include "engine/GameObject.hpp"

namespace engine {

const Canvas* Canvas::RootOf(const Transform* node) {
    const Canvas* root = nullptr;
    for (; node; node = node->GetParent()) {
        if (const auto* canvas = node->GetGameObject()->GetComponent<Canvas>()) {
            root = canvas;
        }
    }
    return root;
}

} // namespace engine
