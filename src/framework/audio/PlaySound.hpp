// Plays a fixed music or effect by publishing an audio command: when created (`PlayOnAwake`) or
// from a wired event such as a button's tap. A music replaces the main music; an effect plays
// on top of those already playing.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"

#include <string>

namespace Vantrel {

class PlaySound : public engine::Component {
public:
    bool PlayOnAwake = false;
    std::string Name;
    bool isMusic = false;

    // Does nothing when `Name` is empty.
    void Play();

protected:
    void Awake() override;
};

} // namespace Vantrel
