// A named object in a scene: a transform, a list of components and an active flag.
//
// Main thread only. Objects are owned by their scene; create them with `Scene::CreateGameObject`
// (scene builders, tests) or `GameObject::Create` (at run time, in the active scene). Components
// added to an active object in a running scene get `Awake` and `OnEnable` inside `AddComponent`.
#pragma once

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Transform.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;
struct SceneData;

class GameObject final : public Object {
public:
    // A new object in the active scene, or under `parent` (in the parent's scene). Returns null
    // with an error line when there is no scene to put it in.
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    // The first component of type T (or derived from it), or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& component : m_components) {
            if (auto* found = dynamic_cast<T*>(component.get())) {
                return found;
            }
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& component : m_components) {
            if (auto* typed = dynamic_cast<T*>(component.get())) {
                found.push_back(typed);
            }
        }
        return found;
    }

    // This object's component of type T, or the first one found depth-first among its children.
    template <class T>
    T* GetComponentInChildren() const {
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (Transform* child : m_transform->GetChildren()) {
            if (T* found = child->GetGameObject()->GetComponentInChildren<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    // This object's components of type T, then its children's, depth-first.
    template <class T>
    std::vector<T*> GetComponentsInChildren() const {
        std::vector<T*> found = GetComponents<T>();
        for (Transform* child : m_transform->GetChildren()) {
            for (T* component : child->GetGameObject()->GetComponentsInChildren<T>()) {
                found.push_back(component);
            }
        }
        return found;
    }

    Transform* GetTransform() const { return m_transform; }
    // Its name after its parents' from the root, `Canvas/Dialog/Fechar`.
    std::string PathFromRoot() const;
    Scene GetScene() const;

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    ~GameObject() override;

private:
    friend class Object;
    friend class Runtime;
    friend Component* FindFirstComponent(const std::function<bool(Component*)>& visit);
    friend class Scene;

    GameObject(std::string name, SceneData* scene, bool rectTransform);
    void Attach(std::unique_ptr<Component> component);

    std::vector<std::unique_ptr<Component>> m_components; // [0] is the transform
    Transform* m_transform = nullptr;
    SceneData* m_scene = nullptr;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false; // also false while its scene is still being built
};

// Calls `visit` for each component on an active object of every loaded scene and of the
// persistent scene, until it returns true; returns that component or null.
Component* FindFirstComponent(const std::function<bool(Component*)>& visit);

// The first component of type T on an active object in any loaded scene (disabled components
// included), or null.
template <class T>
T* FindObjectOfType() {
    return dynamic_cast<T*>(
        FindFirstComponent([](Component* component) { return dynamic_cast<T*>(component); }));
}

} // namespace engine
