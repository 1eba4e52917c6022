/*
 * Builds game objects and carries out changes to them: attaching components, switching activity,
 * queueing destruction and moving a tree to the persistent scene. The objects keep the flags and
 * the ownership, while the current runtime is told of each change and runs what follows from it.
 * Flags and links are therefore set before the runtime is asked to activate anything.
 */
#include "engine/GameObject.hpp"

#include "engine/Log.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"

namespace engine {

// The transform goes through AddComponent like other components, which makes it the first in the
// list. That needs a current runtime, and m_transform is still null while it is being attached.
// The object is not yet active in the hierarchy, so attaching does not activate it.
GameObject::GameObject(std::string name, SceneData* scene, bool rectTransform)
    : Object(std::move(name)), m_scene(scene) {
    if (rectTransform) {
        m_transform = AddComponent<RectTransform>();
    } else {
        m_transform = AddComponent<Transform>();
    }
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    const SceneStack& scenes = Runtime::Current().m_sceneStack;
    SceneData* scene = parent ? parent->GetGameObject()->m_scene : scenes.ForNewObjects();
    if (!scene) {
        Log::Error("GameObject: no loaded scene to create \"" + name + "\" in");
        return nullptr;
    }
    return scenes.HandleOf(scene).Create(std::move(name), parent, false);
}

std::string GameObject::PathFromRoot() const {
    std::string path = GetName();
    for (const Transform* node = m_transform->GetParent(); node; node = node->GetParent()) {
        // Built from the leaf upwards: `Fechar`, then `Dialog/Fechar`, then
        // `Canvas/Dialog/Fechar`.
        path.insert(0, node->GetGameObject()->GetName() + "/");
    }
    return path;
}

Scene GameObject::GetScene() const {
    return Runtime::Current().m_sceneStack.HandleOf(m_scene);
}

void GameObject::SetActive(bool active) {
    if (active == m_activeSelf) {
        return;
    }
    Runtime& runtime = Runtime::Current();
    runtime.m_layout.Touch(*m_transform);
    m_activeSelf = active;
    const bool wasActive = m_activeInHierarchy;
    Transform* parent = m_transform->GetParent();
    runtime.UpdateActiveInHierarchy(this, !parent || parent->GetGameObject()->m_activeInHierarchy);
    // Only a change of the effective state reaches the components. Setting an object active under
    // an inactive parent changes its own flag, but it was and stays inactive in the hierarchy, so
    // neither call is made.
    if (wasActive && !m_activeInHierarchy) {
        runtime.Deactivate(this);
    } else if (!wasActive && m_activeInHierarchy) {
        runtime.Activate(this);
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner, the name and the place in the list are set before activation, because Awake and
    // OnEnable may already ask for the object or its other components.
    raw->m_gameObject = this;
    raw->SetName(GetName());
    m_components.push_back(std::move(component));
    Runtime& runtime = Runtime::Current();
    runtime.RegisterComponent(raw);
    if (m_activeInHierarchy) {
        runtime.ActivateComponent(raw);
    }
}

Component* FindFirstComponent(const std::function<bool(Component*)>& visit) {
    const SceneStack& scenes = Runtime::Current().m_sceneStack;
    auto search = [&](const SceneData& scene) -> Component* {
        // These loops walk the live lists, so `visit` must not create objects or add components.
        for (const auto& object : scene.objects) {
            if (!object->ActiveInHierarchy()) {
                continue;
            }
            for (const auto& component : object->m_components) {
                if (visit(component.get())) {
                    return component.get();
                }
            }
        }
        return nullptr;
    };
    for (const auto& scene : scenes.Listed()) {
        if (scene->state == SceneData::State::Loaded) {
            if (Component* found = search(*scene)) {
                return found;
            }
        }
    }
    return search(*scenes.Persistent());
}

// ---- Object ---------------------------------------------------------------------------------

void Object::Destroy(Object* object) {
    if (!object || object->IsExpired()) {
        return;
    }
    // The object keeps a plain pointer to its transform and uses it without a null test, so the
    // two have to go together.
    if (dynamic_cast<Transform*>(object)) {
        Log::Error("Object: a transform cannot be destroyed on its own; destroy its game object");
        return;
    }
    Runtime::Current().QueueDestroy(object);
}

void Object::DontDestroyOnLoad(Object* target) {
    GameObject* object = dynamic_cast<GameObject*>(target);
    if (auto* component = dynamic_cast<Component*>(target)) {
        object = component->GetGameObject();
    }
    if (!object || object->IsExpired()) {
        return;
    }
    if (object->GetTransform()->GetParent()) {
        Log::Error("Object: DontDestroyOnLoad only works for root objects (\"" + object->GetName() +
                   "\" has a parent)");
        return;
    }
    Runtime& runtime = Runtime::Current();
    SceneData* from = object->m_scene;
    SceneData* to = runtime.m_sceneStack.Persistent().get();
    if (from == to) {
        return;
    }
    // Makes holders of cached lookups, such as the event system, search again.
    ++runtime.m_structureVersion;
    std::vector<GameObject*> tree{object};
    // The list grows while it is walked, hence the index. Parents come before their children: A
    // with children B and C, and D under B, gives A, B, C, D.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (Transform* child : tree[i]->GetTransform()->GetChildren()) {
            tree.push_back(child->GetGameObject());
        }
    }
    for (GameObject* node : tree) {
        auto owned = std::find_if(from->objects.begin(), from->objects.end(),
                                  [&](const auto& candidate) { return candidate.get() == node; });
        // Ownership moves first, so the erase removes an emptied pointer and not the object; its
        // address stays the same. Each node must be in `from`, as the search result is used
        // untested.
        to->objects.push_back(std::move(*owned));
        from->objects.erase(owned);
        node->m_scene = to;
    }
    if (!from->live) {
        // Moved while its scene was still being built: it is live from now on.
        runtime.UpdateActiveInHierarchy(object, true);
        runtime.Activate(object);
    }
}

} // namespace engine
