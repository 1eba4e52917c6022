// Float tweens over time: a value moves from where it is to an end value over a duration, with
// an ease (out-quad unless told otherwise) and an action when it completes. Shortcuts fade a
// canvas group, a video player or an image's colour and scale a transform.
//
// Main thread only. A tween starts playing when created, reads its start value on its first
// update (so a tween made during the tween step waits for the next frame), follows the time scale
// unless `SetUpdate(true)`, is killed quietly when its target is destroyed, and is freed once it
// completes. There is no conflict handling: two tweens on one property both write it, the later
// one last. Not supported: loops, delays, sequences.
#pragma once

#include "engine/Object.hpp"
#include "engine/Vector.hpp"

#include <functional>

namespace engine {

class CanvasGroup;
class Image;
class Transform;
class VideoPlayer;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };

float Evaluate(Ease ease, float t);

class Tween final : public Object {
public:
    // Tweens `setter` from `getter()` to `endValue`. With a target, the tween dies with it.
    static Tween& To(Object* target, std::function<float()> getter,
                     std::function<void(float)> setter, float endValue, float duration);

    Tween& OnComplete(std::function<void()> action);
    Tween& SetEase(Ease ease);
    // true: advance by real time, ignoring the time scale.
    Tween& SetUpdate(bool independentOfTimeScale);
    // Stops the tween; with `complete`, jumps to the end value and runs the completion action.
    void Kill(bool complete = false);

    // Advances by `gameDelta` or `realDelta`; returns false once the tween is over. For the
    // runtime's tween step.
    bool Advance(double gameDelta, double realDelta);

private:
    Tween() = default;
    void Complete();

    Ref<Object> m_target;
    bool m_hasTarget = false;
    std::function<float()> m_getter;
    std::function<void(float)> m_setter;
    std::function<void()> m_onComplete;
    float m_start = 0;
    float m_end = 0;
    double m_duration = 0;
    double m_elapsed = 0;
    Ease m_ease = Ease::OutQuad;
    bool m_independent = false;
    bool m_begun = false;
    bool m_over = false;
};

Tween& FadeTo(CanvasGroup& group, float alpha, float duration);
Tween& FadeTo(VideoPlayer& player, float alpha, float duration);
// The alpha of the image's colour.
Tween& FadeTo(Image& image, float alpha, float duration);
Tween& ScaleTo(Transform& transform, Vector3 scale, float duration);

} // namespace engine
