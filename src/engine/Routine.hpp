// Timed routines as C++20 coroutines, owned by a component and resumed by the frame loop.
//
//     engine::Routine Blink() {
//         co_await engine::WaitForSeconds(0.5);   // game time: frozen at a time scale of 0
//         co_await engine::WaitForSecondsRealtime(1);
//         co_await engine::NextFrame();
//         co_await engine::WaitUntil([&] { return ready; });
//         co_await SceneManager::LoadSceneAsync("Next");   // any asynchronous operation
//     }
//     StartCoroutine(Blink());
//
// Main thread only. Waits count from the end of the frame that started them and resume on the
// first frame after the wait is over, after every `Update`. A routine may only await the waits
// above (awaiting another routine is not supported). A failure thrown inside a routine ends
// that routine with one error line; it never reaches the frame loop.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class AsyncOperation;

struct RoutineWait {
    enum class Kind { None, NextFrame, GameSeconds, RealSeconds, Until, Operation };
    Kind kind = Kind::None;
    std::uint64_t frame = 0; // frame in which the routine suspended
    double remaining = 0;
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> operation;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (m_handle) {
            m_handle.destroy();
        }
    }

    // Hands the coroutine over to its new owner (the runtime).
    Handle Release() { return std::exchange(m_handle, {}); }

private:
    explicit Routine(Handle handle) : m_handle(handle) {}
    Handle m_handle;
};

// Identifies a started routine for `Component::StopCoroutine`; empty when none was started.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

namespace detail {
void Suspend(Routine::Handle handle, RoutineWait wait);
}

template <RoutineWait::Kind K>
struct RoutineAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) {
        wait.kind = K;
        detail::Suspend(handle, std::move(wait));
    }
    void await_resume() const noexcept {}
};

inline auto WaitForSeconds(double seconds) {
    RoutineWait wait;
    wait.remaining = seconds;
    return RoutineAwaiter<RoutineWait::Kind::GameSeconds>{std::move(wait)};
}
inline auto WaitForSecondsRealtime(double seconds) {
    RoutineWait wait;
    wait.remaining = seconds;
    return RoutineAwaiter<RoutineWait::Kind::RealSeconds>{std::move(wait)};
}
inline auto NextFrame() {
    return RoutineAwaiter<RoutineWait::Kind::NextFrame>{};
}
// The predicate is tested once a frame; one that is already true still costs a frame.
inline auto WaitUntil(std::function<bool()> predicate) {
    RoutineWait wait;
    wait.predicate = std::move(predicate);
    return RoutineAwaiter<RoutineWait::Kind::Until>{std::move(wait)};
}

} // namespace engine
