// The one component that plays music and effects. It carries out the audio commands published
// on the event bus, finds sound definitions by name (first in its two lists, then among the
// resources, caching what it loads), keeps the music and effects volumes in the store, and
// while effects play makes those that ask for it follow the combo pitch.
//
// Every effect and every additive music gets a new audio source on the manager's object, removed
// by the per-frame sweep once it has stopped; the main music source belongs to the scene. The
// first manager keeps its object across scene changes; a later one removes itself.
//
// Main thread only. Finish and delay callbacks run from the manager's timed routines, on real
// time, and nothing cancels them: a callback fires even when its sound was stopped early.
#pragma once

#include "engine/AudioClip.hpp"
#include "engine/AudioMixer.hpp"
#include "engine/AudioSource.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "framework/audio/SoundManagerStruct.hpp"
#include "framework/audio/SoundPropertyScriptable.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vantrel {

class SoundManager : public engine::Component {
public:
    using Definition = std::shared_ptr<SoundPropertyScriptable>;
    using Callback = std::function<void()>;

    static constexpr const char* MUSIC_VOLUME_KEY = "META_MUSICCONFIG";
    static constexpr const char* AUDIO_VOLUME_KEY = "META_AUDIOCONFIG";

    // Definitions found without a resource load; loaded ones are appended.
    std::vector<Definition> newMusics;
    std::vector<Definition> newSfxs;
    // The mixer whose snapshots `SnapshotTransition` switches (the running mix's, which outlives
    // every scene).
    engine::AudioMixer* mixer = nullptr;
    // The main music player, never destroyed by the manager.
    engine::Ref<engine::AudioSource> musicsSource;
    float audioVolume = 0;
    float musicVolume = 0;
    // The entry of `comboPitches` (semitones) that combo-following effects play at, shifted by
    // `transpose` semitones.
    std::int32_t comboPitch = 0;
    std::vector<float> comboPitches;
    float transpose = -4;

    // The stored volumes; 1 when none is stored.
    static float GetMusicVolume();
    static float GetAudioVolume();

    // Set, store and save a volume; playing sources take it now (main music) or in the next
    // sweep (the others).
    void OnChangeMusicVolume(float value);
    void OnChangeAudioVolume(float value);

    void PlayMusic(const std::string& music, Callback onFinishCallback, bool additive);
    void PlaySound(const std::string& sound, Callback onFinishCallback, bool additive, float delay,
                   Callback onFinishDelay);
    void StopAll();
    void StopAdditiveMusic();
    void StopAdditiveSounds();
    // Stops the effects playing the definition's clips (all of them for a random definition).
    void StopSound(const std::string& sound);
    void SnapshotTransition(const std::string& snapshot);

    // The effect sources playing now, oldest first.
    std::size_t EffectCount() const { return clipSources.size(); }
    std::size_t AdditiveMusicCount() const { return musicSources.size(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Keeps the object across scene changes, starts the source lists anew and loads the
    // volumes, writing both back to the store.
    virtual void Initialize();
    // The definition at "Audio/Music/ID" or "Audio/Effects/ID", leaving the lists alone.
    Definition GetResourceSound(const std::string& id, bool isMusic);

private:
    Definition GetSoundProperty(std::vector<Definition>& target, const std::string& id,
                                bool isMusic);
    // The definition to play under `name`, or null (with its error line, unless it is disabled).
    Definition Playable(std::vector<Definition>& list, const std::string& name, bool isMusic);
    // The definition's clip for one play, or null with its error line.
    static std::shared_ptr<engine::AudioClip> DrawClip(const SoundPropertyScriptable& definition,
                                                       bool isMusic);
    void OnAudioTrigger(SoundManagerStruct action);
    void StopSoundClip(const std::shared_ptr<engine::AudioClip>& clip);
    engine::Routine CallFinishPlay(float time, Callback callback);
    // Stops, unlists and destroys the effect source at `index` with its definition.
    void RemoveEffect(std::size_t index);
    void RemoveMusic(std::size_t index);
    engine::AudioSource* NewSource(const SoundPropertyScriptable& definition,
                                   std::shared_ptr<engine::AudioClip> clip, float volume);

    std::vector<engine::Ref<engine::AudioSource>> clipSources;
    std::vector<engine::Ref<engine::AudioSource>> musicSources;
    // Entry i is the definition of `clipSources` entry i.
    std::vector<Definition> audioSoundProperties;
    // A second manager removes itself and must not answer commands meanwhile.
    bool m_duplicate = false;
};

} // namespace Vantrel
