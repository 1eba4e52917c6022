// Reading and tapping the dialog that is showing, as a player would see it: the texts and
// button labels come from the dialog scene's own widgets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct ShownDialog {
    std::string scene; // "GenericModal" or "DoubleModal"
    std::string title;
    std::string description;
    // Labels of the buttons on active objects, continue before cancel.
    std::vector<std::string> buttons;
};

// The dialog on top: of the loaded dialog scenes (one closing is no longer shown), the one
// opened last. Empty when none is open.
std::optional<ShownDialog> FindOpenDialog();

// Taps the top dialog's button with this label. False when no dialog is open, no shown button
// has that label, or the button does not take taps.
bool TapDialogButton(std::string_view label);

} // namespace testing_support
