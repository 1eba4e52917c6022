// A sound or music definition: the clip or clips to play under one name and how to play them.
// Loaded from "Audio/Music/NAME" or "Audio/Effects/NAME":
//
//   {"type": "SoundPropertyScriptable", "Audio": ["Audio/Clips/Button"], "Group": "Effects",
//    "ComboPitchInfluence": false, "Random": false, "Loop": false, "Disable": false,
//    "RandomPitch": false, "Min": 0, "Max": 0, "Description": "..."}
//
// `Audio` names clip resources; `Group` names an output group of the running mix's mixer, so
// the scene that holds the sound manager sets the mixer up before the first definition loads.
// A clip or group that cannot be found is one error line and is left out. Authored from the
// asset menu "Sound/NewSound", default file name "SoundProperty".
#pragma once

#include "engine/Asset.hpp"
#include "engine/AudioClip.hpp"
#include "engine/AudioMixer.hpp"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Vantrel {

class SoundPropertyScriptable : public engine::Asset {
public:
    static constexpr std::string_view TYPE_NAME = "SoundPropertyScriptable";
    static constexpr std::string_view MENU_NAME = "Sound/NewSound";
    static constexpr std::string_view FILE_NAME = "SoundProperty";
    static std::shared_ptr<SoundPropertyScriptable> FromJson(const nlohmann::json& json);

    std::vector<std::shared_ptr<engine::AudioClip>> Audio;
    std::shared_ptr<engine::AudioMixerGroup> Group;
    bool ComboPitchInfluence = false;
    bool Random = false;
    bool Loop = false;
    bool Disable = false;
    bool RandomPitch = false;
    float Min = 0;
    float Max = 0;
    std::string Description;

    // The clip for one play: the first, or with `Random` one drawn anew on each call; null when
    // there is none.
    std::shared_ptr<engine::AudioClip> GetClip() const;
    // A pitch drawn between `Min` and `Max`, both included.
    float GetPitch() const;
};

} // namespace Vantrel
