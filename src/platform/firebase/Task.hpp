// The handle of a Firebase operation that completes later, with a result or with an error, and
// the continuations that run on the main thread once it has.
//
// Main thread only. A continuation attached before completion runs as the task completes (the
// stand-in's tasks complete in step 3 of a later frame); one attached to a completed task runs on
// the next frame, never inside the call. Reading the result of a failed task raises its error. A
// throw out of a continuation stops there: it is logged as one error line, as an unobserved
// error, and never reaches the frame loop. Cancellation and waiting are not supported.
#pragma once

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace Firebase {

template <class T>
class TaskCompletionSource;

namespace detail {

template <class Continuation, class TaskType>
void RunContinuation(const Continuation& continuation, const TaskType& task) noexcept {
    const auto unobserved = [](const char* what) {
        engine::Log::Error(std::string("Firebase: unobserved exception in a task continuation: ") +
                           what);
    };
    try {
        continuation(task);
    } catch (const std::exception& error) {
        unobserved(error.what());
    } catch (...) {
        unobserved("unknown error");
    }
}

} // namespace detail

template <class T>
class Task {
public:
    using Continuation = std::function<void(const Task&)>;
    using ResultType = std::add_lvalue_reference_t<const T>;

    bool IsCompleted() const { return m_state->completed; }
    bool IsFaulted() const { return m_state->completed && m_state->error != nullptr; }
    // The error of a failed task; null otherwise.
    std::exception_ptr Exception() const { return m_state->error; }

    // Raises the task's error when it failed, and std::logic_error before it has completed.
    ResultType Result() const {
        if (!m_state->completed) {
            throw std::logic_error("the Firebase task has not completed yet");
        }
        if (m_state->error) {
            std::rethrow_exception(m_state->error);
        }
        if constexpr (!std::is_void_v<T>) {
            return *m_state->value;
        }
    }

    void ContinueWithOnMainThread(Continuation continuation) const {
        if (!continuation) {
            return;
        }
        if (!m_state->completed) {
            m_state->continuations.push_back(std::move(continuation));
            return;
        }
        engine::Runtime::Current().PostToMainThread(
            [task = *this, continuation = std::move(continuation)] {
                detail::RunContinuation(continuation, task);
            });
    }

private:
    friend class TaskCompletionSource<T>;

    struct State {
        bool completed = false;
        std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
        std::exception_ptr error;
        std::vector<Continuation> continuations;
    };

    explicit Task(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
};

} // namespace Firebase
