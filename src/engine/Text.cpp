/*
 * Stores a label's string, telling the layout only when it differs.
 */
#include "engine/Text.hpp"

namespace engine {

void Text::SetText(std::string text) {
    if (text != m_text) {
        m_text = std::move(text);
        NoteLayoutChange(*this);
    }
}

} // namespace engine
