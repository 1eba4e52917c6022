// A text label: the string it shows, where in its rectangle it sits and, for those drawn larger
// than the rest, a size. The engine itself renders nothing; a renderer draws it.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "engine/Tracked.hpp"

#include <string>

namespace engine {

// Where a text's lines sit in its rectangle, and how they line up with each other.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Component {
public:
    const std::string& GetText() const { return m_text; }
    void SetText(std::string text);

    // The letters' size in canvas units; 0 takes the default for texts or for button labels
    // (see TextMetrics.hpp).
    Tracked<float> FontSize{this, 0};
    TextAnchor Alignment = TextAnchor::MiddleCenter;

private:
    std::string m_text;
};

} // namespace engine
