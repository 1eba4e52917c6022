// The event system: hands the frame's pointer events (`Input::FrameEvents()`) to the interface
// components that handle them (`PointerEvents.hpp`). The runtime calls it once a frame, before
// the frame hooks.
//
// What the pointer hits is the topmost interface object under it that takes the pointer, as the
// interface layout stacks and places them (`InterfaceLayout.hpp`), scales included, so that a
// widget takes the pointer exactly where it is drawn. From the object hit, each notification goes
// to the first enabled component implementing its handler, on the object or else on the nearest
// parent; when none does, it goes nowhere: nothing beneath gets it. Where no interface object
// takes the pointer, the world's colliders (`BoxCollider2D.hpp`) under it through the showing
// camera do, the last in scene and hierarchy order; a press there that moves away by
// `DRAG_THRESHOLD` or more (the map dragged under the finger) does not click.
//
// A press goes down on what it hits; the release goes up on that same object wherever the
// pointer is then, and clicks when it is over the same click handler. Moving a held pointer
// `DRAG_THRESHOLD` pixels or more from where it went down begins a drag of the nearest object
// with a drag handler (if there is one), which then gets every move and the end on release; a
// drag takes the place of the click. A release away from the last position moves there first.
// Observers of `Clicked` hear of each click just before its handler does, so that a caller can
// tell the pointer's taps from the calls that tap a button directly.
//
// Positions are in screen pixels; a handler that moves a widget divides by its canvas's scale
// (`InterfaceLayout::Item::toScreen`).
//
// Main thread only; one per runtime. The layout is brought up to date once per frame, at the
// frame's first press or release: what handlers change applies from the next frame. Not
// supported: several pointers, enter and exit notifications, scrolling, rotation, masks.
#pragma once

#include "engine/Event.hpp"
#include "engine/Input.hpp"
#include "engine/Object.hpp"
#include "engine/PointerEvents.hpp"
#include "engine/Vector.hpp"

#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Runtime;

class EventSystem {
public:
    explicit EventSystem(Runtime& runtime) : m_runtime(runtime) {}
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The running runtime's.
    static EventSystem& Current();

    static constexpr float DRAG_THRESHOLD = 10;

    // The click handler about to be clicked and where the pointer came up, in screen pixels.
    Event<Component&, Vector2> Clicked;

    // Routes these events, in order; the runtime passes each frame's.
    void Process(const std::vector<PointerEvent>& events);

    // The object the pointer would hit at `position` now; null when none.
    GameObject* RaycastAt(Vector2 position);
    // The highest sorting order of a root canvas that takes the pointer all over the screen (a
    // dialog whose canvas group stops what lies beneath); empty when there is none.
    std::optional<int> CoveringOrder();

private:
    // What the frame's layout has at `position`, else the world's collider there.
    GameObject* Hit(Vector2 position);
    // The last active collider under `position` through the showing camera; null when none.
    GameObject* WorldHit(Vector2 position);

    // Forgets what was found when the structure changed.
    void CatchUp();
    // The first enabled component of `object` that implements T; null when none.
    template <class T>
    T* HandlerOn(const GameObject* object);
    // The first handler of T on `object`, else on its nearest parent that has one.
    template <class T>
    T* HandlerFrom(const GameObject* object);
    GameObject* DragObjectFrom(GameObject* object);

    void Press(Vector2 position);
    void Move(Vector2 position);
    void Release(Vector2 position);

    Runtime& m_runtime;
    bool m_laidOut = false; // the layout was brought up to date this frame
    // What is found in the hierarchy is kept while the runtime's structure version stays at
    // m_foundVersion: components and objects come and go only with a new one.
    std::uint64_t m_foundVersion = ~std::uint64_t{0};
    // Whether any scene holds a collider: without one, a press on no widget needs no search for
    // the camera and the colliders. Empty until asked.
    std::optional<bool> m_anyCollider;
    // The components of an object that implement each handler, in the object's order; enabled
    // or not, which is asked as they are used.
    template <class T>
    using Found = std::vector<std::pair<Component*, T*>>;
    using Handlers = std::tuple<Found<IPointerDownHandler>, Found<IPointerUpHandler>,
                                Found<IPointerClickHandler>, Found<IBeginDragHandler>,
                                Found<IDragHandler>, Found<IEndDragHandler>>;
    std::unordered_map<const GameObject*, Handlers> m_handlers;

    // The press in progress.
    bool m_held = false;
    bool m_dragging = false;
    Ref<GameObject> m_pressed;  // what the press hit
    Ref<Component> m_clickable; // the click handler found from it
    Ref<GameObject> m_dragged;  // the object with a drag handler found from it
    Vector2 m_pressPosition;
    Vector2 m_lastPosition;
    bool m_pressedInWorld = false; // the press hit a world collider
    bool m_movedAway = false;      // DRAG_THRESHOLD or more from the press since
};

} // namespace engine
