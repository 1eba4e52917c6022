// The layout check on small screens built in code, one rule at a time.
#include "app/LayoutCheck.hpp"

#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/GameObject.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Screen.hpp"
#include "engine/Text.hpp"
#include "support/EngineTest.hpp"
#include "ui/SafeArea.hpp"

#include <functional>
#include <gmock/gmock.h>
#include <string>
#include <vector>

namespace {

using testing::HasSubstr;

// Public: the table's cases build their screens with it.
class LayoutCheckTest : public testing_support::EngineTest {
public:
    // One scene serves all the cases of a test; each case adds a canvas of its own to it.
    LayoutCheckTest() : m_scene(MakeScene()) {}

    // x and y give the corner and not the centre: a 100 x 100 button at 950, 100 is reported as
    // [950, 100, 100, 100].
    engine::GameObject* Add(const char* name, engine::GameObject* parent, float x, float y,
                            float width, float height) {
        return AddWidget(m_scene, name, parent, x, y, width, height);
    }
    // The default size is 100 dp at the table's 160 dpi, well above the 48 dp minimum, so cases
    // about other rules do not trip that one.
    engine::Button* AddButton(const char* name, engine::GameObject* parent, float x, float y,
                              float width = 100, float height = 100) {
        return Add(name, parent, x, y, width, height)->AddComponent<engine::Button>();
    }
    engine::Text* AddText(const char* name, engine::GameObject* parent, const std::string& letters,
                          float width, float height) {
        auto* text = Add(name, parent, 0, 0, width, height)->AddComponent<engine::Text>();
        text->SetText(letters);
        // Fixed because the expected measure of the long text, [286, 24], depends on it.
        text->FontSize = 20;
        return text;
    }

    engine::Scene m_scene;
};

TEST_F(LayoutCheckTest, EachBrokenRuleIsOneLineNamingTheObject) {
    struct Case {
        const char* what;
        // The fixture comes in as an argument because the lambdas in the table capture nothing.
        std::function<void(LayoutCheckTest&, engine::GameObject* canvas)> build;
        std::vector<std::string> lines; // a part of each line, in order
    };
    // The first two cases sit on both sides of the edge: 900 + 100 = 1000 just fits the screen,
    // 950 + 100 = 1050 does not.
    const Case cases[] = {
        {"inside the screen",
         [](LayoutCheckTest& t, engine::GameObject* canvas) { t.AddButton("B", canvas, 900, 900); },
         {}},
        {"beyond the screen's right edge",
         [](LayoutCheckTest& t, engine::GameObject* canvas) { t.AddButton("B", canvas, 950, 100); },
         {"Canvas/B lies outside the screen: [950, 100, 100, 100] on 1000 x 1000"}},
        {"an inactive button is not checked",
         [](LayoutCheckTest& t, engine::GameObject* canvas) {
             t.AddButton("B", canvas, 950, 100)->GetGameObject()->SetActive(false);
         },
         {}},
        {"beyond the safe area its panel keeps to",
         [](LayoutCheckTest& t, engine::GameObject* canvas) {
             // The button ends at 850 + 100 = 950, past the safe area's 900 but within the
             // screen's 1000, so only the safe area's rule is broken.
             engine::Screen::SetSafeArea({0, 0, 1000, 900});
             engine::GameObject* panel = t.Add("Panel", canvas, 0, 0, 0, 0);
             panel->AddComponent<Pellick::SafeArea>();
             t.AddButton("B", panel, 0, 850);
         },
         {"Canvas/Panel/B lies outside the safe area its panel keeps to: [0, 850, 100, 100] not "
          "inside [0, 0, 1000, 900]"}},
        {"beyond the safe area without a panel that keeps to it",
         [](LayoutCheckTest& t, engine::GameObject* canvas) {
             // The same button without a SafeArea component above it: the rule holds only below
             // such a panel.
             engine::Screen::SetSafeArea({0, 0, 1000, 900});
             t.AddButton("B", canvas, 0, 850);
         },
         {}},
        {"two buttons that take taps overlap",
         [](LayoutCheckTest& t, engine::GameObject* canvas) {
             // The buttons span 100 to 200 and 150 to 250 on both axes, so they share a 50 x 50
             // square.
             t.AddButton("A", canvas, 100, 100);
             t.AddButton("B", canvas, 150, 150);
         },
         {"Canvas/A and Canvas/B take taps and overlap"}},
        {"buttons side by side",
         [](LayoutCheckTest& t, engine::GameObject* canvas) {
             // A ends at x = 200, where B begins. A shared edge is no overlap.
             t.AddButton("A", canvas, 100, 100);
             t.AddButton("B", canvas, 200, 100);
         },
         {}},
        {"a button that does not take taps may lie under another",
         [](LayoutCheckTest& t, engine::GameObject* canvas) {
             t.AddButton("A", canvas, 100, 100)->Interactable = false;
             t.AddButton("B", canvas, 150, 150);
         },
         {}},
        {"a blocking group covers one of the two",
         [](LayoutCheckTest& t, engine::GameObject* canvas) {
             t.AddButton("A", canvas, 100, 100);
             engine::GameObject* popup = t.Add("Popup", canvas, 0, 0, 400, 400);
             // The group makes the popup catch the pointer over its 400 x 400 area. A lies under
             // it and gets no taps, so it cannot compete with B.
             popup->AddComponent<engine::CanvasGroup>();
             t.AddButton("B", popup, 120, 120);
         },
         {}},
        {"a panel over one of the two that lets the pointer through does not cover it",
         [](LayoutCheckTest& t, engine::GameObject* canvas) {
             // The same layout without the group: taps still reach A through the popup, so the
             // overlap counts.
             t.AddButton("A", canvas, 100, 100);
             engine::GameObject* popup = t.Add("Popup", canvas, 0, 0, 400, 400);
             t.AddButton("B", popup, 120, 120);
         },
         {"Canvas/A and Canvas/Popup/B take taps and overlap"}},
        // At 320 dpi a dp is two pixels.
        {"47 dp on the shorter side",
         [](LayoutCheckTest& t, engine::GameObject* canvas) {
             engine::Screen::SetDpi(320);
             // 94 pixels / 2 = 47 dp. The height is the shorter side here, and the width does not
             // make up for it.
             t.AddButton("B", canvas, 0, 0, 200, 94);
         },
         {"Canvas/B is 47.0 dp on its shorter side, less than 48 dp"}},
        {"48 dp on the shorter side",
         [](LayoutCheckTest& t, engine::GameObject* canvas) {
             engine::Screen::SetDpi(320);
             // 96 / 2 = 48 dp, exactly the limit, which is allowed. This time the width is the
             // shorter side.
             t.AddButton("B", canvas, 0, 0, 96, 200);
         },
         {}},
        {"a text that fits",
         [](LayoutCheckTest& t, engine::GameObject* canvas) {
             t.AddText("T", canvas, "Jogar", 200, 50);
         },
         {}},
        {"a text that does not fit",
         [](LayoutCheckTest& t, engine::GameObject* canvas) {
             t.AddText("T", canvas, "abcdefghijklmnopqrstuvwxyz", 50, 10);
         },
         {"Canvas/T: its text does not fit: [286, 24] drawn in [50, 10]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases change the density and the safe area, which outlive them, so each one starts
        // from the same screen. At 160 dpi a pixel is one dp.
        engine::Screen::SetSize(1000, 1000);
        engine::Screen::SetDpi(160);
        engine::Screen::ClearSafeArea();
        engine::GameObject* canvas = m_scene.CreateUiObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        c.build(*this, canvas);
        // The check reads the rectangles as laid out, so the new objects get a frame first.
        RunFrames(1);

        const std::vector<std::string> lines = app::LayoutCheck::Violations();

        // An ASSERT, because the loop below reads both lists by the same index.
        ASSERT_EQ(lines.size(), c.lines.size()) << testing::PrintToString(lines);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_THAT(lines[i], HasSubstr(c.lines[i]));
        }
        // Inactive objects are not checked, so switching the canvas off keeps this case's widgets
        // out of the next case's lines.
        canvas->SetActive(false);
    }
}

} // namespace
