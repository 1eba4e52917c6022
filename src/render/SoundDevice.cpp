#include "render/SoundDevice.hpp"

#include "engine/AudioClip.hpp"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <string>
#include <vector>

namespace render {
namespace {

constexpr std::size_t FRAME_BYTES = sizeof(float) * engine::AudioClip::CHANNELS;

std::size_t FramesIn(double seconds) {
    return static_cast<std::size_t>(seconds * engine::AudioClip::SAMPLE_RATE);
}

// ALSA's library prints its own lines on standard error, as many as nine when there is no sound
// card, besides the error it gives SDL, which the caller reports.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

} // namespace

engine::Result<std::unique_ptr<SoundDevice>> SoundDevice::Open() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Before SDL's audio starts the threads that may call into ALSA; the same library SDL loads.
    snd_lib_error_set_handler(QuietAlsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return engine::Failure{SDL_GetError()};
    }
    SDL_AudioSpec wanted{};
    wanted.freq = engine::AudioClip::SAMPLE_RATE;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = engine::AudioClip::CHANNELS;
    wanted.samples = 1024;
    SDL_AudioSpec got{};
    // Without a callback: SDL_QueueAudio feeds it, and SDL converts to what the device takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (device == 0) {
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return engine::Failure{std::move(error)};
    }
    const std::vector<float> lead(FramesIn(LEAD_SECONDS) * engine::AudioClip::CHANNELS, 0.0f);
    SDL_QueueAudio(device, lead.data(), static_cast<Uint32>(lead.size() * sizeof(float)));
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SoundDevice>(new SoundDevice(device));
}

SoundDevice::~SoundDevice() {
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundDevice::Play(const float* interleaved, std::size_t frames) {
    const std::size_t queued = SDL_GetQueuedAudioSize(m_device) / FRAME_BYTES;
    // A block is dropped whole: at 48 kHz the limit is 12000 frames, so with 11500 queued, 800
    // more are refused.
    if (queued + frames > FramesIn(MAX_AHEAD_SECONDS)) {
        return;
    }
    SDL_QueueAudio(m_device, interleaved, static_cast<Uint32>(frames * FRAME_BYTES));
}

} // namespace render
