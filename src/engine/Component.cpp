/*
 * Turns requests on a component into calls on the current runtime, which does the activating and
 * holds the routines. On an inactive object no routine starts, and SetEnabled stops once the flag
 * is recorded and the layout change noted.
 */
#include "engine/Component.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Tracked.hpp"

namespace engine {

Transform* Component::GetTransform() const {
    return m_gameObject->GetTransform();
}

void Component::SetEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    NoteLayoutChange(*this);
    if (!m_gameObject->ActiveInHierarchy()) {
        return;
    }
    Runtime& runtime = Runtime::Current();
    // Disabling is passed on only for a live component, so one whose OnEnable has not been
    // delivered gets no OnDisable.
    if (enabled) {
        runtime.ActivateComponent(this);
    } else if (m_live) {
        runtime.DisableComponent(this);
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!m_gameObject->ActiveInHierarchy()) {
        Log::Error("Component: a routine cannot start on \"" + m_gameObject->GetName() +
                   "\", which is inactive");
        return {};
    }
    return Runtime::Current().m_routines.Start(this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    if (handle) {
        Runtime::Current().m_routines.Stop(handle.id);
    }
}

void Component::StopAllCoroutines() {
    Runtime::Current().m_routines.StopAll(this);
}

} // namespace engine
