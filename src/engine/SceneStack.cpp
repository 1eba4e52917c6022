/*
 * Keeps the list of scenes and carries out queued loads and unloads. Queueing changes only the
 * list or a scene's state; building, activating and destroying objects wait for `CarryOutNext`,
 * which takes one operation from the queue. A loaded scene goes from Loading to Loaded, and to
 * Unloading once its unload is queued. The list and the queue share ownership of a scene, while
 * the active scene and the handles given out hold it weakly and expire with it.
 */
#include "engine/SceneStack.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <algorithm>
#include <cctype>
#include <exception>

namespace engine {
namespace {

std::string Lower(std::string_view text) {
    // The cast to unsigned char matters, since `tolower` is undefined for negative values other
    // than EOF.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

} // namespace

SceneStack::SceneStack(Runtime& runtime)
    : m_runtime(runtime), m_persistent(std::make_shared<SceneData>()) {
    // The persistent scene is never put into `m_scenes`, so name lookups, single loads and the
    // choice of the active scene pass it by.
    m_persistent->name = "DontDestroyOnLoad";
    m_persistent->state = SceneData::State::Loaded;
    m_persistent->live = true;
    m_persistent->persistent = true;
}

void SceneStack::Register(std::string name, SceneBuilder builder) {
    // The key must be made before `name` is moved from. Registering a name again, in whatever
    // case, replaces the earlier builder, also for loads already queued, as the builder is looked
    // up only when the load is carried out.
    std::string key = Lower(name);
    m_builders.insert_or_assign(std::move(key), Registered{std::move(name), std::move(builder)});
}

bool SceneStack::IsRegistered(std::string_view name) const {
    return m_builders.contains(Lower(name));
}

std::shared_ptr<AsyncOperation> SceneStack::QueueLoad(std::string_view name, LoadSceneMode mode) {
    auto registered = m_builders.find(Lower(name));
    if (registered == m_builders.end()) {
        Log::Error("SceneManager: scene \"" + std::string(name) +
                   "\" is not registered; nothing was loaded");
        return nullptr;
    }
    auto scene = std::make_shared<SceneData>();
    // The scene takes the registered spelling: with "Menu" registered, loading "MENU" lists
    // "Menu". Loading a name twice lists two separate scenes.
    scene->name = registered->second.name;
    m_scenes.push_back(scene);
    auto operation = std::make_shared<AsyncOperation>();
    m_operations.push_back({true, scene, mode, operation});
    return operation;
}

std::shared_ptr<AsyncOperation> SceneStack::QueueUnload(std::string_view name) {
    auto scene = Find(name, true);
    if (!scene) {
        Log::Error("SceneManager: scene \"" + std::string(name) +
                   "\" is not loaded; nothing was unloaded");
        return nullptr;
    }
    // From here on `Find` and `ForNewObjects` skip the scene, so a second unload of the same name
    // takes the next loaded scene of that name or fails.
    scene->state = SceneData::State::Unloading;
    // What reads the hierarchy (the interface layout) leaves a scene on its way out at once.
    ++m_runtime.m_structureVersion;
    auto operation = std::make_shared<AsyncOperation>();
    m_operations.push_back({false, scene, LoadSceneMode::Additive, operation});
    return operation;
}

void SceneStack::CarryOutNext() {
    if (m_operations.empty()) {
        return;
    }
    // Taken off the queue before it runs, so that builders and event listeners can queue more
    // work; that work waits for a later call.
    Operation operation = std::move(m_operations.front());
    m_operations.pop_front();
    CarryOut(operation);
}

std::shared_ptr<SceneData> SceneStack::CreateLoaded(std::string name) {
    auto scene = std::make_shared<SceneData>();
    scene->name = std::move(name);
    scene->state = SceneData::State::Loaded;
    scene->live = true;
    m_scenes.push_back(scene);
    // An active scene that still exists keeps its place.
    if (!ForNewObjects() || m_active.expired()) {
        m_active = scene;
    }
    return scene;
}

// Raises no unloaded events. Loads still in the queue afterwards find their scene unlisted and
// finish without building it.
void SceneStack::UnloadAll() {
    for (auto it = m_scenes.rbegin(); it != m_scenes.rend(); ++it) {
        Unload(*it);
    }
    m_scenes.clear();
    Unload(m_persistent);
}

std::shared_ptr<SceneData> SceneStack::Find(std::string_view name, bool loadedOnly) const {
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

// Compares addresses without reading through `data`, so null gives an invalid handle.
Scene SceneStack::HandleOf(const SceneData* data) const {
    if (data == m_persistent.get()) {
        return Scene(m_persistent);
    }
    for (const auto& listed : m_scenes) {
        if (listed.get() == data) {
            return Scene(listed);
        }
    }
    return {};
}

SceneData* SceneStack::ForNewObjects() const {
    auto active = m_active.lock();
    if (active && active->state == SceneData::State::Loaded) {
        return active.get();
    }
    auto loaded = std::find_if(m_scenes.begin(), m_scenes.end(), [](const auto& scene) {
        return scene->state == SceneData::State::Loaded;
    });
    return loaded == m_scenes.end() ? nullptr : loaded->get();
}

void SceneStack::SetActive(const Scene& scene) {
    auto data = scene.m_data.lock();
    if (!data || data->state != SceneData::State::Loaded || data->persistent) {
        Log::Error("SceneManager: only a loaded scene can be the active scene");
        return;
    }
    m_active = data;
}

// Leaves the state, the list and the event to the caller, since the persistent scene and a
// quitting program need none of them.
void SceneStack::Unload(const std::shared_ptr<SceneData>& scene) {
    // One root at a time: its whole tree is disabled, then destroyed.
    for (GameObject* root : Scene(scene).GetRootGameObjects()) {
        m_runtime.DestroyNow(root);
    }
    scene->live = false;
}

void SceneStack::Activate(SceneData& scene) {
    scene.live = true;
    // The roots are collected first, so that objects added during activation do not disturb the
    // loop. All roots get their hierarchy flags before the first one is activated.
    std::vector<GameObject*> sceneRoots;
    for (const auto& object : scene.objects) {
        if (!object->GetTransform()->GetParent()) {
            sceneRoots.push_back(object.get());
        }
    }
    for (GameObject* root : sceneRoots) {
        m_runtime.UpdateActiveInHierarchy(root, true);
    }
    for (GameObject* root : sceneRoots) {
        m_runtime.Activate(root);
    }
}

void SceneStack::CarryOut(Operation& operation) {
    const auto& scene = operation.scene;
    const bool stillListed = std::find(m_scenes.begin(), m_scenes.end(), scene) != m_scenes.end();
    if (!operation.load) {
        // A single load may have removed the scene while this unload was waiting. The unloaded
        // event was raised then, so only the operation is left to finish.
        if (stillListed) {
            Unload(scene);
            std::erase(m_scenes, scene);
            if (m_active.lock() == scene || m_active.expired()) {
                // `ForNewObjects` gives a plain pointer, so the list is searched for its owner.
                // With A, B and C loaded, unloading the active A makes B active; with none loaded,
                // no scene is active.
                auto next = ForNewObjects();
                m_active = {};
                for (const auto& listed : m_scenes) {
                    if (listed.get() == next) {
                        m_active = listed;
                    }
                }
            }
            m_unloaded.Invoke(Scene(scene));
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
        // Loops over a copy because the list shrinks on the way. The copy also keeps each removed
        // scene alive, so its handle is still valid in the event. Scenes still loading stay listed
        // for their own turn.
        for (const auto& other : std::vector(m_scenes)) {
            if (other != scene && other->state != SceneData::State::Loading) {
                Unload(other);
                std::erase(m_scenes, other);
                m_unloaded.Invoke(Scene(other));
            }
        }
    }
    Scene handle(scene);
    // After a standard exception the load goes on: the objects built so far are activated and the
    // scene counts as loaded.
    try {
        m_builders.find(Lower(scene->name))->second.builder(handle);
    } catch (const std::exception& error) {
        Log::Error("SceneManager: building scene \"" + scene->name + "\" failed: " + error.what());
    }
    Activate(*scene);
    // Until this line the scene counts as loading, so `ForNewObjects` does not choose it while its
    // builder and its objects' activation run.
    scene->state = SceneData::State::Loaded;
    ++m_runtime.m_structureVersion;
    if (operation.mode == LoadSceneMode::Single || !ForNewObjects() || m_active.expired()) {
        m_active = scene;
    }
    // Listeners run before the operation finishes and already see the scene as loaded.
    m_loaded.Invoke(handle, operation.mode);
    operation.operation->Finish();
}

} // namespace engine
