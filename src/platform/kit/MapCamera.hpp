// The camera over the level map. The player drags the map with the pointer: held moves scroll
// the camera so that the map follows the finger, and after the release the camera glides on,
// slowing down until it stops. The mouse wheel scrolls the map too, a notch at a time. The
// camera stays between the first and the last level. Also watches the screen and raises
// OrientationChanged when it turns.
//
// Main thread only. Reads the pointer's state (`engine::Input`) itself, once a frame. Not
// supported: horizontal scrolling, pinch zoom.
#pragma once

#include "engine/Camera.hpp"
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Screen.hpp"
#include "platform/kit/MenuReference.hpp"

namespace kit {

class MapCamera : public engine::Component {
public:
    // The stronger switch, over every map camera: while true the camera ignores the pointer and
    // any glide stops. Off when a map camera is created.
    inline static bool DragBlocked = false;
    // Raised with the orientation the screen has turned to: portrait when it became taller than
    // wide, landscape left when it became wider than tall. The level manager raises it too, with
    // the current value, when the game enters the map or a level.
    inline static engine::Event<engine::ScreenOrientation> OrientationChanged;

    // A glide's speed shrinks by this factor every second.
    static constexpr float GLIDE_DECAY_PER_SECOND = 0.02f;
    // Slower than this (world units a second), a glide has run out.
    static constexpr float GLIDE_STOP_SPEED = 0.05f;
    // A notch of the mouse wheel scrolls as far as a drag of this many screen pixels.
    static constexpr float SCROLL_PIXELS_PER_NOTCH = 120;

    // While its movement flag is off, no drag starts and a drag under way is no longer followed;
    // a glide already under way runs out as usual. Without one, nothing but DragBlocked stops a
    // drag.
    engine::Ref<MenuReference> menuReference;
    // The map's extent along y, which the camera's position stays within.
    float minY = 0;
    float maxY = 0;

    // The orientation of the screen's shape as it is now; a square screen counts as portrait.
    static engine::ScreenOrientation CurrentOrientation();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    bool MayFollowDrags() const;
    // World units the map moves per pixel of pointer movement: the view's height over the
    // screen's.
    float WorldPerPixel() const;
    void FollowDrag(float deltaTime);
    void Glide(float deltaTime);
    // The wheel turned away from the player shows the map further up; a held drag wins.
    void FollowWheel();
    // Moves the camera along y within the map; a stop at an end ends the glide.
    void MoveBy(double distance);
    void WatchOrientation();

    engine::Ref<engine::Camera> m_camera;
    engine::ScreenOrientation m_orientation = engine::ScreenOrientation::Portrait;
    bool m_dragging = false;
    float m_lastPointerY = 0;
    double m_velocity = 0;
};

} // namespace kit
