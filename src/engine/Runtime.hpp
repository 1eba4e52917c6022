// The runtime: owns the clock, the scene stack, the routine scheduler and the frame loop, and is
// the one place where the lifecycle hooks and the order of work within a frame are decided.
//
// One frame, in this order:
//   1. advance time, and make the input queued since the last frame this frame's;
//   2. carry out the scene load or unload that is due (one per frame, first in first out);
//   3. route the frame's pointer events to the interface (`EventSystem`), then deliver platform
//      completions (frame hooks, then work posted to the main thread) in arrival order;
//   4. `Start` for components not yet started;
//   5. `Update`;
//   6. resume timed routines whose wait is over;
//   7. advance tweens;
//   8. carry out deferred destroys;
//   9. bring the interface layout up to date, for the frame's picture and the next frame's pointer.
// `Run` stops after a frame in which the application asked to quit, when no scene is left, or
// when its time limit is reached.
//
// Main thread only, except `PostToMainThread`, which any thread may call. One runtime exists at
// a time; the engine's static facades (SceneManager, Time, Application, ...) act on it.
#pragma once

#include "engine/Clock.hpp"
#include "engine/EventSystem.hpp"
#include "engine/InterfaceLayout.hpp"
#include "engine/Object.hpp"
#include "engine/RoutineScheduler.hpp"
#include "engine/SceneStack.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Object;
class Tween;

class Runtime {
public:
    explicit Runtime(std::unique_ptr<Clock> clock);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime that exists now; logs an error and aborts when there is none, since every
    // facade call without one is a programming error.
    static Runtime& Current();
    static bool Exists();

    void RunFrame();

    enum class StopReason { NoScenes, Quit, TimedOut };
    // Runs frames until the application quits, no scene is left (and none is queued), or
    // `maxSeconds` of real (clock) time have passed.
    StopReason Run(std::optional<double> maxSeconds = std::nullopt);

    // Work from other threads, run in step 3 of the next frame in the order it was posted.
    void PostToMainThread(std::function<void()> work);
    // Called every frame in step 3, before posted work (for example to poll transfers).
    void AddFrameHook(std::function<void()> hook);

    double DeltaTime() const { return m_deltaTime; }
    double UnscaledDeltaTime() const { return m_unscaledDeltaTime; }
    double TimeSinceStart() const { return m_time; }
    double RealtimeSinceStartup() const { return m_realTime; }
    std::uint64_t FrameCount() const { return m_frameCount; }
    double TimeScale() const { return m_timeScale; }
    void SetTimeScale(double scale) { m_timeScale = scale > 0 ? scale : 0; }

    const Clock& GetClock() const { return *m_clock; }
    EventSystem& GetEventSystem() { return m_eventSystem; }
    InterfaceLayout& GetInterfaceLayout() { return m_layout; }

    // An engine facility that lives as long as the runtime (the web transport, for example):
    // made on first use with the runtime as its argument, destroyed after every scene.
    template <class T>
    T& GetService() {
        for (auto& [type, service] : m_services) {
            if (type == typeid(T)) {
                return *static_cast<T*>(service.get());
            }
        }
        auto service = std::make_shared<T>(*this);
        T& ref = *service;
        m_services.emplace_back(typeid(T), std::move(service));
        return ref;
    }

    void Quit() { m_quitRequested = true; }
    bool IsQuitRequested() const { return m_quitRequested; }

private:
    friend class Application;
    friend class Component;
    friend class EventSystem;
    friend class GameObject;
    friend class InterfaceLayout;
    friend class Object;
    friend class Redraw;
    friend class Scene;
    friend class SceneInspector;
    friend class SceneManager;
    friend class SceneStack;
    friend class Tween;
    friend Component* FindFirstComponent(const std::function<bool(Component*)>& visit);

    // Lifecycle (GameObject and Component call these).
    void RegisterComponent(Component* component);
    void Activate(GameObject* object);            // Awake/OnEnable down the tree that is now active
    void Deactivate(GameObject* object);          // OnDisable down the tree, routines stopped
    void ActivateComponent(Component* component); // Awake/OnEnable of one component
    void EnableComponent(Component* component);
    void DisableComponent(Component* component);
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void QueueDestroy(Object* object);
    void UpdateActiveInHierarchy(GameObject* object, bool parentActive);

    // Frame steps.
    void DeliverCompletions();
    void RunPendingStarts();
    void RunUpdates();
    void AdvanceTweens();
    void RunDeferredDestroys();

    std::unique_ptr<Clock> m_clock;
    double m_deltaTime = 0;
    double m_unscaledDeltaTime = 0;
    double m_time = 0;
    double m_realTime = 0;
    double m_timeScale = 1;
    std::uint64_t m_frameCount = 0;
    bool m_quitRequested = false;

    SceneStack m_sceneStack{*this};
    // Changes whenever objects or components are made, destroyed or moved between scenes, or a
    // scene is loaded, queued to unload or unloaded, so that what reads the hierarchy may keep
    // what it found.
    std::uint64_t m_structureVersion = 0;
    InterfaceLayout m_layout{*this};
    EventSystem m_eventSystem{*this};

    std::vector<Component*> m_components; // creation order; null where one was destroyed
    std::size_t m_destroyedComponents = 0;
    std::vector<Ref<Component>> m_pendingStarts;
    std::vector<Ref<Object>> m_destroyQueue;

    RoutineScheduler m_routines;

    std::vector<std::unique_ptr<Tween>> m_tweens;
    std::uint64_t m_tweenFrames = 0; // frames in which any tween advanced

    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> m_services;
    std::vector<std::function<void()>> m_frameHooks;
    std::mutex m_postedMutex;
    std::vector<std::function<void()>> m_posted;
};

} // namespace engine
