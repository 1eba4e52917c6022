#include "engine/RoutineScheduler.hpp"

#include "engine/AsyncOperation.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

namespace engine {
namespace {

// Scaled waits accumulate frame deltas; this absorbs the rounding of many small steps.
constexpr double WAIT_EPSILON = 1e-9;

bool IsWaitOver(RoutineWait& wait, std::uint64_t frame, double deltaTime,
                double unscaledDeltaTime) {
    if (frame <= wait.frame) {
        return false;
    }
    switch (wait.kind) {
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::NextFrame:
        return true;
    case RoutineWait::Kind::GameSeconds:
        wait.remaining -= deltaTime;
        return wait.remaining <= WAIT_EPSILON;
    case RoutineWait::Kind::RealSeconds:
        wait.remaining -= unscaledDeltaTime;
        return wait.remaining <= WAIT_EPSILON;
    case RoutineWait::Kind::Until:
        return !wait.predicate || wait.predicate();
    case RoutineWait::Kind::Operation:
        return !wait.operation || wait.operation->IsDone();
    }
    return true;
}

} // namespace

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    const std::uint64_t id = ++m_lastId;
    m_routines.push_back({id, owner, routine.Release()});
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

void RoutineScheduler::Stop(std::uint64_t id) {
    for (auto& entry : m_routines) {
        if (entry.id == id && !entry.stopped) {
            entry.stopped = true;
            // A running routine (one that stops itself, or one that started the routine that
            // stops it) is destroyed once it has returned to the loop.
            if (std::find(m_running.begin(), m_running.end(), entry.id) == m_running.end()) {
                entry.handle.destroy();
                entry.handle = {};
            }
        }
    }
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& entry : m_routines) {
        if (entry.owner == owner && !entry.stopped) {
            Stop(entry.id);
        }
    }
    // Entries are removed by ResumeDue, which may be iterating them right now.
}

void RoutineScheduler::Resume(Routine::Handle handle, std::uint64_t id) {
    m_running.push_back(id);
    handle.resume();
    m_running.pop_back();
}

void RoutineScheduler::ResumeDue(std::uint64_t frame, double deltaTime, double unscaledDeltaTime) {
    const std::size_t count = m_routines.size();
    for (std::size_t i = 0; i < count && i < m_routines.size(); ++i) {
        if (m_routines[i].stopped ||
            !IsWaitOver(m_routines[i].handle.promise().wait, frame, deltaTime, unscaledDeltaTime)) {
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
    std::erase_if(m_routines, [](const Entry& entry) { return !entry.handle; });
}

void RoutineScheduler::Clear() {
    for (auto& entry : m_routines) {
        // Emptied first: what the frame holds may stop routines while it is destroyed.
        if (auto handle = std::exchange(entry.handle, {})) {
            handle.destroy();
        }
    }
    m_routines.clear();
}

void detail::Suspend(Routine::Handle handle, RoutineWait wait) {
    wait.frame = Runtime::Current().FrameCount();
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

} // namespace engine
