/*
 * Looks up the line for the label's id and puts it in the object's text widget. Enabling the label
 * and changing its id while active both end in Show.
 */
#include "platform/kit/LocalizedText.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Text.hpp"

#include <array>
#include <string>
#include <utility>

namespace kit {

std::optional<std::string_view> LocalizedText::Line(int id) {
    static constexpr std::array<std::pair<int, std::string_view>, 5> LINES{{
        {NOT_ENOUGH_LIVES, "Sem vidas suficientes!"},
        {NOT_ENOUGH_GEMS, "Gemas insuficientes!"},
        {LEVEL_LOCKED, "Nível bloqueado"},
        {NO_CONNECTION, "Sem conexão com a internet"},
        {NO_MORE_MOVES, "Sem movimentos!"},
    }};
    for (const auto& [known, line] : LINES) {
        if (known == id) {
            return line;
        }
    }
    return std::nullopt;
}

void LocalizedText::SetId(int id) {
    m_id = id;
    // An inactive label only keeps the id; OnEnable shows it later.
    if (IsActiveAndEnabled()) {
        Show();
    }
}

void LocalizedText::OnEnable() {
    Show();
}

void LocalizedText::Show() {
    auto* text = GetGameObject()->GetComponent<engine::Text>();
    const std::optional<std::string_view> line = Line(m_id);
    // Checked before the widget is, so that an unknown id is reported even on an object without
    // one.
    if (!line && m_id != NONE) {
        engine::Log::Error("LocalizedText: no line with id " + std::to_string(m_id) + " on " +
                           GetGameObject()->GetName());
    }
    if (text) {
        text->SetText(std::string(line.value_or("")));
    }
}

} // namespace kit
