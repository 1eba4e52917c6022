// Base of every behaviour attached to a game object, with the lifecycle hooks the runtime calls.
//
// Main thread only. Hook order (the runtime's frame function is the one place that drives it):
// `Awake` once, when the object first becomes active in the hierarchy, even if the component is
// disabled; `OnEnable` after it and on every re-enable; `Start` once, before the first `Update`;
// `Update` every frame while enabled on an active object; `OnDisable` when disabled, deactivated,
// destroyed or unloaded (only if it was enabled); `OnDestroy` last (only if `Awake` ran).
// Timed routines belong to the component: they stop when it is destroyed or its object is
// deactivated, not when only the component is disabled.
#pragma once

#include "engine/Object.hpp"
#include "engine/Routine.hpp"

#include <cstddef>

namespace engine {

class GameObject;
class Transform;
class Runtime;

class Component : public Object {
public:
    GameObject* GetGameObject() const { return m_gameObject; }
    Transform* GetTransform() const;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy, with OnEnable delivered.
    bool IsActiveAndEnabled() const { return m_live; }

    // Runs the routine up to its first wait and keeps it until it ends or is stopped. Fails
    // with one error line (and an empty handle) on an inactive object.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Runtime;
    friend class GameObject;

    GameObject* m_gameObject = nullptr;
    std::size_t m_slot = 0; // index in the runtime's component list
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_live = false;
    bool m_started = false;
    bool m_startPending = false;
};

} // namespace engine
