/*
 * Builds a sound definition from JSON and picks the clip and pitch for a play. FromJson resolves
 * clip paths and the group name while loading, so the definition holds ready objects, and GetClip
 * and GetPitch only read them. A missing key takes its default, but a present key of an
 * incompatible type makes nlohmann's value throw.
 */
#include "framework/audio/SoundPropertyScriptable.hpp"

#include "engine/AudioMix.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Resources.hpp"
#include "engine/Runtime.hpp"

#include <nlohmann/json.hpp>

namespace Vantrel {

std::shared_ptr<SoundPropertyScriptable>
SoundPropertyScriptable::FromJson(const nlohmann::json& json) {
    auto definition = std::make_shared<SoundPropertyScriptable>();
    for (const std::string& path : json.value("Audio", std::vector<std::string>{})) {
        // Skipped clips close the gap: if the first of two paths fails to load, the second becomes
        // Audio.front().
        if (auto clip = engine::Resources::Load<engine::AudioClip>(path)) {
            definition->Audio.push_back(std::move(clip));
        }
    }
    if (const std::string group = json.value("Group", std::string()); !group.empty()) {
        // Without a runtime there is no mixer to ask, so Group stays null and the error below is
        // logged.
        if (engine::Runtime::Exists()) {
            definition->Group =
                engine::Runtime::Current().GetService<engine::AudioMix>().Mixer().FindGroup(group);
        }
        if (!definition->Group) {
            engine::Log::Error("SoundPropertyScriptable: the mixer has no group \"" + group +
                               "\"; the sound plays outside the groups");
        }
    }
    definition->ComboPitchInfluence = json.value("ComboPitchInfluence", false);
    definition->Random = json.value("Random", false);
    definition->Loop = json.value("Loop", false);
    definition->Disable = json.value("Disable", false);
    definition->RandomPitch = json.value("RandomPitch", false);
    definition->Min = json.value("Min", 0.0f);
    definition->Max = json.value("Max", 0.0f);
    definition->Description = json.value("Description", std::string());
    return definition;
}

std::shared_ptr<engine::AudioClip> SoundPropertyScriptable::GetClip() const {
    if (Audio.empty()) {
        return nullptr;
    }
    if (Random) {
        return Audio[static_cast<std::size_t>(
            engine::Random::Range(0, static_cast<int>(Audio.size())))];
    }
    return Audio.front();
}

float SoundPropertyScriptable::GetPitch() const {
    // RandomPitch isn't consulted here; the caller has to check it, since the default range is 0
    // to 0.
    return engine::Random::Range(Min, Max);
}

} // namespace Vantrel
