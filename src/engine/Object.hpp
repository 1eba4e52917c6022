// Base of everything that lives in a scene (game objects, components, tweens) and the weak
// handle `Ref<T>` that reads as empty once its target has been destroyed.
//
// Main thread only. A `Ref` never keeps its target alive and never dangles: the engine expires
// every handle to an object before the object's memory is released. Destruction through
// `Destroy` is deferred to the end of the frame; until then the object is alive. Not supported:
// dereferencing an empty or expired `Ref`, which logs one line and aborts (test it first).
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    // Queues the object (a game object with its children, or one component) for destruction
    // at the end of the current frame. Destroying a destroyed or queued object does nothing.
    static void Destroy(Object* object);
    // Moves a root object (or the object of a component) with its children into the
    // persistent scene, which no single-mode load unloads.
    static void DontDestroyOnLoad(Object* target);

protected:
    explicit Object(std::string name = {}) : m_name(std::move(name)) {}

    // Expires every Ref to this object; called by the engine just before it frees it.
    void Expire() { m_token.reset(); }
    bool IsExpired() const { return !m_token; }

private:
    template <class T>
    friend class Ref;
    friend class Runtime;

    std::string m_name;
    std::shared_ptr<const char> m_token = std::make_shared<const char>();
};

namespace detail {
// Logs which handle was dereferenced without a live target, then aborts.
[[noreturn]] void DereferencedEmptyRef(const std::type_info& type);
} // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_target(target) {
        if (target) {
            m_token = static_cast<const Object*>(target)->m_token;
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : Ref(static_cast<T*>(other.Get())) {}

    // The target, or null once it has been destroyed (or when the handle is empty).
    T* Get() const { return m_token.expired() ? nullptr : m_target; }
    // There is no object to hand out when the target is gone, and a null one would only crash
    // later without saying why; so these log one line and abort instead.
    T* operator->() const { return Live(); }
    T& operator*() const { return *Live(); }
    explicit operator bool() const { return Get() != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T* Live() const {
        T* target = Get();
        if (!target) {
            detail::DereferencedEmptyRef(typeid(T));
        }
        return target;
    }

    T* m_target = nullptr;
    std::weak_ptr<const char> m_token;
};

} // namespace engine
