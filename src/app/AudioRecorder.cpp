/*
 * After each frame, pulls the mix empty in blocks of up to 4096 frames and passes each block to
 * the device first, then to the writer.
 */
#include "app/AudioRecorder.hpp"

#include "engine/AudioClip.hpp"
#include "engine/Log.hpp"

namespace app {

// The hook captures `this`, so the recorder has to exist whenever the runtime runs a frame.
AudioRecorder::AudioRecorder(engine::Runtime& runtime, std::unique_ptr<engine::WavWriter> writer,
                             render::SoundDevice* device)
    : m_mix(runtime.GetService<engine::AudioMix>()), m_writer(std::move(writer)), m_device(device) {
    m_mix.KeepForPull();
    // Added after the mix's own hook, so each frame is drained once it has been rendered.
    runtime.AddFrameHook([this] { Drain(); });
}

void AudioRecorder::Drain() {
    constexpr std::size_t CHUNK_FRAMES = 4096;
    // Sized in samples, one per channel for each frame; as a member, the buffer is reused from one
    // drain to the next.
    m_chunk.resize(CHUNK_FRAMES * engine::AudioClip::CHANNELS);
    while (const std::size_t frames = m_mix.Pull(m_chunk.data(), CHUNK_FRAMES)) {
        if (m_device) {
            m_device->Play(m_chunk.data(), frames);
        }
        if (!m_writer) {
            continue;
        }
        if (auto written = m_writer->Write(m_chunk.data(), frames); !written) {
            engine::Log::Error("shell: " + written.Error());
            // Without a writer, later blocks skip the file, so the error is logged once while the
            // device plays on.
            m_writer.reset();
            m_failed = true;
        }
    }
}

} // namespace app
