// The handle of work that finishes on a later frame (a scene load or unload, a web request):
// a done flag, a completion event, and `co_await` support for routines.
//
// Main thread only. Completion is always delivered by the frame loop, never inside the call
// that started the work.
#pragma once

#include "engine/Event.hpp"
#include "engine/Routine.hpp"

#include <memory>

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    bool IsDone() const { return m_done; }
    // Listeners added after completion are not called; check `IsDone` first.
    Event<AsyncOperation&> Completed;

    // Marks the operation done and raises `Completed`; for the engine's own use.
    void Finish() {
        if (!m_done) {
            m_done = true;
            Completed.Invoke(*this);
        }
    }

private:
    bool m_done = false;
};

// A routine waiting on a null operation carries on at once.
inline auto operator co_await(std::shared_ptr<AsyncOperation> operation) {
    struct Awaiter {
        std::shared_ptr<AsyncOperation> operation;
        bool await_ready() const noexcept { return !operation; }
        void await_suspend(Routine::Handle handle) {
            RoutineWait wait;
            wait.kind = RoutineWait::Kind::Operation;
            wait.operation = std::move(operation);
            detail::Suspend(handle, std::move(wait));
        }
        void await_resume() const noexcept {}
    };
    return Awaiter{std::move(operation)};
}

} // namespace engine
