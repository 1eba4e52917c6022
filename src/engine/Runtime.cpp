/*
 * Drives the engine frame by frame and carries out the lifecycle of objects and components.
 * RunFrame sets the times first, then runs each step in a fixed order, and Run repeats it until a
 * stop condition holds. Components sit in one flat list at the index stored in their slot;
 * enabling one queues its Start, and only started, live ones get Update. Destroys are queued and
 * carried out near the end of the frame, where emptied slots are also compacted. Hooks may change
 * these lists while they run, so flags are set before a hook is called and loops go by index or
 * over copies.
 */
#include "engine/Runtime.hpp"

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Tween.hpp"

#include <algorithm>
#include <cstdlib>

namespace engine {
namespace {

Runtime* g_current = nullptr;

} // namespace

Runtime::Runtime(std::unique_ptr<Clock> clock) : m_clock(std::move(clock)) {
    if (g_current) {
        Log::Error("Runtime: a runtime already exists; only one may run at a time");
        std::abort();
    }
    g_current = this;
}

Runtime::~Runtime() {
    // Tear down like an application that quits: every object gets OnDisable and OnDestroy.
    m_sceneStack.UnloadAll();
    // Cleared after the unload, whose hooks may still start routines or tweens, and before the
    // services, which routine frames and tweens may refer to.
    m_routines.Clear();
    m_tweens.clear();
    // Newest first: a service that used another while it was made was added after it, and may
    // still use it while it is destroyed.
    while (!m_services.empty()) {
        m_services.pop_back();
    }
    // Reset last, since hooks and destructors run by the steps above may still call Current, which
    // aborts without a runtime.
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
    // The scale is read once here, so a change made during the frame counts from the next one.
    // With 0.02 s elapsed and a scale of 0.5, game time advances by 0.01 and real time by 0.02.
    m_deltaTime = elapsed * m_timeScale;
    m_time += m_deltaTime;
    m_realTime += elapsed;
    Input::BeginFrame();

    m_sceneStack.CarryOutNext();
    DeliverCompletions();
    RunPendingStarts();
    RunUpdates();
    // Waits begun earlier in this frame carry its number and are not due yet: one begun in Update
    // of frame 7 ends in frame 8 at the earliest.
    m_routines.ResumeDue(m_frameCount, m_deltaTime, m_unscaledDeltaTime);
    AdvanceTweens();
    RunDeferredDestroys();
    m_layout.Update();
}

Runtime::StopReason Runtime::Run(std::optional<double> maxSeconds) {
    StopReason reason = StopReason::TimedOut;
    while (true) {
        RunFrame();
        // Tested after the frame, so at least one frame runs, and in this order, so a quit that
        // also leaves no scene reports Quit.
        if (m_quitRequested) {
            reason = StopReason::Quit;
            break;
        }
        if (m_sceneStack.IsEmpty()) {
            reason = StopReason::NoScenes;
            break;
        }
        // The limit is compared with real time since the runtime's first frame, not since this
        // call.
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
    m_eventSystem.Process(Input::FrameEvents());
    // The size is read again on each pass, so a hook added by another hook already runs in this
    // frame.
    for (std::size_t i = 0; i < m_frameHooks.size(); ++i) {
        // A copy: a hook that adds another may make the vector reallocate, which would destroy
        // the function while it runs.
        auto hook = m_frameHooks[i];
        hook();
    }
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(m_postedMutex);
        // Taken out under the lock but run without it: work that posts more would otherwise block
        // on the mutex its own thread holds. What it posts runs in the next frame.
        posted.swap(m_posted);
    }
    for (auto& work : posted) {
        // Calling an empty function would throw, so it is skipped.
        if (work) {
            work();
        }
    }
}

// ---- Lifecycle ------------------------------------------------------------------------------

void Runtime::RegisterComponent(Component* component) {
    ++m_structureVersion;
    // The slot lets a destroy null this entry without a search; it must equal the index whenever
    // the list is compacted.
    component->m_slot = m_components.size();
    m_components.push_back(component);
}

void Runtime::Activate(GameObject* object) {
    // Reads a flag that UpdateActiveInHierarchy computes, so that must run first. An inactive
    // child ends the descent for its whole branch.
    if (!object->m_activeInHierarchy) {
        return;
    }
    // By index: a hook may add components to this very object.
    for (std::size_t i = 0; i < object->m_components.size(); ++i) {
        ActivateComponent(object->m_components[i].get());
    }
    // Copied because the hooks called below may add or move children while this loop runs.
    for (Transform* child : std::vector(object->m_transform->m_children)) {
        Activate(child->GetGameObject());
    }
}

void Runtime::Deactivate(GameObject* object) {
    for (std::size_t i = 0; i < object->m_components.size(); ++i) {
        Component* component = object->m_components[i].get();
        // Routines stop even for a component that is not live, since DisableComponent alone leaves
        // them running.
        m_routines.StopAll(component);
        if (component->m_live) {
            DisableComponent(component);
        }
    }
    for (Transform* child : std::vector(object->m_transform->m_children)) {
        // A child switched off by itself was already inactive, and so was everything below it.
        if (child->GetGameObject()->m_activeSelf) {
            Deactivate(child->GetGameObject());
        }
    }
}

void Runtime::ActivateComponent(Component* component) {
    // Awake runs once, even for a component that is not enabled. The conditions below are read
    // after it, because Awake may change them.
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
    // The pending flag keeps one queue entry: enabling, disabling and enabling again before the
    // next Start step still gives one Start.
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
    // Sets flags only and calls no hook. A child with its own flag on still becomes inactive under
    // an inactive parent or in a scene that is not live.
    object->m_activeInHierarchy = parentActive && object->m_activeSelf && object->m_scene->live;
    for (Transform* child : object->m_transform->m_children) {
        UpdateActiveInHierarchy(child->GetGameObject(), object->m_activeInHierarchy);
    }
}

void Runtime::QueueDestroy(Object* object) {
    m_destroyQueue.emplace_back(object);
}

void Runtime::DestroyNow(GameObject* object) {
    ++m_structureVersion;
    // OnDisable down the whole tree first, then OnDestroy, parents before children.
    std::vector<GameObject*> tree{object};
    // The list grows while it is walked, which puts each parent before its children. It is
    // complete before the first hook runs.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (Transform* child : tree[i]->m_transform->m_children) {
            tree.push_back(child->GetGameObject());
        }
    }
    for (GameObject* node : tree) {
        for (auto& component : node->m_components) {
            m_routines.StopAll(component.get());
            if (component->m_live) {
                DisableComponent(component.get());
            }
        }
    }
    for (GameObject* node : tree) {
        for (auto& component : node->m_components) {
            // A component that never had Awake gets no OnDestroy. Clearing the flag first keeps a
            // nested destroy from calling it twice.
            if (component->m_awoken) {
                component->m_awoken = false;
                component->OnDestroy();
            }
        }
    }
    // Routines started by OnDisable/OnDestroy must not outlive their owners either.
    for (GameObject* node : tree) {
        for (auto& component : node->m_components) {
            m_routines.StopAll(component.get());
            // Nulled rather than erased, so that other components' slots stay right until
            // RunDeferredDestroys compacts the list.
            m_components[component->m_slot] = nullptr;
            ++m_destroyedComponents;
            component->Expire();
        }
        node->Expire();
    }
    // The parent outlives this tree and must drop its pointer before the objects are freed.
    if (Transform* parent = object->m_transform->m_parent) {
        std::erase(parent->m_children, object->m_transform);
    }
    // The scene owns its objects in one flat list, so descendants have to be erased along with the
    // root.
    auto& objects = object->m_scene->objects;
    std::erase_if(objects, [&](const std::unique_ptr<GameObject>& owned) {
        return std::find(tree.begin(), tree.end(), owned.get()) != tree.end();
    });
}

void Runtime::DestroyComponentNow(Component* component) {
    ++m_structureVersion;
    GameObject* object = component->m_gameObject;
    m_routines.StopAll(component);
    if (component->m_live) {
        DisableComponent(component);
    }
    if (component->m_awoken) {
        component->m_awoken = false;
        component->OnDestroy();
    }
    // Catches routines that OnDisable or OnDestroy started after the first stop.
    m_routines.StopAll(component);
    m_components[component->m_slot] = nullptr;
    ++m_destroyedComponents;
    component->Expire();
    // Frees the component, so nothing may use the pointer after this.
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
            // Set before the call, so a Start that disables and enables its own component does not
            // queue a second one.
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
    // Fixed before the loop: components made during an Update wait for a later frame, after their
    // Start.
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
        // Moved aside because hooks append to the member while this batch is walked; the outer
        // loop then takes what they added.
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
        // Keeps creation order, which is the order of updates, and the loop then renumbers the
        // slots to match.
        std::erase(m_components, nullptr);
        for (std::size_t i = 0; i < m_components.size(); ++i) {
            m_components[i]->m_slot = i;
        }
        m_destroyedComponents = 0;
    }
}

// ---- Tweens ---------------------------------------------------------------------------------

void Runtime::AdvanceTweens() {
    // Tweens created by a completion action start on the next frame.
    const std::size_t count = m_tweens.size();
    if (count > 0) {
        ++m_tweenFrames;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // False means the tween has ended. It is only marked here and removed after the loop, so
        // the indices stay valid.
        if (!m_tweens[i]->Advance(m_deltaTime, m_unscaledDeltaTime)) {
            m_tweens[i]->Expire();
        }
    }
    std::erase_if(m_tweens, [](const std::unique_ptr<Tween>& tween) { return tween->IsExpired(); });
}

} // namespace engine
