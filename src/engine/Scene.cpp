/*
 * Implements the scene handle and the static scene functions. A handle holds only a weak pointer,
 * so each method that reads the scene locks it first and gives an empty result when the scene is
 * gone. New objects pass through `Create`, which stores them in the scene's list, links them to
 * their parent and then lets the runtime activate them. The `SceneManager` functions keep no
 * state; they forward to the scene stack of the current runtime and therefore abort when there is
 * none.
 */
#include "engine/Scene.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

namespace engine {

// ---- Scene handle ---------------------------------------------------------------------------

bool Scene::IsLoaded() const {
    auto data = m_data.lock();
    return data && data->state == SceneData::State::Loaded;
}

std::string Scene::GetName() const {
    auto data = m_data.lock();
    return data ? data->name : std::string();
}

// Walks the scene's full object list, so the roots come in creation order and inactive ones are
// included.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    if (auto data = m_data.lock()) {
        for (const auto& object : data->objects) {
            if (!object->GetTransform()->GetParent()) {
                roots.push_back(object.get());
            }
        }
    }
    return roots;
}

// Uses its own stack instead of recursion. Roots and children are pushed in reverse so that the
// first is popped first: with roots A and D, and B and C under A, the visit order is A, B, C, D.
// The name must match exactly, including case.
GameObject* Scene::FindGameObject(std::string_view name) const {
    std::vector<Transform*> pending;
    const auto roots = GetRootGameObjects();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        pending.push_back((*it)->GetTransform());
    }
    while (!pending.empty()) {
        Transform* node = pending.back();
        pending.pop_back();
        if (node->GetGameObject()->GetName() == name) {
            return node->GetGameObject();
        }
        const auto& children = node->GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            pending.push_back(*it);
        }
    }
    return nullptr;
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    return Create(std::move(name), parent, false);
}

GameObject* Scene::CreateUiObject(std::string name, Transform* parent) {
    return Create(std::move(name), parent, true);
}

// Returns null, after logging an error, when the scene is gone or the parent lies in another
// scene. The scene owns the new object; the caller gets a plain pointer.
GameObject* Scene::Create(std::string name, Transform* parent, bool rectTransform) {
    auto data = m_data.lock();
    if (!data) {
        Log::Error("Scene: cannot create \"" + name + "\" in a scene that is gone");
        return nullptr;
    }
    // Each object is owned by the list of its own scene, so a parent elsewhere would tie together
    // objects with different lifetimes.
    if (parent && parent->GetGameObject()->m_scene != data.get()) {
        Log::Error("Scene: the parent of \"" + name + "\" belongs to another scene");
        return nullptr;
    }
    Runtime& runtime = Runtime::Current();
    auto owned =
        std::unique_ptr<GameObject>(new GameObject(std::move(name), data.get(), rectTransform));
    GameObject* object = owned.get();
    data->objects.push_back(std::move(owned));
    // Linked before activation, so that `Awake` and `OnEnable` already see the parent.
    if (parent) {
        object->m_transform->m_parent = parent;
        parent->m_children.push_back(object->m_transform);
    }
    // Flags first, then hooks, because `Activate` goes by the flag set here. A root counts as
    // having an active parent. In a scene that is not yet live the flag stays false, and no hook
    // runs from here.
    runtime.UpdateActiveInHierarchy(object,
                                    !parent || parent->GetGameObject()->ActiveInHierarchy());
    runtime.Activate(object);
    return object;
}

// ---- SceneManager facade --------------------------------------------------------------------

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    Runtime::Current().m_sceneStack.Register(std::move(name), std::move(builder));
}

bool SceneManager::IsRegistered(std::string_view name) {
    return Runtime::Current().m_sceneStack.IsRegistered(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode) {
    return Runtime::Current().m_sceneStack.QueueLoad(name, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    return Runtime::Current().m_sceneStack.QueueUnload(name);
}

Scene SceneManager::GetSceneByName(std::string_view name) {
    return Scene(Runtime::Current().m_sceneStack.Find(name, false));
}

Scene SceneManager::GetActiveScene() {
    return Runtime::Current().m_sceneStack.Active();
}

void SceneManager::SetActiveScene(const Scene& scene) {
    Runtime::Current().m_sceneStack.SetActive(scene);
}

int SceneManager::SceneCount() {
    return static_cast<int>(Runtime::Current().m_sceneStack.Listed().size());
}

// The result is a snapshot of weak handles: it does not keep scenes alive, and a handle in it may
// become invalid later.
std::vector<Scene> SceneManager::GetScenes() {
    std::vector<Scene> scenes;
    for (const auto& scene : Runtime::Current().m_sceneStack.Listed()) {
        scenes.emplace_back(scene);
    }
    return scenes;
}

Scene SceneManager::GetPersistentScene() {
    return Scene(Runtime::Current().m_sceneStack.Persistent());
}

Scene SceneManager::CreateScene(std::string name) {
    return Scene(Runtime::Current().m_sceneStack.CreateLoaded(std::move(name)));
}

Event<Scene, LoadSceneMode>& SceneManager::SceneLoaded() {
    return Runtime::Current().m_sceneStack.Loaded();
}

Event<Scene>& SceneManager::SceneUnloaded() {
    return Runtime::Current().m_sceneStack.Unloaded();
}

} // namespace engine
