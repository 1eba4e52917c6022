// A text label: the string it shows and, for those drawn larger than the rest, a size. The
// engine itself renders nothing; a renderer draws it.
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

    // The letters' height in dp; 0 leaves it to the renderer (its size for texts or labels).
    float FontSize = 0;

private:
    std::string m_text;
};

} // namespace engine
