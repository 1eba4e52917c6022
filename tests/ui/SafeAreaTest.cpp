/*
 * Checks how a SafeArea panel turns the screen's safe area into anchors, which are fractions of
 * the full screen size, and when it does so again. The fixture puts the screen, the dpi and a
 * shared banner flag into a known state before each test. AddPanel then wakes a configured panel
 * under the canvas. Tests change the screen or the flag, run frames, and read either the resulting
 * anchors or the number of "New safe area" log lines. Because those counts include the application
 * on waking, a test that wants only later ones clears the log first.
 */
#include "ui/SafeArea.hpp"

#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "framework/core/Bool.hpp"
#include "support/EngineTest.hpp"

#include <functional>
#include <memory>

namespace {

using engine::Rect;
using engine::Vector2;
using Pellick::SafeArea;

constexpr float WIDTH = 1080;
constexpr float HEIGHT = 2340;
// A dp is 1/160 of an inch, so 50 * 440 / 160 = 137.5 pixels. The value holds only while the
// fixture sets the dpi to 440.
constexpr float BANNER = 137.5f; // 50 dp at 440 dpi

class SafeAreaTest : public testing_support::EngineTest {
protected:
    SafeAreaTest() : scene(MakeScene()) {
        engine::Screen::SetSize(1080, 2340);
        engine::Screen::SetDpi(440);
        // The rectangle is x, y, width, height from the bottom left: the lower edge is at 100 and
        // the upper at 100 + 2140 = 2240, which leaves 100 pixels free at the top too.
        engine::Screen::SetSafeArea({0, 100, 1080, 2140});
        canvas = scene.CreateUiObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        banner->Value = false;
    }

    // The panel's fields are set before it wakes, as a scene sets them.
    SafeArea* AddPanel(const std::function<void(SafeArea&)>& setUp = {}) {
        engine::GameObject* object = scene.CreateUiObject("Panel", canvas->GetTransform());
        object->SetActive(false);
        auto* safeArea = object->AddComponent<SafeArea>();
        // Every panel shares this one flag, so writing banner->Value later also reaches panels
        // that are already awake.
        safeArea->isShowingBanner = banner;
        if (setUp) {
            setUp(*safeArea);
        }
        object->SetActive(true);
        return safeArea;
    }

    // Inside the fixture and its tests this name hides the engine::Rect type, so code there has to
    // write the type in full.
    static engine::RectTransform& Rect(SafeArea& safeArea) { return *safeArea.Panel; }

    engine::Scene scene;
    engine::GameObject* canvas;
    std::shared_ptr<Bool> banner = std::make_shared<Bool>();
};

TEST_F(SafeAreaTest, AnchorsFollowTheSafeAreaAndTheBannerRaisesOnlyTheLowerEdge) {
    EXPECT_FLOAT_EQ(SafeArea::adHeight(), BANNER);
    for (const bool showing : {true, false}) {
        SCOPED_TRACE(showing);
        banner->Value = showing;
        SafeArea& safeArea = *AddPanel();
        // With the banner the edge is 237.5 / 2340, about 0.101; without it 100 / 2340, about
        // 0.043. The upper edge stays at 2240 / 2340 in both passes.
        const float lower = showing ? (100 + BANNER) / HEIGHT : 100 / HEIGHT;
        EXPECT_FLOAT_EQ(Rect(safeArea).AnchorMin->x, 0);
        EXPECT_FLOAT_EQ(Rect(safeArea).AnchorMin->y, lower);
        EXPECT_FLOAT_EQ(Rect(safeArea).AnchorMax->x, 1);
        EXPECT_FLOAT_EQ(Rect(safeArea).AnchorMax->y, 2240 / HEIGHT);
    }
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(SafeAreaTest, ReappliesOnTheNextFrameAfterAChangeAndNeverWhenNothingChanged) {
    // The changes add up: nothing is reset between cases, so the safe area case already runs with
    // the banner on. Each new panel first applies the state its predecessors left.
    const struct {
        const char* what;
        std::function<void(bool&)> change;
    } cases[] = {
        {"banner on", [](bool& flag) { flag = true; }},
        {"safe area",
         [](bool&) {
             engine::Screen::SetSafeArea({0, 120, 1080, 2100});
         }},
        {"screen size", [](bool&) { engine::Screen::SetSize(1080, 2400); }},
        {"orientation",
         [](bool&) {
             engine::Screen::SetOrientation(engine::ScreenOrientation::PortraitUpsideDown);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SafeArea* panel = AddPanel([](SafeArea& safeArea) { safeArea.Logging = true; });
        RunFrames(3);
        // Drops the line written when the panel woke, so the next count covers idle frames only.
        ClearLog();
        RunFrames(3);
        EXPECT_EQ(CountLog("New safe area"), 0) << "nothing changed";

        c.change(banner->Value);
        RunFrames(1);
        EXPECT_EQ(CountLog("New safe area"), 1);
        // Further frames show that the change was applied once and not again on each frame.
        RunFrames(3);
        EXPECT_EQ(CountLog("New safe area"), 1);
        // A panel left alive would log the next case's change as well and make its count 2. The
        // frame lets the destruction take effect.
        engine::Object::Destroy(panel->GetGameObject());
        RunFrames(1);
    }
}

TEST_F(SafeAreaTest, ScreenSettersThatChangeNothingApplyNothingAndAnOutsideAreaIsUndone) {
    SafeArea* panel = AddPanel([](SafeArea& safeArea) { safeArea.Logging = true; });
    ClearLog();
    engine::Screen::SetSize(1080, 2340);
    engine::Screen::SetSafeArea({0, 100, 1080, 2140});
    RunFrames(2);
    EXPECT_EQ(CountLog("New safe area"), 0);

    // Applies the whole screen directly, behind the back of the per-frame check, which then finds
    // an area other than the screen's and restores it.
    panel->ApplySafeArea({0, 0, 1080, 2340});
    ASSERT_FLOAT_EQ(panel->Panel->AnchorMin->y, 0);
    RunFrames(1);
    EXPECT_FLOAT_EQ(panel->Panel->AnchorMin->y, 100 / HEIGHT) << "the platform's area again";
    // One line from the direct call and one from the restoring frame; the idle frames before them
    // added none.
    EXPECT_EQ(CountLog("New safe area"), 2);
}

TEST_F(SafeAreaTest, WithoutConformingAnAxisThePanelSpansTheWholeScreenAlongIt) {
    // Insets of 60 on both sides (60 + 960 = 1020 of 1080) make the x axis differ from the full
    // width, so ignoring it becomes visible.
    engine::Screen::SetSafeArea({60, 100, 960, 2140});
    const struct {
        bool conformX, conformY;
        Vector2 min, max;
    } cases[] = {
        {true, true, {60 / WIDTH, 100 / HEIGHT}, {1020 / WIDTH, 2240 / HEIGHT}},
        {false, true, {0, 100 / HEIGHT}, {1, 2240 / HEIGHT}},
        {true, false, {60 / WIDTH, 0}, {1020 / WIDTH, 1}},
        {false, false, {0, 0}, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.conformX << c.conformY);
        SafeArea& safeArea = *AddPanel([&c](SafeArea& s) {
            s.ConformX = c.conformX;
            s.ConformY = c.conformY;
        });
        EXPECT_FLOAT_EQ(Rect(safeArea).AnchorMin->x, c.min.x);
        EXPECT_FLOAT_EQ(Rect(safeArea).AnchorMin->y, c.min.y);
        EXPECT_FLOAT_EQ(Rect(safeArea).AnchorMax->x, c.max.x);
        EXPECT_FLOAT_EQ(Rect(safeArea).AnchorMax->y, c.max.y);
    }
}

TEST_F(SafeAreaTest, LogsEachApplicationWithTheAreaAfterConformingAndTheScreen) {
    engine::Screen::SetSafeArea({60, 100, 960, 2140});
    banner->Value = true;
    AddPanel([](SafeArea& safeArea) {
        safeArea.Logging = true;
        safeArea.ConformX = false;
    });
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(LogLines()[0].level, engine::LogLevel::Info);
    // x and w span the full width because ConformX is off. With the banner counted in, y would
    // read 237.5 instead of 100.
    EXPECT_EQ(LogLines()[0].text, "New safe area applied to Panel: x=0, y=100, w=1080, h=2140 on "
                                  "full extents w=1080, h=2340")
        << "the area before the banner is added";
}

// An area that would put a corner below or left of the screen is not applied.
TEST_F(SafeAreaTest, AZeroSizedScreenOrANegativeFractionLeavesTheAnchorsAlone) {
    // Each area row makes just one corner coordinate negative. In "lower x" the right edge is
    // still -10 + 1080 = 1070, while in "upper y" the top edge is 100 - 200 = -100.
    const struct {
        const char* what;
        std::pair<int, int> size;
        engine::Rect area;
    } cases[] = {
        {"no width", {0, 2340}, {0, 100, 1080, 2140}},
        {"no height", {1080, 0}, {0, 100, 1080, 2140}},
        {"lower x", {1080, 2340}, {-10, 100, 1080, 2140}},
        {"lower y", {1080, 2340}, {0, -10, 1080, 2140}},
        {"upper x", {1080, 2340}, {0, 100, -10, 2140}},
        {"upper y", {1080, 2340}, {0, 100, 1080, -200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Screen::SetSize(c.size.first, c.size.second);
        engine::Screen::SetSafeArea(c.area);
        SafeArea& safeArea = *AddPanel([](SafeArea& s) {
            auto* rect = static_cast<engine::RectTransform*>(s.GetTransform());
            // Unusual anchors, so that untouched ones cannot be mistaken for a result such as 0 or
            // 1.
            rect->AnchorMin = {0.2f, 0.3f};
            rect->AnchorMax = {0.7f, 0.8f};
        });
        RunFrames(1);
        EXPECT_EQ(Rect(safeArea).AnchorMin, (Vector2{0.2f, 0.3f}));
        EXPECT_EQ(Rect(safeArea).AnchorMax, (Vector2{0.7f, 0.8f}));
    }
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(SafeAreaTest, AnObjectWithoutARectTransformIsDestroyedWithOneErrorLine) {
    engine::GameObject* object = scene.CreateGameObject("NotAPanel");
    // The Ref can be tested after the object is gone, which the raw pointer cannot.
    const engine::Ref<engine::GameObject> ref(object);
    object->AddComponent<SafeArea>();
    RunFrames(2);
    EXPECT_FALSE(ref);
    ASSERT_EQ(CountErrors(), 1);
    EXPECT_TRUE(ErrorLines()[0].ends_with("NotAPanel")) << ErrorLines()[0];
}

} // namespace
