// A text label. Holds the string it shows; nothing is rendered.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"

#include <string>

namespace engine {

class Text : public Component {
public:
    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }

private:
    std::string m_text;
};

} // namespace engine
