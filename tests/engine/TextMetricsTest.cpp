// How a text is laid out in its rectangle: wrapping at words, shrinking to fit down to the
// minimum, the sizes texts and button labels start from, the labels' padding, and the font
// measure that a font library installs.
#include "engine/TextMetrics.hpp"

#include "engine/Button.hpp"
#include "engine/FontMeasure.hpp"
#include "engine/GameObject.hpp"
#include "engine/Text.hpp"
#include "support/EngineTest.hpp"

#include <string>
#include <vector>

namespace {

using engine::TextMetrics;
using Lines = std::vector<std::string>;

// Where the text sits: on its own, on a button's object, on a button's child, one level below.
enum class On { Nothing, Button, ButtonChild, ButtonGrandchild };

class TextMetricsTest : public testing_support::EngineTest {
protected:
    TextMetricsTest() : m_scene(MakeScene()) {}

    // Creates the text in the place that on asks for. A fontSize of 0 means that none is set,
    // which brings in the default sizes.
    engine::Text* AddText(const std::string& letters, float fontSize, On on = On::Nothing) {
        engine::GameObject* object = m_scene.CreateUiObject("Text");
        // The button always goes on the topmost object; the loop below then decides how far
        // beneath it the text ends up.
        if (on != On::Nothing) {
            object->AddComponent<engine::Button>();
        }
        // Makes one child for each level, every one inside the last, so object ends as the one
        // that gets the text: the button's own object for 0 levels, its child for 1, its
        // grandchild for 2.
        for (int depth = on == On::ButtonChild        ? 1
                         : on == On::ButtonGrandchild ? 2
                                                      : 0;
             depth > 0; --depth) {
            object = m_scene.CreateUiObject("Text", object->GetTransform());
        }
        auto* text = object->AddComponent<engine::Text>();
        text->SetText(letters);
        text->FontSize = fontSize;
        return text;
    }

    engine::Scene m_scene;
};

TEST_F(TextMetricsTest, WrapsAtWordsAndShrinksToTheLargestSizeThatFits) {
    // Text, fontSize, area and unitPx go in, the rest is expected to come out. Line heights are
    // rounded to whole pixels: at 24 px a line is 28.8, so 29. Ten letters in 150 px stop at 27
    // px, because 10 * 0.55 * 27 = 148.5 fits and 28 px would need 154. "aa bb" needs 60.5 px at
    // size 22, just over an area 60 wide, but 57.75 at 21.
    struct Case {
        const char* what;
        std::string text;
        float fontSize;
        engine::Rect area;
        // Pixels for each canvas unit. It scales the asked size, the default of 48 and the minimum
        // of 20: at 0.2 the minimum would be 4 px, so the floor of 8 px applies.
        float unitPx;
        float fontPx;
        engine::Vector2 size;
        // False when the text spills over even at the smallest size allowed; size and lines then
        // still describe the text at that size.
        bool fits;
        // Letters are counted, not bytes: "ação" is 4 * 11 = 44 px wide, though it takes 6 bytes
        // in UTF-8.
        Lines lines;
    };
    // A letter is 0.55 of the size wide, a line 1.2 of it high: at 20 px, 11 and 24 px.
    const Case cases[] = {
        {"one short line", "Jogar", 20, {0, 0, 200, 50}, 1, 20, {55, 24}, true, {"Jogar"}},
        {"wrapped at the words",
         "aa bb cc",
         20,
         {0, 0, 80, 100},
         1,
         20,
         {55, 48},
         true,
         {"aa bb", "cc"}},
        {"line breaks kept",
         "ab\n\nabcd",
         20,
         {0, 0, 200, 100},
         1,
         20,
         {44, 72},
         true,
         {"ab", "", "abcd"}},
        {"a word wider than the area shrinks the letters, never breaks",
         "abcdefghij",
         40,
         {0, 0, 150, 100},
         1,
         27,
         {148.5f, 32},
         true,
         {"abcdefghij"}},
        // Too tall on four lines down to 22 px; at 21 px two words share a line.
        {"lines taller than the area shrink the letters",
         "aa bb cc dd",
         40,
         {0, 0, 60, 100},
         1,
         21,
         {57.75f, 50},
         true,
         {"aa bb", "cc dd"}},
        {"no larger than 0.8 of the area's height",
         "Jogar",
         40,
         {0, 0, 200, 30},
         1,
         24,
         {66, 29},
         true,
         {"Jogar"}},
        {"stops at the minimum size and reports not fitting",
         "abcdefghijklmnopqrstuvwxyz",
         0,
         {0, 0, 50, 10},
         1,
         20,
         {286, 24},
         false,
         {"abcdefghijklmnopqrstuvwxyz"}},
        {"the minimum follows the unit but never goes below 8 px",
         "abcdefghijklmnopqrstuvwxyz",
         0,
         {0, 0, 50, 10},
         0.2f,
         8,
         {114.4f, 10},
         false,
         {"abcdefghijklmnopqrstuvwxyz"}},
        {"a size asked below the minimum is kept",
         "ab",
         10,
         {0, 0, 200, 50},
         1,
         10,
         {11, 12},
         true,
         {"ab"}},
        {"the default size for texts", "ab", 0, {0, 0, 500, 100}, 1, 48, {52.8f, 58}, true, {"ab"}},
        {"sizes are canvas units, unitPx pixels each",
         "ab",
         0,
         {0, 0, 500, 200},
         2,
         96,
         {105.6f, 115},
         true,
         {"ab"}},
        {"an explicit size follows the unit too",
         "ab",
         30,
         {0, 0, 500, 200},
         0.5f,
         15,
         {16.5f, 18},
         true,
         {"ab"}},
        {"letters, not bytes", "ação", 20, {0, 0, 200, 50}, 1, 20, {44, 24}, true, {"ação"}},
        {"nothing to draw", "", 20, {0, 0, 10, 10}, 1, 20, {0, 0}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextMetrics::Measured drawn =
            TextMetrics::Measure(*AddText(c.text, c.fontSize), c.area, c.unitPx);
        // Font sizes come out as whole pixels and can be compared exactly; the widths below are
        // fractions and need a tolerance.
        EXPECT_EQ(drawn.fontPx, c.fontPx);
        EXPECT_NEAR(drawn.size.x, c.size.x, 0.01);
        EXPECT_NEAR(drawn.size.y, c.size.y, 0.01);
        EXPECT_EQ(drawn.fits, c.fits);
        EXPECT_EQ(drawn.lines, c.lines);
        // None of these texts belongs to a button, so none is bold, and their area comes back
        // unchanged.
        EXPECT_FALSE(drawn.bold);
        EXPECT_EQ(drawn.area, c.area);
    }
}

TEST_F(TextMetricsTest, AButtonsLabelIsBoldAtTheLabelSizeInsideItsPadding) {
    // A label starts from 44 units and keeps 24 units free on each side: 500 - 2 * 24 = 452 and
    // 120 - 2 * 24 = 72. At half a pixel per unit the padding is 12 px, so the corner moves from
    // (10, 20) to (22, 32) and the size becomes 476 x 96.
    struct Case {
        const char* what;
        On on;
        engine::Rect area;
        float unitPx;
        bool bold;
        float fontPx;
        // The area left after padding. Each side is decided separately: a width of 100 exceeds 96
        // and shrinks to 52, while a height of 40 does not and stays whole, which limits the
        // letters to 0.8 * 40 = 32 px.
        engine::Rect placed;
    };
    const Case cases[] = {
        {"on the button's child",
         On::ButtonChild,
         {0, 0, 500, 120},
         1,
         true,
         44,
         {24, 24, 452, 72}},
        {"on the button itself", On::Button, {0, 0, 500, 120}, 1, true, 44, {24, 24, 452, 72}},
        {"padding and size follow the unit",
         On::ButtonChild,
         {10, 20, 500, 120},
         0.5f,
         true,
         22,
         {22, 32, 476, 96}},
        // Four paddings are 96 px: the width keeps its padding, the height does not.
        {"no padding on a side too short for it",
         On::Button,
         {0, 0, 100, 40},
         1,
         true,
         32,
         {24, 0, 52, 40}},
        {"two levels below a button is a plain text",
         On::ButtonGrandchild,
         {0, 0, 500, 100},
         1,
         false,
         48,
         {0, 0, 500, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Size 0 leaves the choice to the defaults, 44 for a label and 48 for a plain text.
        const TextMetrics::Measured drawn =
            TextMetrics::Measure(*AddText("ab", 0, c.on), c.area, c.unitPx);
        EXPECT_EQ(drawn.bold, c.bold);
        EXPECT_EQ(drawn.fontPx, c.fontPx);
        EXPECT_EQ(drawn.area, c.placed);
    }
}

// Each letter 30 px wide, bold ones 40; lines 10 px apart.
class WideFont : public engine::FontMeasure {
public:
    // Ignores the font size, so its results cannot be mistaken for those of the built-in measure.
    float LineWidth(std::string_view line, float, bool bold) const override {
        return static_cast<float>(line.size()) * (bold ? 40.0f : 30.0f);
    }
    float LineHeight(float, bool) const override { return 10; }
};

TEST_F(TextMetricsTest, TheLastInstalledFontMeasureMeasuresUntilItIsUninstalled) {
    // Both are uninstalled again before the test ends. Measuring goes through static functions, so
    // a measure left behind would reach into later tests.
    const WideFont first, second;
    engine::Text* text = AddText("ab", 20);
    engine::Text* label = AddText("ab", 20, On::Button);
    const engine::Rect area{0, 0, 200, 50};
    TextMetrics::InstallFontMeasure(first);
    TextMetrics::InstallFontMeasure(second);
    // Two letters of 30 px, one line of 10.
    EXPECT_EQ(TextMetrics::Measure(*text, area, 1).size, (engine::Vector2{60, 10}));
    // The label is measured as bold, so 2 * 40 = 80.
    EXPECT_EQ(TextMetrics::Measure(*label, area, 1).size, (engine::Vector2{80, 10}));
    // Uninstalled out of order, the other one still measures.
    TextMetrics::UninstallFontMeasure(first);
    EXPECT_EQ(TextMetrics::Measure(*text, area, 1).size, (engine::Vector2{60, 10}));
    TextMetrics::UninstallFontMeasure(second);
    // With none installed the built-in measure is back: 2 * 11 = 22 wide and 24 high at 20 px.
    EXPECT_EQ(TextMetrics::Measure(*text, area, 1).size, (engine::Vector2{22, 24}));
}

} // namespace
