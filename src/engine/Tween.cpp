/*
 * Drives a float through a getter and a setter, one step per Advance call. To puts the new tween
 * in the current runtime's list, which owns it, and returns a reference for chaining. Advance
 * reads the start value once, eases the elapsed fraction and writes the blend; it and Kill(true)
 * both end in Complete.
 */
#include "engine/Tween.hpp"

#include "engine/CanvasGroup.hpp"
#include "engine/Image.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/VideoPlayer.hpp"

#include <algorithm>

namespace engine {

float Evaluate(Ease ease, float t) {
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2 - t);
    case Ease::InOutQuad:
        // The halves meet at t = 0.5, where both give 0.5; 0.25 gives 0.125 and 0.75 gives 0.875.
        return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

Tween& Tween::To(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                 float endValue, float duration) {
    auto tween = std::unique_ptr<Tween>(new Tween());
    tween->m_target = target;
    // Tells a tween made without a target from one whose target has since gone, as m_target is
    // null in both cases.
    tween->m_hasTarget = target != nullptr;
    tween->m_getter = std::move(getter);
    tween->m_setter = std::move(setter);
    tween->m_end = endValue;
    tween->m_duration = duration;
    Tween& ref = *tween;
    Runtime::Current().m_tweens.push_back(std::move(tween));
    return ref;
}

Tween& Tween::OnComplete(std::function<void()> action) {
    m_onComplete = std::move(action);
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    m_ease = ease;
    return *this;
}

Tween& Tween::SetUpdate(bool independentOfTimeScale) {
    m_independent = independentOfTimeScale;
    return *this;
}

void Tween::Kill(bool complete) {
    if (m_over || (m_hasTarget && !m_target)) {
        m_over = true;
        return;
    }
    if (!complete) {
        m_over = true;
        return;
    }
    // The getter must run even before the first update, since ScaleTo's getter stores the scale
    // its setter blends from.
    if (!m_begun && m_getter) {
        m_start = m_getter();
    }
    if (m_setter) {
        m_setter(m_end);
    }
    Complete();
}

void Tween::Complete() {
    m_over = true;
    // A local keeps the action alive while it runs, even if it sets another; with m_over already
    // set, a Kill from inside returns at once.
    if (auto action = std::move(m_onComplete)) {
        action();
    }
}

bool Tween::Advance(double gameDelta, double realDelta) {
    if (m_over) {
        return false;
    }
    if (m_hasTarget && !m_target) {
        m_over = true;
        return false;
    }
    if (!m_begun) {
        m_begun = true;
        m_start = m_getter ? m_getter() : 0;
    }
    m_elapsed += m_independent ? realDelta : gameDelta;
    // A duration of zero or less ends on this call without dividing. At 0.5 s of 2 s, t is 0.25,
    // which out-quad turns into 0.4375.
    const float t =
        m_duration <= 0 ? 1.0f : static_cast<float>(std::min(1.0, m_elapsed / m_duration));
    if (m_setter) {
        m_setter(m_start + (m_end - m_start) * Evaluate(m_ease, t));
    }
    if (t >= 1) {
        Complete();
        return false;
    }
    return true;
}

Tween& FadeTo(CanvasGroup& group, float alpha, float duration) {
    return Tween::To(
        &group, [&group] { return group.Alpha.Get(); },
        [&group](float value) { group.Alpha = value; }, alpha, duration);
}

Tween& FadeTo(VideoPlayer& player, float alpha, float duration) {
    return Tween::To(
        &player, [&player] { return player.TargetCameraAlpha; },
        [&player](float value) { player.TargetCameraAlpha = value; }, alpha, duration);
}

Tween& FadeTo(Image& image, float alpha, float duration) {
    return Tween::To(
        &image, [&image] { return image.Color.a; },
        [&image](float value) { image.Color.a = value; }, alpha, duration);
}

Tween& ScaleTo(Transform& transform, Vector3 scale, float duration) {
    // Both lambdas share this vector, because the tween carries one float: here the progress from
    // 0 to 1.
    auto start = std::make_shared<Vector3>();
    return Tween::To(
        &transform,
        [&transform, start] {
            *start = transform.LocalScale;
            return 0.0f;
        },
        [&transform, start, scale](float progress) {
            transform.LocalScale = Vector3::Lerp(*start, scale, progress);
        },
        1.0f, duration);
}

} // namespace engine
