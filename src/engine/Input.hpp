// Player input as components read it during a frame: keys that went down in the frame, one
// pointer (mouse or first touch) with its button, and the device's acceleration. The program
// and tests feed it; what they queue between two frames becomes the next frame's input, in the
// order it was queued, so a press and a release queued together still give one click.
//
// Main thread only; process-wide. The pointer is in screen pixels, origin bottom left (the
// screen of `Screen`). The event system hands the frame's pointer events to the interface
// (`PointerEvents.hpp`); components that read the pointer directly (a map camera) use the
// state below; the mouse wheel's scroll is state only. A position, scroll or acceleration that is
// not finite is refused with one error line: the pointer event happens where the pointer last
// was, the other two keep their values. Not supported: several touches, other mouse buttons,
// text input, key repeat.
#pragma once

#include "engine/Vector.hpp"

#include <vector>

namespace engine {

// The keys the game reads. Android's back button arrives as Escape.
enum class KeyCode { Escape };

struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Move;
    Vector2 position;
};

class Input {
public:
    Input() = delete;

    // Whether the key went down in this frame.
    static bool GetKeyDown(KeyCode key);
    // In units of gravity; a phone lying flat on its back reads (0, 0, -1).
    static Vector3 Acceleration();
    static Vector2 MousePosition();
    // The pointer's button (0 only): held now, went down in this frame, came up in this frame.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // The mouse wheel's turn in this frame, in notches: y above 0 away from the player (up).
    static Vector2 MouseScrollDelta();
    // This frame's pointer events, in the order they were queued.
    static const std::vector<PointerEvent>& FrameEvents();

    // Input for the next frame.
    static void QueueKeyDown(KeyCode key);
    static void QueuePointer(PointerEvent::Kind kind, Vector2 position);
    // Adds to the next frame's scroll.
    static void QueueScroll(Vector2 delta);
    // Takes effect at once: the sensor is read, not queued.
    static void SetAcceleration(Vector3 acceleration);
    // Whether keys, pointer events or scroll are queued for the next frame.
    static bool AnyQueued();
    // What is queued for the next frame, in the order it was queued: for a recording of a run.
    struct Queue {
        std::vector<KeyCode> keys;
        std::vector<PointerEvent> pointer;
        Vector2 scroll;
    };
    static Queue Queued();
    // Forgets what is queued for the next frame: input to a window that only shows a replay.
    static void DropQueued();

private:
    friend class Runtime;
    // Makes the queued input this frame's; the runtime calls it as a frame begins.
    static void BeginFrame();
};

} // namespace engine
