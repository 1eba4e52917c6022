// Hands what the mix renders, frame by frame, to the WAV file, so that the file holds the run up
// to its last frame however the run ends (a write that fails is one error line and the end of
// the file), and to the sound device.
//
// Main thread only.
#pragma once

#include "engine/AudioMix.hpp"
#include "engine/Runtime.hpp"
#include "engine/WavWriter.hpp"
#include "render/SoundDevice.hpp"

#include <memory>
#include <vector>

namespace app {

class AudioRecorder {
public:
    // Drains the mix in a frame hook of `runtime`; `writer` and `device` may each be null.
    AudioRecorder(engine::Runtime& runtime, std::unique_ptr<engine::WavWriter> writer,
                  render::SoundDevice* device);

    void Drain();
    // Whether a write to the WAV file failed.
    bool Failed() const { return m_failed; }

private:
    engine::AudioMix& m_mix;
    std::unique_ptr<engine::WavWriter> m_writer;
    render::SoundDevice* m_device;
    std::vector<float> m_chunk;
    bool m_failed = false;
};

} // namespace app
