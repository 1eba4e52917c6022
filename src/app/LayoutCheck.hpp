// Checks the screen as it is now against the rules a phone's screen must meet, and names each
// object that breaks one: every active button and text lies inside the screen, and inside the
// safe area when a panel around it keeps to that area (`Pellick::SafeArea`); no two buttons that
// take taps overlap, unless a group that blocks the pointer covers one of them (is what a tap at
// its centre reaches); every active button is at least `MIN_BUTTON_DP` on its shorter side; and
// every active text fits its rectangle, as `engine::TextMetrics` estimates it.
//
// Main thread only, while a runtime exists. Rectangles and text sizes are the interface layout's
// (`engine::InterfaceLayout`), as drawn and as the pointer finds them. Not supported: masks.
#pragma once

#include <string>
#include <vector>

namespace app {

class LayoutCheck {
public:
    static constexpr float MIN_BUTTON_DP = 48;

    // One line per broken rule, naming the object by its path from its root (`Canvas/Dialog/
    // Fechar`); empty when the screen passes.
    static std::vector<std::string> Violations();
};

} // namespace app
