#include "engine/Scene.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

} // namespace

// ---- Scene handle ---------------------------------------------------------------------------

bool Scene::IsLoaded() const {
    auto data = m_data.lock();
    return data && data->state == SceneData::State::Loaded;
}

std::string Scene::GetName() const {
    auto data = m_data.lock();
    return data ? data->name : std::string();
}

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

GameObject* Scene::Create(std::string name, Transform* parent, bool rectTransform) {
    auto data = m_data.lock();
    if (!data) {
        Log::Error("Scene: cannot create \"" + name + "\" in a scene that is gone");
        return nullptr;
    }
    if (parent && parent->GetGameObject()->m_scene != data.get()) {
        Log::Error("Scene: the parent of \"" + name + "\" belongs to another scene");
        return nullptr;
    }
    Runtime& runtime = Runtime::Current();
    auto owned =
        std::unique_ptr<GameObject>(new GameObject(std::move(name), data.get(), rectTransform));
    GameObject* object = owned.get();
    data->objects.push_back(std::move(owned));
    if (parent) {
        object->m_transform->m_parent = parent;
        parent->m_children.push_back(object->m_transform);
    }
    runtime.UpdateActiveInHierarchy(object,
                                    !parent || parent->GetGameObject()->ActiveInHierarchy());
    runtime.Activate(object);
    return object;
}

// ---- Runtime: scenes ------------------------------------------------------------------------

std::shared_ptr<SceneData> Runtime::FindScene(std::string_view name, bool loadedOnly) const {
    for (const auto& scene : m_scenes) {
        if (scene->state == SceneData::State::Unloading || !SameName(scene->name, name)) {
            continue;
        }
        if (!loadedOnly || scene->state == SceneData::State::Loaded) {
            return scene;
        }
    }
    return nullptr;
}

SceneData* Runtime::SceneForNewObjects() {
    auto active = m_activeScene.lock();
    if (active && active->state == SceneData::State::Loaded) {
        return active.get();
    }
    auto loaded = std::find_if(m_scenes.begin(), m_scenes.end(), [](const auto& scene) {
        return scene->state == SceneData::State::Loaded;
    });
    return loaded == m_scenes.end() ? nullptr : loaded->get();
}

void Runtime::UnloadScene(const std::shared_ptr<SceneData>& scene) {
    // One root at a time: its whole tree is disabled, then destroyed.
    for (GameObject* root : Scene(scene).GetRootGameObjects()) {
        DestroyNow(root);
    }
    scene->live = false;
}

void Runtime::ActivateScene(SceneData& scene) {
    scene.live = true;
    std::vector<GameObject*> sceneRoots;
    for (const auto& object : scene.objects) {
        if (!object->GetTransform()->GetParent()) {
            sceneRoots.push_back(object.get());
        }
    }
    for (GameObject* root : sceneRoots) {
        UpdateActiveInHierarchy(root, true);
    }
    for (GameObject* root : sceneRoots) {
        Activate(root);
    }
}

void Runtime::CarryOut(SceneOperation& operation) {
    const auto& scene = operation.scene;
    const bool stillListed = std::find(m_scenes.begin(), m_scenes.end(), scene) != m_scenes.end();
    if (!operation.load) {
        if (stillListed) {
            UnloadScene(scene);
            std::erase(m_scenes, scene);
            if (m_activeScene.lock() == scene || m_activeScene.expired()) {
                auto next = SceneForNewObjects();
                m_activeScene = {};
                for (const auto& listed : m_scenes) {
                    if (listed.get() == next) {
                        m_activeScene = listed;
                    }
                }
            }
            m_sceneUnloaded.Invoke(Scene(scene));
        }
        operation.operation->Finish();
        return;
    }
    if (!stillListed) {
        // Replaced by a single load before its turn came.
        operation.operation->Finish();
        return;
    }
    if (operation.mode == LoadSceneMode::Single) {
        for (const auto& other : std::vector(m_scenes)) {
            if (other != scene && other->state != SceneData::State::Loading) {
                UnloadScene(other);
                std::erase(m_scenes, other);
                m_sceneUnloaded.Invoke(Scene(other));
            }
        }
    }
    Scene handle(scene);
    try {
        m_builders.find(Lower(scene->name))->second.builder(handle);
    } catch (const std::exception& error) {
        Log::Error("SceneManager: building scene \"" + scene->name + "\" failed: " + error.what());
    }
    ActivateScene(*scene);
    scene->state = SceneData::State::Loaded;
    if (operation.mode == LoadSceneMode::Single || !SceneForNewObjects() ||
        m_activeScene.expired()) {
        m_activeScene = scene;
    }
    m_sceneLoaded.Invoke(handle, operation.mode);
    operation.operation->Finish();
}

// ---- SceneManager facade --------------------------------------------------------------------

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    const std::string key = Lower(name);
    Runtime::Current().m_builders.insert_or_assign(
        key, Runtime::RegisteredScene{std::move(name), std::move(builder)});
}

bool SceneManager::IsRegistered(std::string_view name) {
    return Runtime::Current().m_builders.contains(Lower(name));
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode) {
    Runtime& runtime = Runtime::Current();
    auto registered = runtime.m_builders.find(Lower(name));
    if (registered == runtime.m_builders.end()) {
        Log::Error("SceneManager: scene \"" + std::string(name) +
                   "\" is not registered; nothing was loaded");
        return nullptr;
    }
    auto scene = std::make_shared<SceneData>();
    scene->name = registered->second.name;
    runtime.m_scenes.push_back(scene);
    auto operation = std::make_shared<AsyncOperation>();
    runtime.m_sceneOperations.push_back({true, scene, mode, operation});
    return operation;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    Runtime& runtime = Runtime::Current();
    auto scene = runtime.FindScene(name, true);
    if (!scene) {
        Log::Error("SceneManager: scene \"" + std::string(name) +
                   "\" is not loaded; nothing was unloaded");
        return nullptr;
    }
    scene->state = SceneData::State::Unloading;
    auto operation = std::make_shared<AsyncOperation>();
    runtime.m_sceneOperations.push_back({false, scene, LoadSceneMode::Additive, operation});
    return operation;
}

Scene SceneManager::GetSceneByName(std::string_view name) {
    return Scene(Runtime::Current().FindScene(name, false));
}

Scene SceneManager::GetActiveScene() {
    return Scene(Runtime::Current().m_activeScene);
}

void SceneManager::SetActiveScene(const Scene& scene) {
    auto data = scene.m_data.lock();
    if (!data || data->state != SceneData::State::Loaded || data->persistent) {
        Log::Error("SceneManager: only a loaded scene can be the active scene");
        return;
    }
    Runtime::Current().m_activeScene = data;
}

int SceneManager::SceneCount() {
    return static_cast<int>(Runtime::Current().m_scenes.size());
}

std::vector<Scene> SceneManager::GetScenes() {
    std::vector<Scene> scenes;
    for (const auto& scene : Runtime::Current().m_scenes) {
        scenes.emplace_back(scene);
    }
    return scenes;
}

Scene SceneManager::CreateScene(std::string name) {
    Runtime& runtime = Runtime::Current();
    auto scene = std::make_shared<SceneData>();
    scene->name = std::move(name);
    scene->state = SceneData::State::Loaded;
    scene->live = true;
    runtime.m_scenes.push_back(scene);
    if (!runtime.SceneForNewObjects() || runtime.m_activeScene.expired()) {
        runtime.m_activeScene = scene;
    }
    return Scene(scene);
}

Event<Scene, LoadSceneMode>& SceneManager::SceneLoaded() {
    return Runtime::Current().m_sceneLoaded;
}

Event<Scene>& SceneManager::SceneUnloaded() {
    return Runtime::Current().m_sceneUnloaded;
}

} // namespace engine
