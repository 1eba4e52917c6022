/*
 * Tests a world point against an axis-aligned rectangle, edges included.
 */
#include "engine/BoxCollider2D.hpp"

#include "engine/Transform.hpp"

#include <cmath>

namespace engine {

bool BoxCollider2D::Contains(Vector2 worldPoint) const {
    const Vector3 position = GetTransform()->Position();
    const Vector3 scale = GetTransform()->LossyScale();
    // A negative scale would make the half size negative and nothing would lie inside; the offset
    // keeps the sign, so it mirrors.
    const float halfWidth = std::abs(Size.x * scale.x) / 2;
    const float halfHeight = std::abs(Size.y * scale.y) / 2;
    const float x = position.x + Offset.x * scale.x;
    const float y = position.y + Offset.y * scale.y;
    return std::abs(worldPoint.x - x) <= halfWidth && std::abs(worldPoint.y - y) <= halfHeight;
}

} // namespace engine
