/*
 * Turns a stream of pointer events into handler calls, one press at a time. A press looks up what
 * lies under it, first in the interface layout and then among the world's colliders, and remembers
 * the object hit, its click handler and its drag object. Moves and the release work from those,
 * though the release looks under the pointer once more to decide on a click. Handler and collider
 * lookups are cached against the runtime's structure version, so CatchUp has to run before either
 * cache is read.
 */
#include "engine/EventSystem.hpp"

#include "engine/BoxCollider2D.hpp"
#include "engine/Camera.hpp"
#include "engine/GameObject.hpp"
#include "engine/InterfaceLayout.hpp"
#include "engine/PointerEvents.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneStack.hpp"
#include "engine/Screen.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Keeps both pointers of a match: the component to ask whether it is enabled, the handler to call
// without casting again.
template <class T>
void FindHandlers(const GameObject& object, std::vector<std::pair<Component*, T*>>& found) {
    for (Component* component : object.GetComponents<Component>()) {
        if (auto* handler = dynamic_cast<T*>(component)) {
            found.emplace_back(component, handler);
        }
    }
}

} // namespace

void EventSystem::CatchUp() {
    // The handler cache is keyed by raw object address, so entries kept past a structure change
    // could be found for a different object created at the same address.
    if (m_foundVersion != m_runtime.m_structureVersion) {
        m_foundVersion = m_runtime.m_structureVersion;
        m_anyCollider.reset();
        m_handlers.clear();
    }
}

template <class T>
T* EventSystem::HandlerOn(const GameObject* object) {
    if (!object) {
        return nullptr;
    }
    CatchUp();
    auto [entry, added] = m_handlers.try_emplace(object);
    // A miss fills the lists of all the handler types at once, so an object without handlers is
    // searched once and then answers from its empty lists.
    if (added) {
        std::apply([object](auto&... found) { (FindHandlers(*object, found), ...); },
                   entry->second);
    }
    for (const auto& [component, handler] : std::get<Found<T>>(entry->second)) {
        if (component->IsActiveAndEnabled()) {
            return handler;
        }
    }
    return nullptr;
}

template <class T>
T* EventSystem::HandlerFrom(const GameObject* object) {
    for (const Transform* node = object ? object->GetTransform() : nullptr; node;
         node = node->GetParent()) {
        if (T* handler = HandlerOn<T>(node->GetGameObject())) {
            return handler;
        }
    }
    return nullptr;
}

GameObject* EventSystem::DragObjectFrom(GameObject* object) {
    for (const Transform* node = object ? object->GetTransform() : nullptr; node;
         node = node->GetParent()) {
        GameObject* candidate = node->GetGameObject();
        // One of the three handlers is enough. The object is returned, not a handler, because its
        // begin, drag and end handlers may be different components; each is then looked up on this
        // object alone, not on its parents.
        if (HandlerOn<IBeginDragHandler>(candidate) || HandlerOn<IDragHandler>(candidate) ||
            HandlerOn<IEndDragHandler>(candidate)) {
            return candidate;
        }
    }
    return nullptr;
}

EventSystem& EventSystem::Current() {
    return Runtime::Current().GetEventSystem();
}

void EventSystem::Process(const std::vector<PointerEvent>& events) {
    // Only Hit lays out, and moves do not call it, so a batch of nothing but moves leaves the
    // layout alone.
    m_laidOut = false;
    for (const PointerEvent& event : events) {
        switch (event.kind) {
        case PointerEvent::Kind::Down:
            Press(event.position);
            break;
        case PointerEvent::Kind::Move:
            Move(event.position);
            break;
        case PointerEvent::Kind::Up:
            Release(event.position);
            break;
        }
    }
}

GameObject* EventSystem::RaycastAt(Vector2 position) {
    m_laidOut = false;
    return Hit(position);
}

std::optional<int> EventSystem::CoveringOrder() {
    return m_runtime.GetInterfaceLayout().CoveringOrder();
}

GameObject* EventSystem::Hit(Vector2 position) {
    InterfaceLayout& layout = m_runtime.GetInterfaceLayout();
    if (!m_laidOut) {
        layout.Update();
        m_laidOut = true;
    }
    if (GameObject* hit = layout.HitAt(position)) {
        return hit;
    }
    return WorldHit(position);
}

GameObject* EventSystem::WorldHit(Vector2 position) {
    CatchUp();
    if (!m_anyCollider) {
        const SceneStack& scenes = m_runtime.m_sceneStack;
        auto holdsCollider = [](const std::shared_ptr<SceneData>& scene) {
            return std::any_of(scene->objects.begin(), scene->objects.end(),
                               [](const auto& object) {
                                   return object->template GetComponent<BoxCollider2D>() != nullptr;
                               });
        };
        // Inactive objects and disabled colliders count too, so the cached answer still holds when
        // one of them is switched on without a structure change.
        m_anyCollider =
            std::any_of(scenes.Listed().begin(), scenes.Listed().end(), holdsCollider) ||
            holdsCollider(scenes.Persistent());
    }
    if (!*m_anyCollider) {
        return nullptr;
    }
    const Camera* camera = Camera::Showing();
    const float height = static_cast<float>(Screen::Height());
    if (!camera || camera->OrthographicSize <= 0 || height <= 0) {
        return nullptr;
    }
    // The orthographic size is half the visible height in world units: size 5 on a screen 1000
    // pixels high gives 0.01 units per pixel, so a pointer 100 pixels right of the middle is 1
    // unit right of the camera.
    const float unitsPerPixel = 2 * camera->OrthographicSize / height;
    const Vector3 centre = camera->GetTransform()->Position();
    const Vector2 world{centre.x +
                            (position.x - static_cast<float>(Screen::Width()) / 2) * unitsPerPixel,
                        centre.y + (position.y - height / 2) * unitsPerPixel};
    // The last in scene and hierarchy order, as the one drawn over the others.
    GameObject* hit = nullptr;
    // Returning false keeps the search going to its end, so a later match replaces an earlier one.
    FindFirstComponent([&](Component* component) {
        const auto* collider = dynamic_cast<const BoxCollider2D*>(component);
        if (collider && collider->IsActiveAndEnabled() && collider->Contains(world)) {
            hit = collider->GetGameObject();
        }
        return false;
    });
    return hit;
}

// ---- Routing --------------------------------------------------------------------------------

void EventSystem::Press(Vector2 position) {
    // The earlier press gets its up, click or drag end here, before its state is overwritten
    // below.
    if (m_held) {
        Release(m_lastPosition); // a press whose release never came
    }
    GameObject* hit = Hit(position);
    m_held = true;
    m_dragging = false;
    m_pressed = hit;
    m_pressPosition = position;
    m_lastPosition = position;
    // Stored as a component, not as the handler interface, so that Release can compare it with the
    // component it finds then.
    m_clickable = dynamic_cast<Component*>(HandlerFrom<IPointerClickHandler>(hit));
    m_pressedInWorld = hit && !dynamic_cast<const RectTransform*>(hit->GetTransform());
    m_movedAway = false;
    m_dragged = DragObjectFrom(hit);
    // Called last, when the state of the new press is complete.
    if (auto* handler = HandlerFrom<IPointerDownHandler>(hit)) {
        handler->OnPointerDown({position, position, {}});
    }
}

void EventSystem::Move(Vector2 position) {
    // Must be built before m_lastPosition is updated, or the step since the last event would come
    // out as zero.
    const PointerEventData data{position, m_pressPosition, position - m_lastPosition};
    m_lastPosition = position;
    const Vector2 fromPress = position - m_pressPosition;
    // Once set it stays set until the next press, even if the pointer comes back. It is worked out
    // before the return below, so that it also holds for presses with nothing to drag.
    m_movedAway = m_movedAway || std::hypot(fromPress.x, fromPress.y) >= DRAG_THRESHOLD;
    GameObject* dragged = m_dragged.Get();
    if (!m_held || !dragged) {
        return;
    }
    if (!m_dragging) {
        const Vector2 moved = position - m_pressPosition;
        if (std::hypot(moved.x, moved.y) < DRAG_THRESHOLD) {
            return;
        }
        // The move that crosses the threshold gives both OnBeginDrag and OnDrag, with only its own
        // step: after a press at x 0 and moves to 4, 8 and 12, the drag begins at 12 with a step
        // of 4.
        m_dragging = true;
        if (auto* handler = HandlerOn<IBeginDragHandler>(dragged)) {
            handler->OnBeginDrag(data);
        }
    }
    if (auto* handler = HandlerOn<IDragHandler>(dragged)) {
        handler->OnDrag(data);
    }
}

void EventSystem::Release(Vector2 position) {
    if (!m_held) {
        return;
    }
    // This move can itself cross the threshold, begin a drag and so rule out the click. It has to
    // come before m_held is cleared, since Move drags nothing when no press is held.
    if (!(position == m_lastPosition)) {
        Move(position);
    }
    m_held = false;
    const PointerEventData data{position, m_pressPosition, {}};
    // Looked up before OnPointerUp runs, so the object under the pointer does not depend on what
    // that handler changes.
    GameObject* hit = Hit(position);
    if (auto* handler = HandlerFrom<IPointerUpHandler>(m_pressed.Get())) {
        handler->OnPointerUp(data);
    }
    Component* clickable = m_clickable.Get();
    // A press in the world that moved away is the map being dragged, not a tap on it.
    const bool dragWorld = m_pressedInWorld && m_movedAway;
    // The handlers are compared, not the objects hit: a press on a button's label and a release on
    // its icon still click when both lead up to the same handler.
    if (!m_dragging && !dragWorld && clickable &&
        dynamic_cast<Component*>(HandlerFrom<IPointerClickHandler>(hit)) == clickable) {
        Clicked.Invoke(*clickable, position);
        dynamic_cast<IPointerClickHandler*>(clickable)->OnPointerClick(data);
    }
    if (m_dragging) {
        if (auto* handler = HandlerOn<IEndDragHandler>(m_dragged.Get())) {
            handler->OnEndDrag(data);
        }
    }
    m_dragging = false;
    m_pressed = nullptr;
    m_clickable = nullptr;
    m_dragged = nullptr;
}

} // namespace engine
