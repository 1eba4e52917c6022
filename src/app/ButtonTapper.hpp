// Taps buttons by their label as a player would: only once the button has been on screen and
// taking taps for a whole frame, so that the listeners its scene adds on its first frame are in
// place. It logs each tap on a button, its own and the pointer's alike: `shell: tap "Jogar" at 540
// 970`, where the position is in screen pixels from the bottom left; a button without a label is
// named by its object (a level node on the map, `object "Level12"`).
#pragma once

#include "engine/Button.hpp"
#include "engine/Object.hpp"
#include "engine/Vector.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace app {

class ButtonTapper {
public:
    // Once a frame while waiting for that button. True when it tapped. With `onceEach`, a button
    // this tapper has tapped before is never tapped again.
    bool TapWhenReady(std::string_view label, bool onceEach = false);
    // Once a frame while waiting for a button found some other way (null: none yet). True when it
    // is the same button that took taps on the frame before: it may be tapped now.
    bool IsReady(engine::Button* button);

    // Taps this button now, at its centre; logs the tap (where it was, for an interface widget).
    bool Tap(engine::Button& button);
    // The pointer is about to click `handler` at `position` (the event system's `Clicked`): a
    // button that takes the tap logs it, and counts as tapped by this tapper.
    void Clicked(engine::Component& handler, engine::Vector2 position);

private:
    bool WasTapped(const engine::Button& button);
    void Note(engine::Button& button, std::optional<engine::Vector2> position);

    engine::Ref<engine::Button> m_candidate;
    std::vector<engine::Ref<engine::Button>> m_tapped;
};

} // namespace app
