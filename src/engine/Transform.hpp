// Position, scale and the parent/child hierarchy of a game object. Every game object has exactly
// one, created with it; user interface objects get the `RectTransform` kind instead.
//
// Main thread only. Re-parenting across scenes is not supported: a child lives in its parent's
// scene. There is no rotation: the world position is the local positions up the parent chain,
// each scaled by its parents' scales.
#pragma once

#include "engine/Component.hpp"
#include "engine/Tracked.hpp"
#include "engine/Vector.hpp"

#include <vector>

namespace engine {

class Transform : public Component {
public:
    Vector3 LocalPosition;
    Tracked<Vector3> LocalScale{this, Vector3::One()};

    // In the world: the parents' positions and scales applied.
    Vector3 Position() const;
    Vector3 LossyScale() const;
    // Whether this is `ancestor` or lies below it.
    bool IsChildOf(const Transform& ancestor) const;

    Transform* GetParent() const { return m_parent; }
    const std::vector<Transform*>& GetChildren() const { return m_children; }
    std::size_t ChildCount() const { return m_children.size(); }
    Transform* GetChild(std::size_t index) const {
        return index < m_children.size() ? m_children[index] : nullptr;
    }

private:
    friend class GameObject;
    friend class Runtime;
    friend class Scene;

    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
};

} // namespace engine
