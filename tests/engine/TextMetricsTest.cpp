// The estimate of how large a text comes out: wrapping, shrinking to fit, and the font sizes
// texts and button labels start from.
#include "engine/TextMetrics.hpp"

#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/Screen.hpp"
#include "engine/Text.hpp"
#include "support/EngineTest.hpp"

#include <string>

namespace {

using engine::TextMetrics;

class TextMetricsTest : public testing_support::EngineTest {
protected:
    TextMetricsTest() : m_scene(MakeScene()) {
        engine::Screen::SetDpi(160); // a dp is a pixel
    }
    ~TextMetricsTest() override { TextMetrics::SetLineWidth({}); }

    engine::Text* AddText(const std::string& letters, float fontSize,
                          engine::GameObject* parent = nullptr) {
        engine::GameObject* object =
            m_scene.CreateUiObject("Text", parent ? parent->GetTransform() : nullptr);
        auto* text = object->AddComponent<engine::Text>();
        text->SetText(letters);
        text->FontSize = fontSize;
        return text;
    }

    engine::Scene m_scene;
};

TEST_F(TextMetricsTest, WrapsAndShrinksUntilTheTextFits) {
    struct Case {
        const char* what;
        std::string text;
        float fontSize;
        engine::Rect area;
        engine::Vector2 size;
        bool fits;
    };
    // At 20 px a letter is 11 px wide and a line 24 px high.
    const Case cases[] = {
        {"one short line", "Jogar", 20, {0, 0, 200, 50}, {55, 24}, true},
        {"words wrapped at the width", "aa bb cc", 20, {0, 0, 80, 100}, {55, 48}, true},
        {"a word wider than the area makes the letters smaller",
         "abcdefghij",
         20,
         {0, 0, 100, 50},
         {88, 19},
         true},
        {"lines taller than the area make the letters smaller",
         "a b c d e f",
         20,
         {0, 0, 15, 100},
         {7.15f, 96},
         true},
        {"no larger than 0.8 of the area's height", "Jogar", 40, {0, 0, 200, 20}, {44, 19}, true},
        {"too long even at the smallest size",
         "abcdefghijklmnopqrstuvwxyz",
         20,
         {0, 0, 50, 10},
         {114.4f, 10},
         false},
        {"lines kept apart by a line break", "ab\nabcd", 20, {0, 0, 200, 100}, {44, 48}, true},
        {"letters, not bytes", "ação", 20, {0, 0, 200, 50}, {44, 24}, true},
        {"nothing to draw", "", 20, {0, 0, 10, 10}, {0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextMetrics::Measured drawn =
            TextMetrics::Measure(*AddText(c.text, c.fontSize), c.area);
        EXPECT_NEAR(drawn.size.x, c.size.x, 0.01);
        EXPECT_NEAR(drawn.size.y, c.size.y, 0.01);
        EXPECT_EQ(drawn.fits, c.fits);
    }
}

TEST_F(TextMetricsTest, ATextWithoutASizeStartsFromTheDefaultOfItsKind) {
    const engine::Rect area{0, 0, 500, 100};
    EXPECT_NEAR(TextMetrics::Measure(*AddText("ab", 0), area).size.x, 2 * 18 * 0.55f, 0.01);
    engine::GameObject* button = m_scene.CreateUiObject("Button");
    button->AddComponent<engine::Button>();
    EXPECT_NEAR(TextMetrics::Measure(*AddText("ab", 0, button), area).size.x, 2 * 16 * 0.55f, 0.01);
    // Sizes are in dp: twice the density, twice the pixels.
    engine::Screen::SetDpi(320);
    EXPECT_NEAR(TextMetrics::Measure(*AddText("ab", 10), area).size.x, 2 * 20 * 0.55f, 0.01);
}

TEST_F(TextMetricsTest, ALineWidthSetInPlaceOfTheEstimateMeasuresTheLines) {
    TextMetrics::SetLineWidth([](std::string_view line, float) { return line.size() * 30.0f; });
    const TextMetrics::Measured drawn = TextMetrics::Measure(*AddText("ab", 20), {0, 0, 100, 50});
    EXPECT_EQ(drawn.size.x, 60);
    EXPECT_TRUE(drawn.fits);
}

} // namespace
