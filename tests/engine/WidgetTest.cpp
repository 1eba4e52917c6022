/*
 * Checks button clicks, rectangle layout and video playback, with one fixture for each. The
 * fixtures take their scenes from the shared test base and offer a helper that builds the object
 * under test, so a test sets fields, acts and compares. Several tests walk a table of cases inside
 * one fixture object, so counters live on from case to case and are either compared as differences
 * or reset. Click and layout results are asked for directly, without running a frame, while the
 * video tests move time forward by running frames of 1/60 s.
 */
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/GameObject.hpp"
#include "engine/InterfaceLayout.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/VideoPlayer.hpp"
#include "support/EngineTest.hpp"

#include <functional>
#include <gmock/gmock.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::RectTransform;
using engine::Vector2;
using testing::ElementsAre;

// ---- Button ---------------------------------------------------------------------------------

// canvas > outer (group) > inner (group) > button (with a group of its own, disabled unless a
// case turns it on).
struct ButtonTree {
    // Plain pointers into the scene passed to Build. The struct owns nothing, so it may be used
    // only while those objects exist.
    engine::GameObject* canvas;
    engine::GameObject* outer;
    engine::GameObject* inner;
    engine::GameObject* host;
    engine::CanvasGroup* outerGroup;
    engine::CanvasGroup* innerGroup;
    engine::CanvasGroup* ownGroup;
    engine::Button* button;
};

class ButtonTest : public testing_support::EngineTest {
protected:
    // Builds the chain from the root down, because each object needs its parent's transform when
    // it is created. The three groups sit at different distances from the button, which lets a
    // case tell the nearest one from those above it.
    ButtonTree Build(engine::Scene scene) {
        ButtonTree t{};
        t.canvas = scene.CreateUiObject("canvas");
        t.canvas->AddComponent<engine::Canvas>();
        t.outer = scene.CreateUiObject("outer", t.canvas->GetTransform());
        t.outerGroup = t.outer->AddComponent<engine::CanvasGroup>();
        t.inner = scene.CreateUiObject("inner", t.outer->GetTransform());
        t.innerGroup = t.inner->AddComponent<engine::CanvasGroup>();
        t.host = scene.CreateUiObject("button", t.inner->GetTransform());
        t.ownGroup = t.host->AddComponent<engine::CanvasGroup>();
        // Switched off so that the untouched tree tests the ancestors alone. A case that needs
        // this group has to enable it as well as set its flags.
        t.ownGroup->SetEnabled(false);
        t.button = t.host->AddComponent<engine::Button>();
        // The listener holds the fixture pointer, so the buttons of all trees built in one test
        // add to the same counter.
        t.button->OnClick.AddListener([this] { ++clicks; });
        return t;
    }

    // Not reset between the cases of a test, so a loop has to compare it with the value from
    // before its own click.
    int clicks = 0;
};

// A click must pass the button's own state, the active state of its objects and the groups from
// its own object upward. Each case changes the tree in one way and states whether the click still
// gets through.
TEST_F(ButtonTest, ClickReachesListenersOnlyWhenNothingShutsTheButtonOff) {
    struct Case {
        const char* name;
        std::function<void(ButtonTree&)> setup;
        bool reaches;
    };
    const std::vector<Case> cases = {
        {"untouched", [](ButtonTree&) {}, true},
        {"button not interactable", [](ButtonTree& t) { t.button->Interactable = false; }, false},
        {"button disabled", [](ButtonTree& t) { t.button->SetEnabled(false); }, false},
        {"button object inactive", [](ButtonTree& t) { t.host->SetActive(false); }, false},
        {"ancestor inactive", [](ButtonTree& t) { t.outer->SetActive(false); }, false},
        {"outer group not interactable", [](ButtonTree& t) { t.outerGroup->Interactable = false; },
         false},
        {"outer group lets taps through",
         [](ButtonTree& t) { t.outerGroup->BlocksRaycasts = false; }, false},
        {"group on the button's own object",
         [](ButtonTree& t) {
             // Both lines are needed: Build leaves this group disabled, and a disabled group would
             // not block the click.
             t.ownGroup->SetEnabled(true);
             t.ownGroup->Interactable = false;
         },
         false},
        {"disabled group has no say",
         [](ButtonTree& t) {
             // The flag alone would block the click, as an earlier case shows. Disabling the group
             // afterwards must take that effect away.
             t.outerGroup->Interactable = false;
             t.outerGroup->SetEnabled(false);
         },
         true},
        {"inner group ignores the outer one",
         [](ButtonTree& t) {
             // The walk goes upward from the button, meets the inner group first and ends there,
             // so the outer group's flag is not reached.
             t.outerGroup->Interactable = false;
             t.innerGroup->IgnoreParentGroups = true;
         },
         true},
        {"ignoring parents does not exempt the group itself",
         [](ButtonTree& t) {
             // The flag cuts off the groups above, but the inner group's own settings still count,
             // so its BlocksRaycasts stops the click.
             t.innerGroup->IgnoreParentGroups = true;
             t.innerGroup->BlocksRaycasts = false;
         },
         false},
        {"a disabled group cannot cut the walk short",
         [](ButtonTree& t) {
             // The same set-up as the case where the inner group ignores the outer one, except
             // that the inner group is disabled. Its IgnoreParentGroups must then be skipped too,
             // and the walk goes on to the outer group, which blocks.
             t.outerGroup->Interactable = false;
             t.innerGroup->IgnoreParentGroups = true;
             t.innerGroup->SetEnabled(false);
         },
         false},
        {"an ignoring group on the button's object shuts out all above it",
         [](ButtonTree& t) {
             // Two groups above would each block the click by a different flag. The group on the
             // button's own object ends the walk before either is asked.
             t.outerGroup->Interactable = false;
             t.ownGroup->SetEnabled(true);
             t.ownGroup->IgnoreParentGroups = true;
             t.innerGroup->BlocksRaycasts = false;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene and tree for each case, so flags set by one case cannot reach the next.
        ButtonTree t = Build(MakeScene(c.name));
        c.setup(t);
        // Earlier cases have already raised the counter, so only the difference belongs to this
        // click.
        const int before = clicks;
        EXPECT_EQ(t.button->Click(), c.reaches);
        EXPECT_EQ(clicks - before, c.reaches ? 1 : 0);
        // Click and IsInteractable have to agree: a button that reports itself interactable must
        // accept the click, and the other way round.
        EXPECT_EQ(t.button->IsInteractable(), c.reaches);
    }
}

// Neither an inactive ancestor nor a disabled component may leave a lasting mark on the button.
// The final count of 1 also shows that the refused click did not reach the listener late.
TEST_F(ButtonTest, ReEnablingRestoresClicks) {
    ButtonTree tree = Build(MakeScene());
    tree.outer->SetActive(false);
    EXPECT_FALSE(tree.button->Click());
    tree.outer->SetActive(true);
    tree.button->SetEnabled(false);
    tree.button->SetEnabled(true);
    EXPECT_TRUE(tree.button->Click());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ListenersChangingTheListDuringAClick) {
    ButtonTree tree = Build(MakeScene());
    std::vector<std::string> calls;
    auto& event = tree.button->OnClick;
    // Drops the counting listener that Build added, so calls records just the listeners registered
    // below.
    event.RemoveAllListeners();
    // Declared ahead of the lambdas, which capture them by reference. Each id is filled in when
    // AddListener returns and is read during a later click, so the listeners see the final values.
    engine::Event<>::Id self = 0, victim = 0;
    self = event.AddListener([&] {
        calls.push_back("self");
        event.RemoveListener(self);
    });
    // Runs in both clicks. In the second one it removes an id that is already gone, which must do
    // no harm, and adds a second "late" listener that has to wait for a third click. That is why
    // "late" appears once in the second list.
    event.AddListener([&] {
        calls.push_back("remover");
        event.RemoveListener(victim);
        event.AddListener([&] { calls.push_back("late"); });
    });
    victim = event.AddListener([&] { calls.push_back("victim"); });

    EXPECT_TRUE(tree.button->Click());
    EXPECT_THAT(calls, ElementsAre("self", "remover"))
        << "a removed listener is not called, an added one waits for the next click";
    // After the first click "self" and "victim" are gone and one "late" has been added, which
    // leaves "remover" and "late" for the second click.
    calls.clear();
    EXPECT_TRUE(tree.button->Click());
    EXPECT_THAT(calls, ElementsAre("remover", "late"));
}

// ---- RectTransform --------------------------------------------------------------------------

class RectTransformTest : public testing_support::EngineTest {
protected:
    // The fixed 800 by 600 screen is the base of the expected numbers below. Tests that resize it
    // work out new values for the new size.
    RectTransformTest() : scene(MakeScene()) {
        engine::Screen::SetSize(800, 600);
        canvas = scene.CreateUiObject("canvas");
        canvas->AddComponent<engine::Canvas>();
    }

    // The cast gives null when the object has no RectTransform. The tests use the result
    // unchecked, so they rely on CreateUiObject making one.
    RectTransform* Ui(const char* name, engine::GameObject* parent) {
        auto* object = scene.CreateUiObject(name, parent->GetTransform());
        return dynamic_cast<RectTransform*>(object->GetTransform());
    }

    static RectTransform* RectOf(engine::GameObject* object) {
        return dynamic_cast<RectTransform*>(object->GetTransform());
    }

    engine::Scene scene;
    engine::GameObject* canvas = nullptr;
};

TEST_F(RectTransformTest, RootCanvasIsTheScreen) {
    ASSERT_NE(RectOf(canvas), nullptr);
    // Its own anchors and size play no part.
    RectOf(canvas)->SizeDelta = {5, 5};
    RectOf(canvas)->Pivot = {0.5f, 0.5f};
    // With this pivot an ordinary widget of the same size would start at -400, -300. The root
    // canvas starts at 0, 0 instead.
    EXPECT_EQ(RectOf(canvas)->GetRect(), (engine::Rect{0, 0, 800, 600}));
    engine::Screen::SetSize(1080, 1920);
    EXPECT_EQ(RectOf(canvas)->GetRect(), (engine::Rect{0, 0, 1080, 1920}));
}

// On each axis the size is the distance between the anchors times the parent's size, plus
// SizeDelta. The rectangle is given relative to the pivot, so its origin is minus the pivot times
// the size.
TEST_F(RectTransformTest, RectFollowsAnchorsSizeDeltaAndPivot) {
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, sizeDelta;
        engine::Rect expected;
    };
    // For the first case the width is 800 - 20 = 780 and the origin -0.5 * 780 = -390. For
    // "stretched across only" the width is 800 + 10 = 810, while the height is just the 30 from
    // SizeDelta because the vertical anchors are equal.
    const Case cases[] = {
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {-390, -280, 780, 560}},
        {"stretched, pivot bottom left", {0, 0}, {1, 1}, {0, 0}, {-20, -40}, {0, 0, 780, 560}},
        {"stretched, pivot top right", {0, 0}, {1, 1}, {1, 1}, {-20, -40}, {-780, -560, 780, 560}},
        {"equal anchors", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {-50, -25, 100, 50}},
        {"equal anchors in a corner", {1, 0}, {1, 0}, {0, 1}, {100, 50}, {0, -50, 100, 50}},
        {"stretched across only", {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {10, 30}, {-405, 0, 810, 30}},
        {"partly stretched",
         {0.25f, 0},
         {0.75f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {-200, -150, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* rect = Ui(c.name, canvas);
        rect->AnchorMin = c.anchorMin;
        rect->AnchorMax = c.anchorMax;
        rect->Pivot = c.pivot;
        rect->SizeDelta = c.sizeDelta;
        rect->AnchoredPosition = {33, -17}; // moves the rectangle, never sizes it
        EXPECT_EQ(rect->GetRect(), c.expected);
    }
}

// The panel is 780 by 560, and half of its width without any delta gives 390 by 560. A rectangle
// must therefore be worked out through each parent up to the canvas.
TEST_F(RectTransformTest, SizeComesFromTheParentChain) {
    RectTransform* panel = Ui("panel", canvas);
    panel->AnchorMin = {0, 0};
    panel->AnchorMax = {1, 1};
    panel->SizeDelta = {-20, -40};
    RectTransform* half = Ui("half", panel->GetGameObject());
    half->AnchorMin = {0, 0};
    half->AnchorMax = {0.5f, 1};
    half->SizeDelta = {0, 0};
    half->Pivot = {0, 0};
    EXPECT_EQ(half->GetRect(), (engine::Rect{0, 0, 390, 560}));

    // A canvas below the root is sized like any other widget.
    half->GetGameObject()->AddComponent<engine::Canvas>();
    EXPECT_EQ(half->GetRect(), (engine::Rect{0, 0, 390, 560}));

    // The panel becomes 980 by 960 and its left half 490 by 960, with no field of either widget
    // touched and no frame run.
    engine::Screen::SetSize(1000, 1000);
    EXPECT_EQ(half->GetRect(), (engine::Rect{0, 0, 490, 960})) << "computed, not stored";
}

// Covers a parent without a rectangle and no parent at all. The anchors are stretched on purpose:
// there is no size to stretch over, so they must add nothing to the 30 by 40.
TEST_F(RectTransformTest, WithoutARectParentOnlySizeDeltaCounts) {
    auto* plain = scene.CreateGameObject("plain");
    auto* looseRoot = RectOf(scene.CreateUiObject("loose"));
    auto* underPlain = RectOf(scene.CreateUiObject("under plain", plain->GetTransform()));
    for (RectTransform* rect : {looseRoot, underPlain}) {
        SCOPED_TRACE(rect->GetGameObject()->GetName());
        rect->AnchorMin = {0, 0};
        rect->AnchorMax = {1, 1};
        rect->SizeDelta = {30, 40};
        rect->Pivot = {0, 0};
        EXPECT_EQ(rect->GetRect(), (engine::Rect{0, 0, 30, 40}));
    }
}

// The anchors' point lies between AnchorMin and AnchorMax at the share given by the pivot. For the
// panel that is the canvas centre 400, 300; moved by 33, -17 it is 433, 283, and half the size of
// 780 by 560 taken off leaves 43, 3.
TEST_F(RectTransformTest, ScreenRectPutsThePivotAtTheAnchorsPointMovedByThePosition) {
    RectTransform* panel = Ui("panel", canvas);
    panel->AnchorMin = {0, 0};
    panel->AnchorMax = {1, 1};
    panel->SizeDelta = {-20, -40};
    panel->AnchoredPosition = {33, -17};
    EXPECT_EQ(engine::InterfaceLayout::Current().ScreenRect(*panel->GetGameObject()),
              (engine::Rect{43, 3, 780, 560}));

    // In the panel's lower right corner, hanging from its pivot at the top left.
    RectTransform* corner = Ui("corner", panel->GetGameObject());
    // The panel's lower right corner is at 43 + 780 = 823, 3. The offset moves that to 813, 23,
    // and since the pivot is at the top the rectangle reaches 50 down from there, to -27.
    corner->AnchorMin = corner->AnchorMax = {1, 0};
    corner->Pivot = {0, 1};
    corner->SizeDelta = {100, 50};
    corner->AnchoredPosition = {-10, 20};
    EXPECT_EQ(engine::InterfaceLayout::Current().ScreenRect(*corner->GetGameObject()),
              (engine::Rect{813, -27, 100, 50}));

    // With the anchors apart and no offset, the pivot does not move the rectangle.
    RectTransform* part = Ui("part", canvas);
    part->AnchorMin = {0.25f, 0};
    part->AnchorMax = {0.75f, 0.5f};
    part->SizeDelta = {0, 0};
    // A pivot share p puts the point at 200 + p * 400, and the rectangle then starts p * 400
    // before it, so p cancels out and the left edge stays at 200.
    for (const Vector2 pivot : {Vector2{0, 0}, Vector2{1, 1}, Vector2{0.5f, 0.25f}}) {
        part->Pivot = pivot;
        EXPECT_EQ(engine::InterfaceLayout::Current().ScreenRect(*part->GetGameObject()),
                  (engine::Rect{200, 0, 400, 300}));
    }
    EXPECT_EQ(engine::InterfaceLayout::Current().ScreenRect(*canvas),
              (engine::Rect{0, 0, 800, 600}));
}

// The call has to find the SizeDelta that yields the wanted size under the present anchors: the
// size minus the anchors' share of the parent. Everything else must stay as it was.
TEST_F(RectTransformTest, SetSizeWithCurrentAnchorsChangesOneSizeDeltaAxis) {
    using Axis = RectTransform::Axis;
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax;
        Axis axis;
        float size;
        Vector2 sizeDelta; // expected afterwards, starting from {-20, -40}
    };
    // Across a fully stretched widget 500 - 800 gives -300, and down it 500 - 600 gives -100. With
    // equal anchors the share is zero, so SizeDelta is the size itself. Half stretched, 100 - 400
    // gives -300.
    const Case cases[] = {
        {"stretched, across", {0, 0}, {1, 1}, Axis::Horizontal, 500, {-300, -40}},
        {"stretched, down", {0, 0}, {1, 1}, Axis::Vertical, 500, {-20, -100}},
        {"equal anchors, across", {0.3f, 0.3f}, {0.3f, 0.3f}, Axis::Horizontal, 120, {120, -40}},
        {"equal anchors, down", {0.3f, 0.3f}, {0.3f, 0.3f}, Axis::Vertical, 70, {-20, 70}},
        {"half stretched, across", {0.5f, 0}, {1, 1}, Axis::Horizontal, 100, {-300, -40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* rect = Ui(c.name, canvas);
        rect->AnchorMin = c.anchorMin;
        rect->AnchorMax = c.anchorMax;
        // An uneven pivot and a non-zero position, so that a call which also moved the widget
        // would show up in the checks below.
        rect->Pivot = {0.2f, 0.7f};
        rect->AnchoredPosition = {11, 12};
        rect->SizeDelta = {-20, -40};
        const engine::Rect before = rect->GetRect();

        rect->SetSizeWithCurrentAnchors(c.axis, c.size);
        EXPECT_EQ(rect->SizeDelta, c.sizeDelta);
        EXPECT_EQ(rect->AnchorMin, c.anchorMin);
        EXPECT_EQ(rect->AnchorMax, c.anchorMax);
        EXPECT_EQ(rect->Pivot, (Vector2{0.2f, 0.7f}));
        EXPECT_EQ(rect->AnchoredPosition, (Vector2{11, 12}));
        const engine::Rect after = rect->GetRect();
        if (c.axis == Axis::Horizontal) {
            EXPECT_FLOAT_EQ(after.width, c.size);
            EXPECT_FLOAT_EQ(after.height, before.height);
        } else {
            EXPECT_FLOAT_EQ(after.height, c.size);
            EXPECT_FLOAT_EQ(after.width, before.width);
        }
    }
}

// ---- VideoPlayer ----------------------------------------------------------------------------

class VideoPlayerTest : public testing_support::EngineTest {
protected:
    VideoPlayerTest() : m_scene(MakeScene()) {}

    // Set up while inactive, so that the first enable sees the configured player.
    // A `length` of 0 leaves the player without a clip.
    engine::VideoPlayer* MakePlayer(double length, bool looping = false, bool playOnAwake = true) {
        // Points at the latest player's object; an earlier one stays in the scene until a test
        // deals with it.
        host = m_scene.CreateGameObject("video");
        host->SetActive(false);
        auto* player = host->AddComponent<engine::VideoPlayer>();
        if (length > 0) {
            player->Clip = std::make_shared<engine::VideoClip>();
            player->Clip->Length = length;
        }
        player->IsLooping = looping;
        player->PlayOnAwake = playOnAwake;
        // Players made in the same test share loopPoints, so a test with several of them has to
        // reset it.
        player->LoopPointReached.AddListener([this, player](engine::VideoPlayer* sender) {
            EXPECT_EQ(sender, player);
            ++loopPoints;
        });
        host->SetActive(true);
        return player;
    }

    engine::GameObject* host = nullptr;
    int loopPoints = 0;

private:
    engine::Scene m_scene;
};

// Lengths sit between frame boundaries (a frame is 1/60 s) so rounding cannot move an end.

TEST_F(VideoPlayerTest, PlaysOnFirstEnableAndStopsAtTheEnd) {
    auto* player = MakePlayer(0.505);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_DOUBLE_EQ(player->GetTime(), 0);
    // 30 frames reach 0.5 s, just short of the 0.505 s length, and the 31st reaches about 0.517 s
    // and passes the end.
    RunFrames(30);
    EXPECT_EQ(loopPoints, 0);
    EXPECT_NEAR(player->GetTime(), 0.5, 1e-9);
    RunFrames(1);
    EXPECT_EQ(loopPoints, 1);
    EXPECT_FALSE(player->IsPlaying());
    RunFrames(120);
    EXPECT_EQ(loopPoints, 1) << "raised once, then stopped";

    // Only the first enable starts it by itself.
    player->SetEnabled(false);
    player->SetEnabled(true);
    RunFrames(60);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(loopPoints, 1);

    // Play after the end starts again from zero, so it takes another 31 frames to raise the event
    // a second time.
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_DOUBLE_EQ(player->GetTime(), 0);
    RunFrames(31);
    EXPECT_EQ(loopPoints, 2);
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(VideoPlayerTest, LoopingPlayerRaisesTheEventAtEachWrap) {
    auto* player = MakePlayer(0.255, /*looping=*/true);
    RunSeconds(2);
    EXPECT_EQ(loopPoints, 7); // wraps at 0.255 s steps: 7 of them by 2 s
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_GE(player->GetTime(), 0);
    EXPECT_LT(player->GetTime(), 0.255);
    // The part of a frame that runs past the end is carried into the next round. Starting again
    // from exactly zero would lose a little at each wrap and miss 2 - 1.785 = 0.215 s.
    EXPECT_NEAR(player->GetTime(), 2 - 7 * 0.255, 1e-9);
}

TEST_F(VideoPlayerTest, WithoutPlayOnAwakeItWaitsForPlay) {
    auto* player = MakePlayer(0.505, false, /*playOnAwake=*/false);
    RunFrames(60);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(loopPoints, 0);
    player->Play();
    RunFrames(31);
    EXPECT_EQ(loopPoints, 1);
}

TEST_F(VideoPlayerTest, PlayWithoutAClipLogsOneError) {
    auto* player = MakePlayer(0, false, /*playOnAwake=*/false);
    EXPECT_EQ(CountErrors(), 0);
    player->Play();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(CountErrors(), 1);
    // The message has to name the object, in quotes, so that the player without a clip can be
    // found.
    EXPECT_EQ(CountLog("\"video\""), 1);
    RunFrames(10);
    EXPECT_EQ(loopPoints, 0);
    EXPECT_EQ(CountErrors(), 1);
}

// Three ways of holding a player still must behave alike: the time stands, no event is raised and
// playback goes on from the same place.
TEST_F(VideoPlayerTest, DoesNotAdvanceWhileSwitchedOff) {
    struct Case {
        const char* name;
        std::function<void(engine::VideoPlayer*, bool off)> switchOff;
    };
    const Case cases[] = {
        {"component disabled", [](engine::VideoPlayer* p, bool off) { p->SetEnabled(!off); }},
        {"object inactive",
         [](engine::VideoPlayer* p, bool off) { p->GetGameObject()->SetActive(!off); }},
        {"game time stopped",
         [this](engine::VideoPlayer*, bool off) { Runtime().SetTimeScale(off ? 0 : 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through all cases, and the case before this one left the counter at 1.
        loopPoints = 0;
        auto* player = MakePlayer(0.505);
        RunFrames(10);
        const double reached = player->GetTime();
        EXPECT_NEAR(reached, 10.0 / 60, 1e-9);
        c.switchOff(player, true);
        // 60 frames would carry a running player well past its end, so an unchanged time shows it
        // really stood still.
        RunFrames(60);
        EXPECT_DOUBLE_EQ(player->GetTime(), reached);
        EXPECT_EQ(loopPoints, 0);
        c.switchOff(player, false);
        EXPECT_TRUE(player->IsPlaying()) << "switching back on resumes, it does not restart";
        // 10 frames before the pause and 21 after it make the 31 needed to pass 0.505 s. The
        // frames in between must not count.
        RunFrames(21);
        EXPECT_EQ(loopPoints, 1);
        player->GetGameObject()->SetActive(false);
    }
}

} // namespace
