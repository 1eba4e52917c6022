/*
 * Turns `SoundManagerStruct` commands from the event bus into audio sources on the manager's own
 * object. One lasting source carries the main music and has its clip swapped, while layered music
 * and effects get a new source per play, kept in lists. Definitions are looked up by name, loaded
 * from resources on first use and then reused. `Update` pushes the current volumes and combo pitch
 * to the listed sources and removes those no longer playing. `clipSources` and
 * `audioSoundProperties` run in parallel, so one index must mean the same effect in both.
 */
#include "framework/audio/SoundManager.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"
#include "engine/Random.hpp"
#include "engine/Resources.hpp"
#include "framework/core/DataEvent.hpp"

#include <cmath>

namespace Vantrel {
namespace {

void StoreVolume(const char* key, float value) {
    engine::PlayerPrefs::SetFloat(key, value);
    engine::PlayerPrefs::Save();
}

} // namespace

// Reads the store rather than `musicVolume`; 1 is the answer until a volume has been stored.
float SoundManager::GetMusicVolume() {
    return engine::PlayerPrefs::GetFloat(MUSIC_VOLUME_KEY, 1);
}

float SoundManager::GetAudioVolume() {
    return engine::PlayerPrefs::GetFloat(AUDIO_VOLUME_KEY, 1);
}

// Since the manager's object outlives scene loads, a later scene may bring a second one. The
// newcomer marks itself before asking for its destruction, because `OnEnable` reads the mark:
// without it both managers would register and each command would play twice. It also skips
// `Initialize`, leaving the stored volumes alone.
void SoundManager::Awake() {
    const engine::Component* other = engine::FindFirstComponent([this](engine::Component* found) {
        return found != this && dynamic_cast<SoundManager*>(found) != nullptr;
    });
    if (other) {
        m_duplicate = true;
        engine::Object::Destroy(GetGameObject());
        return;
    }
    Initialize();
}

void SoundManager::Initialize() {
    engine::Object::DontDestroyOnLoad(GetGameObject());
    clipSources.clear();
    audioSoundProperties.clear();
    musicSources.clear();

    // With nothing stored, both volumes start at 1. With only a music volume of 0.4 stored, music
    // gets 0.4 and effects 0.
    float effects = 1;
    if (engine::PlayerPrefs::HasKey(MUSIC_VOLUME_KEY)) {
        const float music = engine::PlayerPrefs::GetFloat(MUSIC_VOLUME_KEY, 1);
        // Only a store written before both keys existed lacks this one; it reads as silence.
        effects = engine::PlayerPrefs::GetFloat(AUDIO_VOLUME_KEY, 0);
        OnChangeMusicVolume(music);
    } else {
        // Also writes the music key, so the next start takes the branch above.
        OnChangeMusicVolume(1);
    }
    audioVolume = effects;
    StoreVolume(AUDIO_VOLUME_KEY, effects);
}

void SoundManager::OnEnable() {
    if (!m_duplicate) {
        DataEvent::DataEvent::Register<SoundManagerStruct>(this, &SoundManager::OnAudioTrigger);
    }
}

void SoundManager::OnDisable() {
    DataEvent::DataEvent::Unregister<SoundManagerStruct>(this, &SoundManager::OnAudioTrigger);
}

// The clamp is written back to `comboPitch`: with pitches {0, 2, 4} a value of 7 becomes 2. Twelve
// steps double the pitch, so with `transpose` 0 that entry gives 2^(4/12), about 1.26. An empty
// list or a negative index switches the combo off, and sources then keep the pitch they have.
void SoundManager::Update() {
    const bool haveCombo = !comboPitches.empty();
    if (haveCombo && comboPitch > static_cast<std::int32_t>(comboPitches.size()) - 1) {
        comboPitch = static_cast<std::int32_t>(comboPitches.size()) - 1;
    }
    const bool comboValid = haveCombo && comboPitch >= 0;
    const float comboFactor =
        comboValid
            ? std::exp2((comboPitches[static_cast<std::size_t>(comboPitch)] + transpose) / 12.0f)
            : 1.0f;

    // Runs backwards because `RemoveEffect` erases entry i and shifts the later ones, which have
    // been visited already.
    for (std::size_t i = clipSources.size(); i-- > 0;) {
        engine::AudioSource* source = clipSources[i].Get();
        if (source && source->IsPlaying()) {
            source->Volume = audioVolume;
            // For these effects the combo pitch replaces one drawn at random in `PlaySound`.
            if (comboValid && audioSoundProperties[i]->ComboPitchInfluence) {
                source->Pitch = comboFactor;
            }
        } else {
            RemoveEffect(i);
        }
    }
    for (std::size_t i = musicSources.size(); i-- > 0;) {
        engine::AudioSource* source = musicSources[i].Get();
        if (source && source->IsPlaying()) {
            source->Volume = musicVolume;
        } else {
            RemoveMusic(i);
        }
    }
}

// The main source is not in `musicSources`, so it takes the volume here; layered music picks it up
// in the next `Update`.
void SoundManager::OnChangeMusicVolume(float value) {
    if (musicsSource) {
        musicsSource->Volume = value;
    }
    musicVolume = value;
    StoreVolume(MUSIC_VOLUME_KEY, value);
}

// Effects already playing follow at the next `Update`.
void SoundManager::OnChangeAudioVolume(float value) {
    audioVolume = value;
    StoreVolume(AUDIO_VOLUME_KEY, value);
}

// The caller must add the result to `clipSources` or `musicSources`; `Update` and the stop methods
// reach only listed sources, so an unlisted one would never be removed.
engine::AudioSource* SoundManager::NewSource(const SoundPropertyScriptable& definition,
                                             std::shared_ptr<engine::AudioClip> clip,
                                             float volume) {
    auto* source = GetGameObject()->AddComponent<engine::AudioSource>();
    source->Volume = volume;
    source->Loop = definition.Loop;
    source->Clip = std::move(clip);
    source->OutputGroup = definition.Group;
    return source;
}

// Null means "do not play" for two reasons: a missing definition, which is logged, and a disabled
// one, which is passed over silently.
SoundManager::Definition SoundManager::Playable(std::vector<Definition>& list,
                                                const std::string& name, bool isMusic) {
    const Definition definition = GetSoundProperty(list, name, isMusic);
    const std::string what = std::string("SoundManager: ") + (isMusic ? "Music " : "Sound ") + name;
    if (!definition) {
        engine::Log::Error(what + " Not found");
        return nullptr;
    }
    if (definition->Disable) {
        return nullptr;
    }
    return definition;
}

std::shared_ptr<engine::AudioClip> SoundManager::DrawClip(const SoundPropertyScriptable& definition,
                                                          bool isMusic) {
    auto clip = definition.GetClip();
    // Without a clip (an empty list, or an empty slot set from code) there is no length to wait
    // for either.
    if (!clip) {
        engine::Log::Error(std::string("SoundManager: ") + (isMusic ? "Music " : "Sound ") +
                           definition.Name + " has no clip");
    }
    return clip;
}

// The finish callback is timed by the clip's length, not by watching the source, and is started
// for non-looping music only.
void SoundManager::PlayMusic(const std::string& music, Callback onFinishCallback, bool additive) {
    const Definition definition = Playable(newMusics, music, true);
    if (!definition) {
        return;
    }
    if (additive) {
        auto clip = DrawClip(*definition, true);
        if (!clip) {
            return;
        }
        engine::AudioSource* source = NewSource(*definition, std::move(clip), musicVolume);
        // `clip` has been moved into the source by now, so its length must be read back from
        // there.
        if (!source->Loop) {
            StartCoroutine(CallFinishPlay(static_cast<float>(source->Clip->Length()),
                                          std::move(onFinishCallback)));
        }
        source->Play();
        musicSources.emplace_back(source);
        return;
    }

    // Comes before the comparison below, so asking for the music already set still clears the
    // layers on top of it.
    StopAdditiveMusic();
    if (!musicsSource) {
        engine::Log::Error("SoundManager: there is no music source to play " + music + " on");
        return;
    }
    // Compares clips, not playing state: the same clip is not started again even if it has run
    // out, and the callback is dropped.
    if (const auto drawn = DrawClip(*definition, true); !drawn || musicsSource->Clip == drawn) {
        return;
    }
    // A second draw: for a random definition it need not be the clip just compared.
    auto clip = DrawClip(*definition, true);
    if (!clip) {
        return;
    }
    musicsSource->Stop();
    musicsSource->Clip = std::move(clip);
    musicsSource->Volume = musicVolume;
    musicsSource->OutputGroup = definition->Group;
    musicsSource->Loop = definition->Loop;
    if (!musicsSource->Loop) {
        StartCoroutine(CallFinishPlay(static_cast<float>(musicsSource->Clip->Length()),
                                      std::move(onFinishCallback)));
    }
    musicsSource->Play();
}

void SoundManager::PlaySound(const std::string& sound, Callback onFinishCallback, bool additive,
                             float delay, Callback onFinishDelay) {
    const Definition definition = Playable(newSfxs, sound, false);
    if (!definition) {
        return;
    }
    auto clip = DrawClip(*definition, false);
    if (!clip) {
        return;
    }
    // Only reached once a clip is in hand, so an unknown, disabled or empty sound leaves the
    // playing effects alone.
    if (!additive) {
        StopAdditiveSounds();
    }
    engine::AudioSource* source = NewSource(*definition, std::move(clip), audioVolume);
    if (!source->Loop) {
        // From now: neither the delay nor the pitch counts.
        StartCoroutine(CallFinishPlay(static_cast<float>(source->Clip->Length()),
                                      std::move(onFinishCallback)));
    }
    if (definition->RandomPitch) {
        source->Pitch = engine::Random::Range(definition->Min, definition->Max);
    }
    source->PlayDelayed(delay);
    // Started for looping effects too, unlike the finish callback above.
    StartCoroutine(CallFinishPlay(delay, std::move(onFinishDelay)));
    // Both lists must grow together; `Update` and `RemoveEffect` use one index for the two.
    clipSources.emplace_back(source);
    audioSoundProperties.push_back(definition);
}

// Both parameters are taken by value so that they live in the coroutine's own frame, after the
// caller has returned. The wait is in real time, and an empty callback is allowed.
engine::Routine SoundManager::CallFinishPlay(float time, Callback callback) {
    co_await engine::WaitForSecondsRealtime(time);
    if (callback) {
        callback();
    }
}

// A source that is already gone still has its entries erased from both lists. Later indices move
// down by one, so callers that loop must go from the end.
void SoundManager::RemoveEffect(std::size_t index) {
    if (engine::AudioSource* source = clipSources[index].Get()) {
        source->Stop();
        engine::Object::Destroy(source);
    }
    clipSources.erase(clipSources.begin() + static_cast<std::ptrdiff_t>(index));
    audioSoundProperties.erase(audioSoundProperties.begin() + static_cast<std::ptrdiff_t>(index));
}

void SoundManager::RemoveMusic(std::size_t index) {
    if (engine::AudioSource* source = musicSources[index].Get()) {
        source->Stop();
        engine::Object::Destroy(source);
    }
    musicSources.erase(musicSources.begin() + static_cast<std::ptrdiff_t>(index));
}

void SoundManager::StopAdditiveMusic() {
    for (std::size_t i = musicSources.size(); i-- > 0;) {
        RemoveMusic(i);
    }
}

void SoundManager::StopAdditiveSounds() {
    for (std::size_t i = clipSources.size(); i-- > 0;) {
        RemoveEffect(i);
    }
}

void SoundManager::StopAll() {
    StopAdditiveSounds();
    StopAdditiveMusic();
    if (musicsSource) {
        musicsSource->Stop(); // its clip stays, so the same music is not restarted
    }
}

// Looks the definition up directly instead of through `Playable`, so a sound disabled in the
// meantime can still be stopped.
void SoundManager::StopSound(const std::string& sound) {
    const Definition definition = GetSoundProperty(newSfxs, sound, false);
    if (!definition) {
        engine::Log::Info("Sound Not Found: " + sound);
        return;
    }
    // Which clip was drawn is not recorded, so each candidate is tried.
    if (definition->Random) {
        for (const auto& clip : definition->Audio) {
            StopSoundClip(clip);
        }
    } else if (auto clip = definition->GetClip()) {
        StopSoundClip(clip);
    }
}

// Matches by clip rather than by name: it ends every playing copy, including one started by
// another definition that shares the clip.
void SoundManager::StopSoundClip(const std::shared_ptr<engine::AudioClip>& clip) {
    for (std::size_t i = clipSources.size(); i-- > 0;) {
        engine::AudioSource* source = clipSources[i].Get();
        if (source && source->Clip == clip) {
            source->Loop = false;
            RemoveEffect(i);
        }
    }
}

void SoundManager::SnapshotTransition(const std::string& snapshot) {
    // A missing mixer and an unknown snapshot name end in the same error.
    const engine::AudioMixerSnapshot* found = mixer ? mixer->FindSnapshot(snapshot) : nullptr;
    if (!found) {
        engine::Log::Error("SoundManager: mixer not found with this string - " + snapshot);
        return;
    }
    found->TransitionTo(0);
}

// The search goes by the definition's own `Name`, so that must equal the id it is loaded under;
// otherwise each call loads it again and appends another entry. A failed load is not remembered
// and is tried anew next time.
SoundManager::Definition SoundManager::GetSoundProperty(std::vector<Definition>& target,
                                                        const std::string& id, bool isMusic) {
    for (const Definition& definition : target) {
        if (definition && definition->Name == id) {
            return definition;
        }
    }
    Definition loaded = GetResourceSound(id, isMusic);
    if (loaded) {
        target.push_back(loaded);
    }
    return loaded;
}

// The id is the last part of the path: effect "click" is loaded from "Audio/Effects/click".
SoundManager::Definition SoundManager::GetResourceSound(const std::string& id, bool isMusic) {
    // The manager's own line names what is missing.
    return engine::Resources::LoadIfPresent<SoundPropertyScriptable>(
        std::string("Audio/") + (isMusic ? "Music" : "Effects") + "/" + id);
}

// Takes the command by value, so its callbacks can be moved on into the coroutines that outlast
// this call.
void SoundManager::OnAudioTrigger(SoundManagerStruct action) {
    using Actions = SoundManagerStruct::SoundActions;
    switch (action.SoundAction) {
    case Actions::Music:
        PlayMusic(action.Name, std::move(action.OnFinishPlayCallback), action.Additive);
        break;
    case Actions::Sound:
        PlaySound(action.Name, std::move(action.OnFinishPlayCallback), action.Additive,
                  action.Delay, std::move(action.OnFinishDelayCallback));
        break;
    case Actions::Snapshot:
        SnapshotTransition(action.Name);
        break;
    case Actions::ChangeMusicVolume:
        OnChangeMusicVolume(action.Volume);
        break;
    case Actions::ChangSoundVolume:
        OnChangeAudioVolume(action.Volume);
        break;
    case Actions::StopSound:
        StopSound(action.Name);
        break;
    }
}

} // namespace Vantrel
