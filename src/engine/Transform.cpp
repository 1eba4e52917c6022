/*
 * Works out world position and scale afresh on each call by climbing the parents, so the cost
 * grows with depth.
 */
#include "engine/Transform.hpp"

namespace engine {
namespace {

Vector3 Scaled(Vector3 a, Vector3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

} // namespace

// A local x of 3 under a parent at 10 with scale 2 gives 16; the object's own scale plays no part.
Vector3 Transform::Position() const {
    return m_parent ? m_parent->Position() + Scaled(m_parent->LossyScale(), LocalPosition)
                    : LocalPosition;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* node = this; node; node = node->m_parent) {
        if (node == &ancestor) {
            return true;
        }
    }
    return false;
}

Vector3 Transform::LossyScale() const {
    return m_parent ? Scaled(m_parent->LossyScale(), LocalScale) : LocalScale;
}

} // namespace engine
