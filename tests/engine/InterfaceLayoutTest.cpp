// The interface layout: where scales and canvas scalers put widgets, what covers what, and that
// an update recomputes only what a change touched.
#include "engine/InterfaceLayout.hpp"

#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/CanvasScaler.hpp"
#include "engine/FontMeasure.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Screen.hpp"
#include "engine/Text.hpp"
#include "engine/Tween.hpp"
#include "support/EngineTest.hpp"

#include <functional>
#include <gmock/gmock.h>
#include <string>

namespace {

using engine::InterfaceLayout;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;

// The cast is unchecked. It holds for objects made as interface objects, as the helpers here do;
// an object with a plain transform must not be passed.
RectTransform* RectOf(engine::GameObject* object) {
    return static_cast<RectTransform*>(object->GetTransform());
}

// Sets the screen's size and density before each test, since both are global and some tests change
// them. At 160 dpi one density-independent unit is one pixel.
class InterfaceLayoutTest : public testing_support::EngineTest {
protected:
    InterfaceLayoutTest() : m_scene(MakeScene()) {
        engine::Screen::SetSize(1000, 1000);
        engine::Screen::SetDpi(160);
    }

    engine::GameObject* AddCanvas(const char* name, int sortingOrder = 0) {
        engine::GameObject* canvas = m_scene.CreateUiObject(name);
        canvas->AddComponent<engine::Canvas>()->SortingOrder = sortingOrder;
        return canvas;
    }
    // Centred on its parent's centre, `offset` away.
    engine::GameObject* AddCentred(const char* name, engine::GameObject* parent, Vector2 offset,
                                   Vector2 size) {
        // The anchors and pivot keep their defaults, which place the object's centre at the
        // parent's centre plus the offset. AddImage below measures from the lower left corner
        // instead.
        engine::GameObject* object = m_scene.CreateUiObject(name, parent->GetTransform());
        RectOf(object)->AnchoredPosition = offset;
        RectOf(object)->SizeDelta = size;
        return object;
    }
    engine::GameObject* AddImage(const char* name, engine::GameObject* parent, float x, float y,
                                 float size = 100) {
        engine::GameObject* object = AddWidget(m_scene, name, parent, x, y, size, size);
        object->AddComponent<engine::Image>();
        return object;
    }

    static InterfaceLayout& Layout() { return InterfaceLayout::Current(); }
    // Needs no Update before it: the tests change a transform and read the rectangle at once,
    // expecting the new value.
    static Rect ScreenOf(engine::GameObject* object) { return Layout().ScreenRect(*object); }
    // Updates first so that the hit reflects changes made just before. This also replaces the
    // count in LastRecomputed, so read that count before calling this.
    static std::string HitName(Vector2 at) {
        Layout().Update();
        engine::GameObject* hit = Layout().HitAt(at);
        return hit ? hit->GetName() : "nothing";
    }

    engine::Scene m_scene;
};

TEST_F(InterfaceLayoutTest, ScalesApplyAboutEachPivotToTheWholeSubtree) {
    // Each case sets the pivot and both scales, so no case depends on what the one before it left
    // behind.
    struct Case {
        const char* what;
        Vector2 parentPivot;
        engine::Vector3 parentScale;
        engine::Vector3 childScale;
        Rect parent; // on the screen
        Rect child;
    };
    // A 200 x 200 panel at the screen's centre holds a 100 x 100 child 80 units right of the
    // panel's centre.
    const Case cases[] = {
        {"no scale",
         {0.5f, 0.5f},
         {1, 1, 1},
         {1, 1, 1},
         {400, 400, 200, 200},
         {530, 450, 100, 100}},
        {"the panel halved about its centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f, 1},
         {1, 1, 1},
         {450, 450, 100, 100},
         {515, 475, 50, 50}},
        {"the panel doubled about its lower left corner",
         {0, 0},
         {2, 2, 1},
         {1, 1, 1},
         {500, 500, 400, 400},
         {760, 600, 200, 200}},
        {"halved, the child doubled back about its own centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f, 1},
         {2, 2, 1},
         {450, 450, 100, 100},
         {490, 450, 100, 100}},
        {"squeezed in width only",
         {0.5f, 0.5f},
         {0.5f, 1, 1},
         {1, 1, 1},
         {450, 400, 100, 200},
         {515, 450, 50, 100}},
    };
    engine::GameObject* canvas = AddCanvas("Canvas");
    engine::GameObject* panel = AddCentred("Panel", canvas, {}, {200, 200});
    engine::GameObject* child = AddCentred("Child", panel, {80, 0}, {100, 100});
    for (const Case& c : cases) {
        // The anchored position places the pivot, not the centre. With the pivot at (0, 0) the
        // panel's lower left corner moves to (500, 500), and doubling then stretches it up to 900.
        RectOf(panel)->Pivot = c.parentPivot;
        RectOf(panel)->LocalScale = c.parentScale;
        RectOf(child)->LocalScale = c.childScale;
        // The numbers are built from halves and doubles, which floats hold exactly, so the
        // rectangles can be compared without a tolerance.
        EXPECT_EQ(ScreenOf(panel), c.parent) << c.what;
        // The child's offset is scaled along with its size. In the halved panel its centre lies at
        // 500 + 80 * 0.5 = 540 and its width is 50, so it starts at 515. Doubling the child again
        // gives a width of 100 about the same centre, so it starts at 490.
        EXPECT_EQ(ScreenOf(child), c.child) << c.what;
    }
}

TEST_F(InterfaceLayoutTest, ACanvasScalerSetsTheSizeOfItsUnits) {
    using Mode = engine::CanvasScaler::ScaleMode;
    struct Case {
        const char* what;
        int width, height;
        float dpi;
        Mode mode;
        // 0 follows the width, 1 the height, and values between blend the two ratios.
        float match;
        // Screen scaling blends the ratios as powers: 2160 / 1080 = 2 and 1920 / 1920 = 1 give
        // 2^0.5 * 1^0.5 = 1.414 halfway. In landscape 1.778 and 0.5625 cancel out to 1. Physical
        // size is dpi / 160, so 560 gives 3.5.
        float scale; // pixels per unit
    };
    // Against the 1080 x 1920 reference.
    const Case cases[] = {
        {"pixels", 720, 1280, 320, Mode::ConstantPixelSize, 0, 1},
        {"the reference itself", 1080, 1920, 440, Mode::ScaleWithScreenSize, 0.5f, 1},
        {"a small phone, width", 720, 1280, 320, Mode::ScaleWithScreenSize, 0, 2.0f / 3},
        {"twice as wide, matching width", 2160, 1920, 160, Mode::ScaleWithScreenSize, 0, 2},
        {"twice as wide, matching height", 2160, 1920, 160, Mode::ScaleWithScreenSize, 1, 1},
        {"twice as wide, halfway in log space", 2160, 1920, 160, Mode::ScaleWithScreenSize, 0.5f,
         1.41421356f},
        {"landscape, halfway", 1920, 1080, 160, Mode::ScaleWithScreenSize, 0.5f, 1},
        {"a match beyond 1 counts as 1", 2160, 1920, 160, Mode::ScaleWithScreenSize, 7, 1},
        {"dp at 320 dpi", 720, 1280, 320, Mode::ConstantPhysicalSize, 0, 2},
        {"dp at 560 dpi", 1440, 3200, 560, Mode::ConstantPhysicalSize, 0, 3.5f},
        {"an empty screen keeps units of a pixel", 0, 0, 160, Mode::ScaleWithScreenSize, 0.5f, 1},
    };
    engine::GameObject* canvas = AddCanvas("Canvas");
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    // 10 units in from the lower left corner, 100 units a side.
    engine::GameObject* widget = AddImage("Widget", canvas, 10, 10);
    for (const Case& c : cases) {
        engine::Screen::SetSize(c.width, c.height);
        engine::Screen::SetDpi(c.dpi);
        scaler->UiScaleMode = c.mode;
        scaler->MatchWidthOrHeight = c.match;
        // Looked up again in every case, after the screen and scaler have changed, and not kept
        // from one case to the next.
        const InterfaceLayout::Item* item = Layout().Find(*canvas);
        ASSERT_NE(item, nullptr);
        EXPECT_FLOAT_EQ(item->toScreen.x, c.scale) << c.what;
        // The canvas always spans the screen, so its size in units is the pixels divided by the
        // scale: 720 / (2/3) = 1080 units for the small phone.
        const Rect units = RectOf(canvas)->GetRect();
        EXPECT_NEAR(units.width, c.width / c.scale, 1e-3) << c.what;
        EXPECT_NEAR(units.height, c.height / c.scale, 1e-3) << c.what;
        const Rect drawn = ScreenOf(widget);
        // Both the position and the size grow with the scale, so at 3.5 the widget starts at 35
        // pixels and is 350 wide. The tolerance is for scales such as 2/3 that floats can't hold
        // exactly.
        EXPECT_NEAR(drawn.x, 10 * c.scale, 1e-3) << c.what;
        EXPECT_NEAR(drawn.width, 100 * c.scale, 1e-3) << c.what;
    }
}

TEST_F(InterfaceLayoutTest, SortingOrdersAndGroupsDecideWhatTakesThePointer) {
    engine::GameObject* below = AddCanvas("Below", 0);
    AddImage("Button", below, 100, 100)->AddComponent<engine::Button>();
    engine::GameObject* equal = AddCanvas("Equal", 0); // made later: drawn over "Below"
    AddImage("Later", equal, 150, 150);
    engine::GameObject* dialog = AddCanvas("Dialog", 5);
    // The dialog has no widgets at all, so any hit on it comes from the group alone.
    auto* group = dialog->AddComponent<engine::CanvasGroup>();
    EXPECT_EQ(HitName({120, 120}), "Dialog") << "a blocking group covers the whole screen";
    EXPECT_EQ(Layout().CoveringOrder(), 5);

    // (120, 120) lies in the button only, while (160, 160) lies in both widgets, where the canvas
    // made later wins at equal order.
    group->BlocksRaycasts = false;
    EXPECT_EQ(HitName({120, 120}), "Button");
    EXPECT_EQ(HitName({160, 160}), "Later");
    EXPECT_EQ(Layout().CoveringOrder(), std::nullopt);

    group->BlocksRaycasts = true;
    group->Alpha = 0;
    EXPECT_EQ(HitName({120, 120}), "Button") << "a hidden dialog takes nothing";
    group->Alpha = 1;
    // The group still blocks, but now from beneath. It loses to widgets of the other canvases and
    // takes only points such as (500, 500) that they leave free.
    dialog->GetComponent<engine::Canvas>()->SortingOrder = -1;
    EXPECT_EQ(HitName({160, 160}), "Later") << "the dialog went below the others";
    EXPECT_EQ(HitName({500, 500}), "Dialog");
    // Must hold before front() is read. The list runs from the lowest canvas to the highest, so
    // the dialog at -1 comes first.
    ASSERT_EQ(Layout().Canvases().size(), 3u);
    EXPECT_EQ(Layout().Canvases().front().canvas->GetGameObject(), dialog);
}

TEST_F(InterfaceLayoutTest, ASceneOnItsWayOutTakesNoTapsFromTheMomentItsUnloadIsQueued) {
    AddImage("Button", AddCanvas("Canvas"), 100, 100);
    EXPECT_EQ(HitName({150, 150}), "Button");
    // No frame runs between this call and the checks, so the scene's canvases must drop out of the
    // layout while the unload is still waiting.
    engine::SceneManager::UnloadSceneAsync("Test");
    EXPECT_EQ(HitName({150, 150}), "nothing");
    EXPECT_TRUE(Layout().Canvases().empty());
}

TEST_F(InterfaceLayoutTest, AnUpdateRecomputesOnlyWhatAChangeTouched) {
    // Canvas (1) > Panel (2) > A (3, a text), B (4); C (5).
    engine::GameObject* canvas = AddCanvas("Canvas");
    // The panel spans 300 to 700, which puts A at (300, 300) and B at (500, 300).
    engine::GameObject* panel = AddCentred("Panel", canvas, {}, {400, 400});
    auto* group = panel->AddComponent<engine::CanvasGroup>();
    engine::GameObject* a = AddImage("A", panel, 0, 0);
    auto* text = a->AddComponent<engine::Text>();
    engine::GameObject* b = AddImage("B", panel, 200, 0);
    engine::GameObject* c = AddImage("C", canvas, 800, 800);
    // A font whose every line is 50 pixels wide.
    struct Wide : engine::FontMeasure {
        float LineWidth(std::string_view, float, bool) const override { return 50; }
    } wide;
    // Takes in the building of the tree, so that the first case, which changes nothing, really
    // counts 0.
    Layout().Update();
    struct Case {
        const char* what;
        std::function<void()> change;
        std::size_t recomputed;
        std::function<bool()> holds;
    };
    // The cases run in order on one tree and build on each other: the scale case starts from the
    // panel already moved by 100. Adding, removing or reordering a case changes the rectangles
    // expected after it.
    const Case cases[] = {
        {"nothing", [] {}, 0, [] { return true; }},
        {"a leaf's size",
         [&] {
             RectOf(c)->SizeDelta = {50, 50};
         },
         1,
         [&] {
             // At 50 units a side C ends at 850, so 820 is still inside and 870 is not.
             return ScreenOf(c) == Rect{800, 800, 50, 50} && HitName({820, 820}) == "C" &&
                    HitName({870, 870}) == "nothing";
         }},
        {"the same size again",
         [&] {
             RectOf(c)->SizeDelta = {50, 50};
         },
         0, [] { return true; }},
        {"a parent's position",
         [&] {
             // The count of 3 is the panel with A and B. Canvas and C aren't below the panel and
             // must be left alone.
             RectOf(panel)->AnchoredPosition = {100, 0};
         },
         3,
         [&] {
             return ScreenOf(a) == Rect{400, 300, 100, 100} && HitName({410, 310}) == "A";
         }},
        {"a parent's scale",
         [&] {
             RectOf(panel)->LocalScale = {0.5f, 0.5f, 1};
         },
         3,
         [&] {
             // The panel's centre is at (600, 500) after the move. Halved, the panel starts at
             // (500, 400) and A covers 500 to 550. (560, 460) lies between A and B, where the
             // panel itself is hit because its group blocks.
             return ScreenOf(a) == Rect{500, 400, 50, 50} && HitName({510, 410}) == "A" &&
                    HitName({560, 460}) == "Panel";
         }},
        {"an object deactivated", [&] { b->SetActive(false); }, 1,
         [&] { return !Layout().Find(*b)->shown && Layout().Find(*a)->shown; }},
        {"a group's alpha", [&] { group->Alpha = 0; }, 3,
         [&] { return !Layout().Find(*a)->shown; }},
        {"a group enabled again", [&] { group->Alpha = 1; }, 3,
         [&] { return Layout().Find(*a)->shown; }},
        {"a text's letters", [&] { text->SetText("Jogar"); }, 1,
         [&] { return Layout().Find(*a)->measured.size.x > 0; }},
        {"an image disabled", [&] { c->GetComponent<engine::Image>()->SetEnabled(false); }, 1,
         [&] {
             // The image was all that made C take the pointer, so its place is now empty. The next
             // case adds a button, which takes the pointer without an enabled image.
             return !Layout().Find(*c)->takesPointer && HitName({820, 820}) == "nothing";
         }},
        {"a button added", [&] { c->AddComponent<engine::Button>(); }, 5,
         [&] {
             return HitName({820, 820}) == "C";
         }},
        {"a canvas's sorting order",
         [&] { canvas->GetComponent<engine::Canvas>()->SortingOrder = 3; }, 5, [] { return true; }},
        {"the screen's size", [] { engine::Screen::SetSize(800, 800); }, 5,
         [&] {
             // C is anchored to the lower left corner, so it keeps its place even though the
             // smaller screen now ends there.
             return ScreenOf(c) == Rect{800, 800, 50, 50};
         }},
        {"the font measure", [&] { engine::TextMetrics::InstallFontMeasure(wide); }, 5,
         [&] { return Layout().Find(*a)->measured.size.x == 50; }},
    };
    for (const Case& change : cases) {
        change.change();
        Layout().Update();
        // Read before holds() runs, because several of those checks call HitName, which updates
        // again and would replace the count.
        EXPECT_EQ(Layout().LastRecomputed(), change.recomputed) << change.what;
        EXPECT_TRUE(change.holds()) << change.what;
        // A second update with no change must find nothing to do, which shows that the first one
        // cleared every mark the change had left.
        Layout().Update();
        EXPECT_EQ(Layout().LastRecomputed(), 0u) << change.what << ", read again";
    }
    // The loop uses EXPECT and not ASSERT, so a failing case doesn't return early and this line is
    // still reached while the measure exists.
    engine::TextMetrics::UninstallFontMeasure(wide);
}

TEST_F(InterfaceLayoutTest, ATweenedScaleMovesWhereTheWidgetIsOnEveryFrame) {
    engine::GameObject* button = AddCentred("Button", AddCanvas("Canvas"), {}, {200, 100});
    // The tween writes the transform's scale and the layout has to notice by itself. The button
    // begins at (400, 450) with 200 x 100 and shrinks about its centre, (500, 500), to start at
    // (450, 475).
    engine::ScaleTo(*button->GetTransform(), {0.5f, 0.5f, 1}, 0.1f);
    RunFrames(100);
    EXPECT_EQ(ScreenOf(button), (Rect{450, 475, 100, 50}));
}

TEST_F(InterfaceLayoutTest, ATextThatDoesNotFitIsOneLineForEachScreenSize) {
    // 40 x 20 units are far too small for the text, so each of the frames below finds it too big.
    engine::GameObject* label = AddCentred("Label", AddCanvas("Canvas"), {}, {40, 20});
    label->AddComponent<engine::Text>()->SetText("Entrar anonimamente");
    RunFrames(3);
    // ElementsAre allows exactly one line, so the three frames must not repeat the error.
    EXPECT_THAT(ErrorLines(), testing::ElementsAre(testing::HasSubstr(
                                  "the text of Canvas/Label does not fit its rectangle on "
                                  "1000x1000")));
    // The label keeps its size in units, but the new screen size counts as a new case and is
    // reported once more. That makes two errors in all after six frames.
    engine::Screen::SetSize(720, 1280);
    RunFrames(3);
    EXPECT_EQ(CountErrors(), 2);
    EXPECT_EQ(CountLog("on 720x1280"), 1);
}

} // namespace
