// The kit's localised label: holds the id of a line of the kit's Brazilian Portuguese table and
// shows that line in the text widget on its object each time it becomes active, or at once when
// its id changes while it is active.
//
// Main thread only. An id the table does not have shows an empty text with one error line; `NONE`,
// the id of a label not yet given one, shows an empty text quietly.
#pragma once

#include "engine/Component.hpp"

#include <optional>
#include <string_view>

namespace kit {

class LocalizedText : public engine::Component {
public:
    static constexpr int NONE = 0;
    static constexpr int NOT_ENOUGH_LIVES = 1;
    static constexpr int NOT_ENOUGH_GEMS = 2;
    static constexpr int LEVEL_LOCKED = 3;
    static constexpr int NO_CONNECTION = 4;
    static constexpr int NO_MORE_MOVES = 5;

    // The line with this id, or nothing.
    static std::optional<std::string_view> Line(int id);

    int GetId() const { return m_id; }
    void SetId(int id);

protected:
    void OnEnable() override;

private:
    void Show();

    int m_id = NONE;
};

} // namespace kit
