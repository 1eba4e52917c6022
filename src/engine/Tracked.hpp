// A field of a component that the interface layout depends on (a rect transform's anchors, a
// canvas group's alpha, a scale...). It reads as its value; an assignment that changes the value
// tells the layout which object changed, so that the layout recomputes only what a change
// touched (`InterfaceLayout.hpp`).
//
// Main thread only. Reading a member of the value needs `->` (`rect->SizeDelta->x`); a new value
// is assigned whole.
#pragma once

#include <utility>

namespace engine {

class Component;

// Tells the running runtime's layout that `owner`'s object changed; nothing without a runtime.
void NoteLayoutChange(const Component& owner);

template <class T>
class Tracked {
public:
    Tracked(const Component* owner, T value) : m_owner(owner), m_value(std::move(value)) {}
    Tracked(const Tracked&) = delete;

    // Copies the value, not the owner.
    Tracked& operator=(const Tracked& other) { return *this = other.m_value; }
    Tracked& operator=(const T& value) {
        if (!(value == m_value)) {
            m_value = value;
            NoteLayoutChange(*m_owner);
        }
        return *this;
    }

    operator const T&() const { return m_value; }
    const T& Get() const { return m_value; }
    const T* operator->() const { return &m_value; }

private:
    const Component* m_owner;
    T m_value;
};

} // namespace engine
