// The timed routines of every component: started, stopped one by one or by owner, and resumed
// once a frame when their wait is over. It owns each routine's coroutine frame from its start.
//
// Main thread only. The runtime owns the one scheduler and calls `ResumeDue` at its step of the
// frame; components reach it through the runtime. Not supported: routines without an owning
// component, or resuming a routine from anywhere but the frame loop.
#pragma once

#include "engine/Routine.hpp"

#include <cstdint>
#include <vector>

namespace engine {

class Component;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler() { Clear(); }
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the body at once, up to its first wait; an empty handle when it finished there.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(std::uint64_t id);
    void StopAll(const Component* owner);

    // Resumes every routine whose wait was over by this frame, `frame` being its number and the
    // deltas its game and real time. Routines started meanwhile wait for the next frame.
    void ResumeDue(std::uint64_t frame, double deltaTime, double unscaledDeltaTime);

    // Destroys the frames of the routines still waiting, with whatever they hold.
    void Clear();

private:
    struct Entry {
        std::uint64_t id;
        const Component* owner;
        Routine::Handle handle;
        bool stopped = false;
    };

    void Resume(Routine::Handle handle, std::uint64_t id);

    std::vector<Entry> m_routines;
    std::uint64_t m_lastId = 0;
    std::vector<std::uint64_t> m_running; // innermost last: a routine may start another
};

} // namespace engine
