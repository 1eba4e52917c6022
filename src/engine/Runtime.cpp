#include "engine/Runtime.hpp"

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Tween.hpp"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace engine {
namespace {

Runtime* g_current = nullptr;

// Scaled waits accumulate frame deltas; this absorbs the rounding of many small steps.
constexpr double WAIT_EPSILON = 1e-9;

} // namespace

Runtime::Runtime(std::unique_ptr<Clock> clock) : m_clock(std::move(clock)) {
    if (g_current) {
        Log::Error("Runtime: a runtime already exists; only one may run at a time");
        std::abort();
    }
    g_current = this;
    m_persistent = std::make_shared<SceneData>();
    m_persistent->name = "DontDestroyOnLoad";
    m_persistent->state = SceneData::State::Loaded;
    m_persistent->live = true;
    m_persistent->persistent = true;
}

Runtime::~Runtime() {
    // Tear down like an application that quits: every object gets OnDisable and OnDestroy.
    for (auto it = m_scenes.rbegin(); it != m_scenes.rend(); ++it) {
        UnloadScene(*it);
    }
    m_scenes.clear();
    UnloadScene(m_persistent);
    for (auto& entry : m_routines) {
        if (entry.handle) {
            entry.handle.destroy();
        }
    }
    m_tweens.clear();
    while (!m_services.empty()) {
        m_services.pop_back();
    }
    g_current = nullptr;
}

Runtime& Runtime::Current() {
    if (!g_current) {
        Log::Error("Runtime: engine used without a runtime");
        std::abort();
    }
    return *g_current;
}

bool Runtime::Exists() {
    return g_current != nullptr;
}

void Runtime::RunFrame() {
    const double elapsed = m_clock->Advance();
    ++m_frameCount;
    m_unscaledDeltaTime = elapsed;
    m_deltaTime = elapsed * m_timeScale;
    m_time += m_deltaTime;
    m_realTime += elapsed;

    if (!m_sceneOperations.empty()) {
        SceneOperation operation = std::move(m_sceneOperations.front());
        m_sceneOperations.pop_front();
        CarryOut(operation);
    }
    DeliverCompletions();
    RunPendingStarts();
    RunUpdates();
    ResumeRoutines();
    AdvanceTweens();
    RunDeferredDestroys();
}

Runtime::StopReason Runtime::Run(std::optional<double> maxSeconds) {
    StopReason reason = StopReason::TimedOut;
    while (true) {
        RunFrame();
        if (m_quitRequested) {
            reason = StopReason::Quit;
            break;
        }
        if (m_scenes.empty() && m_sceneOperations.empty()) {
            reason = StopReason::NoScenes;
            break;
        }
        if (maxSeconds && m_realTime >= *maxSeconds) {
            reason = StopReason::TimedOut;
            break;
        }
    }
    // A normal end of the program keeps what was stored, as a quitting application does.
    PlayerPrefs::Save();
    return reason;
}

void Runtime::PostToMainThread(std::function<void()> work) {
    std::lock_guard lock(m_postedMutex);
    m_posted.push_back(std::move(work));
}

void Runtime::AddFrameHook(std::function<void()> hook) {
    m_frameHooks.push_back(std::move(hook));
}

void Runtime::DeliverCompletions() {
    for (std::size_t i = 0; i < m_frameHooks.size(); ++i) {
        auto hook = m_frameHooks[i];
        hook();
    }
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(m_postedMutex);
        posted.swap(m_posted);
    }
    for (auto& work : posted) {
        if (work) {
            work();
        }
    }
}

// ---- Lifecycle ------------------------------------------------------------------------------

void Runtime::RegisterComponent(Component* component) {
    component->m_slot = m_components.size();
    m_components.push_back(component);
}

void Runtime::Activate(GameObject* object) {
    if (!object->m_activeInHierarchy) {
        return;
    }
    // By index: a hook may add components to this very object.
    for (std::size_t i = 0; i < object->m_components.size(); ++i) {
        ActivateComponent(object->m_components[i].get());
    }
    for (Transform* child : std::vector(object->m_transform->m_children)) {
        Activate(child->GetGameObject());
    }
}

void Runtime::Deactivate(GameObject* object) {
    for (std::size_t i = 0; i < object->m_components.size(); ++i) {
        Component* component = object->m_components[i].get();
        StopRoutines(component);
        if (component->m_live) {
            DisableComponent(component);
        }
    }
    for (Transform* child : std::vector(object->m_transform->m_children)) {
        if (child->GetGameObject()->m_activeSelf) {
            Deactivate(child->GetGameObject());
        }
    }
}

void Runtime::ActivateComponent(Component* component) {
    if (!component->m_awoken) {
        component->m_awoken = true;
        component->Awake();
    }
    if (component->m_gameObject->m_activeInHierarchy && component->m_enabled &&
        !component->m_live) {
        EnableComponent(component);
    }
}

void Runtime::EnableComponent(Component* component) {
    component->m_live = true;
    if (!component->m_started && !component->m_startPending) {
        component->m_startPending = true;
        m_pendingStarts.emplace_back(component);
    }
    component->OnEnable();
}

void Runtime::DisableComponent(Component* component) {
    component->m_live = false;
    component->OnDisable();
}

void Runtime::UpdateActiveInHierarchy(GameObject* object, bool parentActive) {
    object->m_activeInHierarchy = parentActive && object->m_activeSelf && object->m_scene->live;
    for (Transform* child : object->m_transform->m_children) {
        UpdateActiveInHierarchy(child->GetGameObject(), object->m_activeInHierarchy);
    }
}

void Runtime::QueueDestroy(Object* object) {
    m_destroyQueue.emplace_back(object);
}

void Runtime::DestroyNow(GameObject* object) {
    // OnDisable down the whole tree first, then OnDestroy, parents before children.
    std::vector<GameObject*> tree{object};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (Transform* child : tree[i]->m_transform->m_children) {
            tree.push_back(child->GetGameObject());
        }
    }
    for (GameObject* node : tree) {
        for (auto& component : node->m_components) {
            StopRoutines(component.get());
            if (component->m_live) {
                DisableComponent(component.get());
            }
        }
    }
    for (GameObject* node : tree) {
        for (auto& component : node->m_components) {
            if (component->m_awoken) {
                component->m_awoken = false;
                component->OnDestroy();
            }
        }
    }
    // Routines started by OnDisable/OnDestroy must not outlive their owners either.
    for (GameObject* node : tree) {
        for (auto& component : node->m_components) {
            StopRoutines(component.get());
            m_components[component->m_slot] = nullptr;
            ++m_destroyedComponents;
            component->Expire();
        }
        node->Expire();
    }
    if (Transform* parent = object->m_transform->m_parent) {
        std::erase(parent->m_children, object->m_transform);
    }
    auto& objects = object->m_scene->objects;
    std::erase_if(objects, [&](const std::unique_ptr<GameObject>& owned) {
        return std::find(tree.begin(), tree.end(), owned.get()) != tree.end();
    });
}

void Runtime::DestroyComponentNow(Component* component) {
    GameObject* object = component->m_gameObject;
    StopRoutines(component);
    if (component->m_live) {
        DisableComponent(component);
    }
    if (component->m_awoken) {
        component->m_awoken = false;
        component->OnDestroy();
    }
    StopRoutines(component);
    m_components[component->m_slot] = nullptr;
    ++m_destroyedComponents;
    component->Expire();
    std::erase_if(object->m_components, [&](const std::unique_ptr<Component>& owned) {
        return owned.get() == component;
    });
}

void Runtime::RunPendingStarts() {
    // By index: a Start may enable or create components that also need their Start.
    for (std::size_t i = 0; i < m_pendingStarts.size(); ++i) {
        Component* component = m_pendingStarts[i].Get();
        if (!component) {
            continue;
        }
        if (component->m_live && !component->m_started) {
            component->m_started = true;
            component->m_startPending = false;
            component->Start();
        } else if (!component->m_live) {
            // Disabled before its first frame: Start waits until it is enabled again.
            component->m_startPending = false;
        }
    }
    m_pendingStarts.clear();
}

void Runtime::RunUpdates() {
    const std::size_t count = m_components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = m_components[i];
        if (component && component->m_live && component->m_started) {
            component->Update();
        }
    }
}

void Runtime::RunDeferredDestroys() {
    // Destroy hooks may queue more destroys; those run in this frame too.
    while (!m_destroyQueue.empty()) {
        auto queue = std::move(m_destroyQueue);
        m_destroyQueue.clear();
        for (auto& ref : queue) {
            Object* object = ref.Get();
            if (!object) {
                continue;
            }
            if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
                DestroyNow(gameObject);
            } else if (auto* component = dynamic_cast<Component*>(object)) {
                DestroyComponentNow(component);
            }
        }
    }
    if (m_destroyedComponents > 0) {
        std::erase(m_components, nullptr);
        for (std::size_t i = 0; i < m_components.size(); ++i) {
            m_components[i]->m_slot = i;
        }
        m_destroyedComponents = 0;
    }
}

// ---- Routines -------------------------------------------------------------------------------

RoutineHandle Runtime::StartRoutine(Component* owner, Routine routine) {
    const std::uint64_t id = ++m_lastRoutineId;
    m_routines.push_back({id, owner, routine.Release()});
    // The body runs at once, up to its first wait.
    Resume(m_routines.back().handle, id);
    for (auto it = m_routines.begin(); it != m_routines.end(); ++it) {
        if (it->id == id) {
            if (it->handle.done() || it->stopped) {
                it->handle.destroy();
                m_routines.erase(it);
                return {};
            }
            break;
        }
    }
    return {id};
}

void Runtime::StopRoutine(std::uint64_t id) {
    for (auto& entry : m_routines) {
        if (entry.id == id && !entry.stopped) {
            entry.stopped = true;
            // A running routine (one that stops itself, or one that started the routine that
            // stops it) is destroyed once it has returned to the loop.
            if (std::find(m_runningRoutines.begin(), m_runningRoutines.end(), entry.id) ==
                m_runningRoutines.end()) {
                entry.handle.destroy();
                entry.handle = {};
            }
        }
    }
}

void Runtime::StopRoutines(const Component* owner) {
    for (auto& entry : m_routines) {
        if (entry.owner == owner && !entry.stopped) {
            StopRoutine(entry.id);
        }
    }
    // Entries are removed by ResumeRoutines, which may be iterating them right now.
}

void Runtime::Resume(Routine::Handle handle, std::uint64_t id) {
    m_runningRoutines.push_back(id);
    handle.resume();
    m_runningRoutines.pop_back();
}

bool Runtime::IsWaitOver(RoutineWait& wait) const {
    if (m_frameCount <= wait.frame) {
        return false;
    }
    switch (wait.kind) {
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::NextFrame:
        return true;
    case RoutineWait::Kind::GameSeconds:
        wait.remaining -= m_deltaTime;
        return wait.remaining <= WAIT_EPSILON;
    case RoutineWait::Kind::RealSeconds:
        wait.remaining -= m_unscaledDeltaTime;
        return wait.remaining <= WAIT_EPSILON;
    case RoutineWait::Kind::Until:
        return !wait.predicate || wait.predicate();
    case RoutineWait::Kind::Operation:
        return !wait.operation || wait.operation->IsDone();
    }
    return true;
}

void Runtime::ResumeRoutines() {
    // Routines started while resuming others wait for the next frame.
    const std::size_t count = m_routines.size();
    for (std::size_t i = 0; i < count && i < m_routines.size(); ++i) {
        if (m_routines[i].stopped || !IsWaitOver(m_routines[i].handle.promise().wait)) {
            continue;
        }
        const std::uint64_t id = m_routines[i].id;
        auto handle = m_routines[i].handle;
        Resume(handle, id);
        // Resuming may have started routines (the vector may have moved): find it again.
        for (auto& entry : m_routines) {
            if (entry.id == id) {
                if (handle.done() || entry.stopped) {
                    entry.stopped = true;
                    handle.destroy();
                    entry.handle = {};
                }
                break;
            }
        }
    }
    std::erase_if(m_routines, [](const RoutineEntry& entry) { return !entry.handle; });
}

void detail::Suspend(Routine::Handle handle, RoutineWait wait) {
    wait.frame = Runtime::Current().m_frameCount;
    handle.promise().wait = std::move(wait);
}

void Routine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& error) {
        Log::Error(std::string("Routine ended by a failure: ") + error.what());
    } catch (...) {
        Log::Error("Routine ended by an unknown failure");
    }
}

// ---- Tweens ---------------------------------------------------------------------------------

void Runtime::AdvanceTweens() {
    // Tweens created by a completion action start on the next frame.
    const std::size_t count = m_tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_tweens[i]->Advance(m_deltaTime, m_unscaledDeltaTime)) {
            m_tweens[i]->Expire();
        }
    }
    std::erase_if(m_tweens, [](const std::unique_ptr<Tween>& tween) { return tween->IsExpired(); });
}

} // namespace engine
