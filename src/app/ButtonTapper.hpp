// Taps buttons by their label as a player would: only once the button has been on screen and
// taking taps for a whole frame, so that the listeners its scene adds on its first frame are in
// place.
#pragma once

#include "engine/Button.hpp"
#include "engine/Object.hpp"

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

    // Taps this button now; logs the tap.
    bool Tap(engine::Button& button);

private:
    bool WasTapped(const engine::Button& button);

    engine::Ref<engine::Button> m_candidate;
    std::vector<engine::Ref<engine::Button>> m_tapped;
};

} // namespace app
