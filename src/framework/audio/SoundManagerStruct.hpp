// An audio command, published on the event bus for the sound manager to carry out, with the
// shortcuts that build and publish one. Publishers never hold the sound manager: with none
// listening, publishing does nothing.
//
// Main thread only; publishing is synchronous, so the command has been carried out when a
// shortcut returns.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Vantrel {

struct SoundManagerStruct {
    enum class SoundActions : std::int32_t {
        Music = 0,
        Sound = 1,
        Snapshot = 2,
        ChangeMusicVolume = 3,
        ChangSoundVolume = 4,
        StopSound = 5,
    };

    SoundActions SoundAction = SoundActions::Music;
    // The music, effect or mixer snapshot.
    std::string Name;
    // For the two volume actions.
    float Volume = 0;
    // When the played clip's length has elapsed (non-looping plays only).
    std::function<void()> OnFinishPlayCallback;
    // When an effect's start delay has elapsed.
    std::function<void()> OnFinishDelayCallback;
    float Delay = 0;
    // Music: beside the main music instead of replacing it. Effect: keep the playing effects.
    bool Additive = false;

    static void Trigger(const SoundManagerStruct& playerMatch);
    static void PlayMusic(const std::string& name, bool additive);
    static void PlayMusic(const std::string& name, std::function<void()> onFinishCallback,
                          bool additive);
    static void PlaySound(const std::string& name, float delay, bool additive);
    static void PlaySound(const std::string& name, std::function<void()> onFinishCallback,
                          float delay, std::function<void()> onFinishDelay, bool additive);
    static void StopSound(const std::string& name);
    static void ChangeMusicVolume(float volume);
    static void ChangeSoundVolume(float volume);
    static void ChangeSnapshot(const std::string& name);
};

} // namespace Vantrel
