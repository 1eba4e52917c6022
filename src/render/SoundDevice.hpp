// Plays the software mix's samples (48 kHz interleaved stereo float) through the sound device
// with SDL audio. The main thread queues each frame's samples, and SDL copies them at once: a
// frame never waits for the device. Samples that would put the sound more than
// `MAX_AHEAD_SECONDS` ahead of the device are dropped, so a device that plays slower than the
// clock falls behind by a click at most, never by seconds. From the first `Open` on, the ALSA
// library that SDL's audio uses prints nothing itself: why a device did not open is `Open`'s error.
//
// Main thread only; one at a time, as it starts and stops SDL's audio. Not supported: choosing
// a device, other rates (SDL converts for a device that wants one), latency compensation.
#pragma once

#include "engine/Result.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace render {

class SoundDevice {
public:
    static constexpr double MAX_AHEAD_SECONDS = 0.25;
    // Silence queued when the device opens, so that a late frame finds samples still waiting.
    static constexpr double LEAD_SECONDS = 0.05;

    // The default sound device; fails when there is none (a server without sound, Xvfb).
    static engine::Result<std::unique_ptr<SoundDevice>> Open();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Queues `frames` frames (two floats each).
    void Play(const float* interleaved, std::size_t frames);

private:
    explicit SoundDevice(std::uint32_t device) : m_device(device) {}

    std::uint32_t m_device;
};

} // namespace render
