/*
 * Collects input in queues and hands it over one frame at a time. The Queue functions add to the
 * queued half of one static State; BeginFrame moves that half into the frame's half and works out
 * the button flags from the events. The getters for keys, pointer and scroll read only the frame's
 * half, so their answers hold still until the next BeginFrame. Acceleration bypasses the queues.
 */
#include "engine/Input.hpp"

#include "engine/Log.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <initializer_list>
#include <utility>

namespace engine {
namespace {

struct State {
    std::vector<KeyCode> queuedKeys;
    std::vector<PointerEvent> queuedPointer;
    std::vector<KeyCode> keysDown; // this frame's
    std::vector<PointerEvent> pointerEvents;
    Vector2 queuedScroll;
    Vector2 scroll; // this frame's
    Vector2 pointer;
    // The one flag carried over from frame to frame; the two below start each frame as false.
    bool held = false;
    bool wentDown = false;
    bool cameUp = false;
    // Lying still in portrait, tilted a little towards the player: what a phone held to play
    // reads.
    Vector3 acceleration{0, -0.85f, -0.5f};
};

State& TheState() {
    static State state;
    return state;
}

// Input that is not a number would stay in every position computed from it, for the rest of
// the run; it is refused with one line.
bool Finite(const char* what, std::initializer_list<float> values) {
    if (std::ranges::all_of(values, [](float value) { return std::isfinite(value); })) {
        return true;
    }
    Log::Error(fmt::format("Input: {} ({}) is not finite; ignored", what, fmt::join(values, ", ")));
    return false;
}

} // namespace

bool Input::GetKeyDown(KeyCode key) {
    const auto& keys = TheState().keysDown;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

Vector3 Input::Acceleration() {
    return TheState().acceleration;
}

Vector2 Input::MousePosition() {
    return TheState().pointer;
}

bool Input::GetMouseButton(int button) {
    return button == 0 && TheState().held;
}

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && TheState().wentDown;
}

bool Input::GetMouseButtonUp(int button) {
    return button == 0 && TheState().cameUp;
}

Vector2 Input::MouseScrollDelta() {
    return TheState().scroll;
}

const std::vector<PointerEvent>& Input::FrameEvents() {
    return TheState().pointerEvents;
}

void Input::QueueKeyDown(KeyCode key) {
    TheState().queuedKeys.push_back(key);
}

void Input::QueuePointer(PointerEvent::Kind kind, Vector2 position) {
    State& state = TheState();
    // state.pointer moves only in BeginFrame, so a position already queued is the newer one: after
    // a queued Move to (5, 5), a Down at NaN lands on (5, 5).
    if (!Finite("a pointer position", {position.x, position.y})) {
        // A press or release still counts, where the pointer last was.
        position =
            state.queuedPointer.empty() ? state.pointer : state.queuedPointer.back().position;
    }
    state.queuedPointer.push_back({kind, position});
}

void Input::QueueScroll(Vector2 delta) {
    if (Finite("a scroll", {delta.x, delta.y})) {
        TheState().queuedScroll = TheState().queuedScroll + delta;
    }
}

void Input::SetAcceleration(Vector3 acceleration) {
    if (Finite("an acceleration", {acceleration.x, acceleration.y, acceleration.z})) {
        TheState().acceleration = acceleration;
    }
}

bool Input::AnyQueued() {
    const State& state = TheState();
    // Scroll is kept as a sum, so turns of +1 and -1 cancel and count as nothing queued.
    return !state.queuedKeys.empty() || !state.queuedPointer.empty() ||
           !(state.queuedScroll == Vector2{});
}

Input::Queue Input::Queued() {
    const State& state = TheState();
    return {state.queuedKeys, state.queuedPointer, state.queuedScroll};
}

// Leaves the frame's half alone, `held` included: a button pressed in an earlier frame stays held
// until a later Up event.
void Input::DropQueued() {
    State& state = TheState();
    state.queuedKeys.clear();
    state.queuedPointer.clear();
    state.queuedScroll = {};
}

void Input::BeginFrame() {
    State& state = TheState();
    // A moved-from vector has no promised contents, hence the clear after each move; without it
    // old input could come round again.
    state.keysDown = std::move(state.queuedKeys);
    state.queuedKeys.clear();
    state.pointerEvents = std::move(state.queuedPointer);
    state.queuedPointer.clear();
    state.scroll = std::exchange(state.queuedScroll, Vector2{});
    state.wentDown = false;
    state.cameUp = false;
    // Played in order, so the last event decides the pointer, while wentDown and cameUp only
    // gather: Down then Up in one queue leaves `held` false and both others true.
    for (const PointerEvent& event : state.pointerEvents) {
        state.pointer = event.position;
        if (event.kind == PointerEvent::Kind::Down) {
            state.held = true;
            state.wentDown = true;
        } else if (event.kind == PointerEvent::Kind::Up) {
            state.held = false;
            state.cameUp = true;
        }
    }
}

} // namespace engine
