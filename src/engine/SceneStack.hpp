// The scene stack: the registered scene builders, the list of scenes (those still loading
// included), the persistent scene, the active scene, and the queue of loads and unloads that the
// frame loop carries out one per frame, first in first out.
//
// Main thread only. The runtime owns the one stack and calls `CarryOutNext` at its step of the
// frame; the scene facades (SceneManager, Scene, GameObject) reach it through the runtime. Names
// match case-insensitively. Not supported: loading a scene from anything but its builder.
#pragma once

#include "engine/AsyncOperation.hpp"
#include "engine/Event.hpp"
#include "engine/Scene.hpp"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Runtime;

class SceneStack {
public:
    explicit SceneStack(Runtime& runtime);
    SceneStack(const SceneStack&) = delete;
    SceneStack& operator=(const SceneStack&) = delete;

    void Register(std::string name, SceneBuilder builder);
    bool IsRegistered(std::string_view name) const;

    // The scene is listed at once and loaded by a later `CarryOutNext`. An unregistered name
    // logs one error line and gives a null operation.
    std::shared_ptr<AsyncOperation> QueueLoad(std::string_view name, LoadSceneMode mode);
    // Unloads the first loaded scene of that name; one error line and a null operation when none
    // is loaded.
    std::shared_ptr<AsyncOperation> QueueUnload(std::string_view name);
    // Carries out the oldest queued load or unload, if there is one.
    void CarryOutNext();
    // An empty scene, loaded at once.
    std::shared_ptr<SceneData> CreateLoaded(std::string name);
    // Unloads every scene, newest first and the persistent one last, as a quitting application.
    void UnloadAll();

    // No scene listed and none queued.
    bool IsEmpty() const { return m_scenes.empty() && m_operations.empty(); }
    const std::vector<std::shared_ptr<SceneData>>& Listed() const { return m_scenes; }
    const std::shared_ptr<SceneData>& Persistent() const { return m_persistent; }
    // The first listed scene of that name that is not being unloaded (and, with `loadedOnly`,
    // that is loaded), or null.
    std::shared_ptr<SceneData> Find(std::string_view name, bool loadedOnly) const;
    // The listed scene that holds `data`, or the persistent one, as a handle; invalid when none.
    Scene HandleOf(const SceneData* data) const;
    // The active scene if it is loaded, else the first loaded scene, else null.
    SceneData* ForNewObjects() const;

    Scene Active() const { return Scene(m_active); }
    // Only a loaded scene other than the persistent one can be active; anything else logs one
    // error line.
    void SetActive(const Scene& scene);

    Event<Scene, LoadSceneMode>& Loaded() { return m_loaded; }
    Event<Scene>& Unloaded() { return m_unloaded; }

private:
    struct Operation {
        bool load = true;
        std::shared_ptr<SceneData> scene;
        LoadSceneMode mode = LoadSceneMode::Single;
        std::shared_ptr<AsyncOperation> operation;
    };
    struct Registered {
        std::string name;
        SceneBuilder builder;
    };

    void CarryOut(Operation& operation);
    void Unload(const std::shared_ptr<SceneData>& scene);
    void Activate(SceneData& scene);

    Runtime& m_runtime;
    std::map<std::string, Registered, std::less<>> m_builders; // keys lower-cased
    std::vector<std::shared_ptr<SceneData>> m_scenes;
    std::shared_ptr<SceneData> m_persistent;
    std::weak_ptr<SceneData> m_active;
    std::deque<Operation> m_operations;
    Event<Scene, LoadSceneMode> m_loaded;
    Event<Scene> m_unloaded;
};

} // namespace engine
