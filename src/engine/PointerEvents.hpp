// What the event system tells interface components about the pointer: a component that
// implements one of these interfaces gets that notification when the pointer acts on its object
// (or on a child that handles none itself). See `EventSystem.hpp` for which object that is.
//
// Main thread only, during the frame the input arrived in.
#pragma once

#include "engine/Vector.hpp"

namespace engine {

struct PointerEventData {
    Vector2 position;      // now, in screen pixels
    Vector2 pressPosition; // where the pointer went down
    Vector2 delta;         // since the last event
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

// Down and up on the same object.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& eventData) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& eventData) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& eventData) = 0;
};

} // namespace engine
