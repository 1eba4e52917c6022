// The side of a Firebase task that completes it: the stand-in's services make one, hand out its
// task and complete it later.
//
// Main thread only: completing runs the task's continuations right there, so complete from
// work posted to the main thread, never from a worker thread. A task completes once; later
// attempts are refused.
#pragma once

#include "platform/firebase/Task.hpp"

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace Firebase {

template <class T>
class TaskCompletionSource {
public:
    TaskCompletionSource() : m_state(std::make_shared<typename Task<T>::State>()) {}

    Task<T> GetTask() const { return Task<T>(m_state); }

    // Each returns false, changing nothing, when the task has completed already.
    template <class U = T>
    requires(!std::is_void_v<U>) bool TrySetResult(std::type_identity_t<U> value) {
        return Complete([&] { m_state->value.emplace(std::move(value)); });
    }
    bool TrySetResult() requires std::is_void_v<T> {
        return Complete([&] { m_state->value.emplace(); });
    }
    bool TrySetException(std::exception_ptr error) {
        if (!error) {
            return false;
        }
        return Complete([&] { m_state->error = std::move(error); });
    }

private:
    template <class Fill>
    bool Complete(Fill fill) {
        if (m_state->completed) {
            return false;
        }
        fill();
        m_state->completed = true;
        // Taken out first: a continuation may attach another to the same task.
        auto continuations = std::exchange(m_state->continuations, {});
        const Task<T> task(m_state);
        for (const auto& continuation : continuations) {
            detail::RunContinuation(continuation, task);
        }
        return true;
    }

    std::shared_ptr<typename Task<T>::State> m_state;
};

} // namespace Firebase
