// Scenes by name: a registry of builder functions, asynchronous single and additive loads and
// unloads, the persistent scene of objects kept across scene changes, and lookups.
//
// Main thread only. A load or unload returns its operation at once and is carried out early in
// a later frame, one queued operation per frame, first in first out. A requested scene is in the
// scene list at once, not loaded; name lookups match case-insensitively and skip scenes that are
// being unloaded. Unlike some engines, the last scene may be unloaded: the program then has none
// left. Loading an unregistered name logs one error line and returns a null operation.
#pragma once

#include "engine/AsyncOperation.hpp"
#include "engine/Event.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class Scene;

enum class LoadSceneMode { Single, Additive };

// Creates a scene's objects and sets their designer fields, like a scene file.
using SceneBuilder = std::function<void(Scene&)>;

struct SceneData {
    enum class State { Loading, Loaded, Unloading };

    std::string name;
    State state = State::Loading;
    bool live = false; // objects activated (false while the builder runs)
    bool persistent = false;
    std::vector<std::unique_ptr<GameObject>> objects; // creation order
};

// A value handle to a scene; invalid once the scene is gone or when no scene was found.
class Scene {
public:
    Scene() = default;
    explicit Scene(std::weak_ptr<SceneData> data) : m_data(std::move(data)) {}

    bool IsValid() const { return !m_data.expired(); }
    bool IsLoaded() const;
    std::string GetName() const;
    std::vector<GameObject*> GetRootGameObjects() const;
    // The first object of that name, searching each root's tree depth-first, roots in order,
    // active or not; null when there is none.
    GameObject* FindGameObject(std::string_view name) const;

    // A new object in this scene (or under `parent`, which must be in this scene). User
    // interface objects take a `RectTransform` instead of a plain transform.
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    GameObject* CreateUiObject(std::string name, Transform* parent = nullptr);

    friend bool operator==(const Scene& a, const Scene& b) {
        return a.m_data.lock() == b.m_data.lock();
    }

private:
    friend class GameObject;
    friend class Runtime;
    friend class SceneManager;
    friend class SceneStack;
    GameObject* Create(std::string name, Transform* parent, bool rectTransform);
    std::weak_ptr<SceneData> m_data;
};

class SceneManager {
public:
    static void RegisterScene(std::string name, SceneBuilder builder);
    static bool IsRegistered(std::string_view name);

    static std::shared_ptr<AsyncOperation>
    LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads the first loaded scene of that name; an unknown or unloaded name logs one error
    // line and returns a null operation.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

    // The first scene of that name in the scene list (also one still loading), or an invalid one.
    static Scene GetSceneByName(std::string_view name);
    static Scene GetActiveScene();
    static void SetActiveScene(const Scene& scene);
    // Scenes in the list, loading ones included, the persistent scene not.
    static int SceneCount();
    static std::vector<Scene> GetScenes();
    // The scene that holds the objects kept across loads ("DontDestroyOnLoad"), always loaded.
    static Scene GetPersistentScene();

    // An empty scene, loaded at once (for objects made at run time and for tests).
    static Scene CreateScene(std::string name);

    static Event<Scene, LoadSceneMode>& SceneLoaded();
    static Event<Scene>& SceneUnloaded();
};

} // namespace engine
