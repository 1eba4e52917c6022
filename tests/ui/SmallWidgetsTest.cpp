/*
 * Exercises several small UI behaviours through the calls and events that drive them in the game:
 * pointer handlers, clicks, an orientation event, scene start-up and resource loading. A test
 * builds its objects in the fixture's scene, runs frames or seconds so that the components act,
 * and then reads transforms, active flags or log lines. The power-up tests extend the fixture with
 * a controller and two hidden panels. The orientation event, the registered panel and the resource
 * root are static, so they are reached without going through the scene.
 */
#include "engine/Application.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Resources.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "platform/kit/MapCamera.hpp"
#include "support/EngineTest.hpp"
#include "ui/BPanelController.hpp"
#include "ui/PowerUpsController.hpp"
#include "ui/PressButtonAnimation.hpp"
#include "ui/RespectCanvasWidth.hpp"
#include "ui/RewardScriptable.hpp"

#include <fstream>
#include <string>

namespace {

using engine::ScreenOrientation;

// The cast is unchecked, so pass only objects made by CreateUiObject; a plain transform here would
// be undefined behaviour.
engine::RectTransform* RectOf(engine::GameObject* object) {
    return static_cast<engine::RectTransform*>(object->GetTransform());
}

class SmallWidgetsTest : public testing_support::EngineTest {
protected:
    SmallWidgetsTest() : scene(MakeScene()) {}

    engine::Scene scene;
};

// ---- PressButtonAnimation -------------------------------------------------------------------

TEST_F(SmallWidgetsTest, PressShrinksEvenADisabledButtonAndAQuickReleaseEndsAtFullSize) {
    engine::GameObject* object = scene.CreateUiObject("Button");
    object->AddComponent<engine::Button>()->Interactable = false;
    auto* press = object->AddComponent<PressButtonAnimation>();
    RunFrames(1);

    // Calls the handler directly, so neither hit testing nor the button's own state decides
    // whether the press arrives.
    press->OnPointerDown({});
    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(object->GetTransform()->LocalScale->x, 0.9f);

    press->OnPointerUp({});
    RunSeconds(0.2);
    press->OnPointerDown({});
    // A much shorter hold than the 0.2 s above. Whatever the press was still doing when the
    // release came, the scale has to end at exactly 1 and not stay part way.
    RunSeconds(0.05);
    press->OnPointerUp({});
    RunSeconds(0.2);
    const engine::Vector3 scale = object->GetTransform()->LocalScale;
    EXPECT_FLOAT_EQ(scale.x, 1);
    EXPECT_FLOAT_EQ(scale.y, 1);
    EXPECT_FLOAT_EQ(scale.z, 1);
}

// ---- RespectCanvasWidth ---------------------------------------------------------------------

TEST_F(SmallWidgetsTest, CanvasWidthPanelTooWideTakesTheHeightOfItsAspectAtCanvasWidth) {
    engine::Screen::SetSize(1000, 2000);
    engine::GameObject* canvas = scene.CreateUiObject("Canvas");
    canvas->AddComponent<engine::Canvas>();

    engine::GameObject* wide = scene.CreateUiObject("Wide", canvas->GetTransform());
    // An aspect of 1200 / 600 = 2, so at the canvas width of 1000 the height becomes 1000 / 2 =
    // 500.
    RectOf(wide)->SizeDelta = {1200, 600};
    wide->AddComponent<RespectCanvasWidth>();

    engine::GameObject* narrow = scene.CreateUiObject("Narrow", canvas->GetTransform());
    // The anchors span 0.8 of 1000, which is 800, and the offset of -50 makes the panel 750 wide.
    // Being narrower than the canvas, it has its offsets cleared on both axes and ends at 800.
    RectOf(narrow)->AnchorMin = {0.1f, 0.4f};
    RectOf(narrow)->AnchorMax = {0.9f, 0.6f};
    RectOf(narrow)->SizeDelta = {-50, 30};
    narrow->AddComponent<RespectCanvasWidth>();

    // Exactly as wide as the canvas: its offsets are left as they are.
    engine::GameObject* exact = scene.CreateUiObject("Exact", canvas->GetTransform());
    RectOf(exact)->SizeDelta = {1000, 300};
    exact->AddComponent<RespectCanvasWidth>();

    RunFrames(1);
    EXPECT_FLOAT_EQ(RectOf(wide)->GetRect().height, 500);
    EXPECT_FLOAT_EQ(RectOf(wide)->GetRect().width, 1200) << "only the height is written";
    EXPECT_EQ(RectOf(narrow)->SizeDelta, (engine::Vector2{0, 0}));
    EXPECT_FLOAT_EQ(RectOf(narrow)->GetRect().width, 800);
    // Guards the boundary. Treating equal widths as narrow would clear these offsets to zero,
    // whereas the too-wide rule would give 1000 * 300 / 1000 = 300 and change nothing.
    EXPECT_EQ(RectOf(exact)->SizeDelta, (engine::Vector2{1000, 300}));
}

// ---- PowerUpsController ---------------------------------------------------------------------

class PowerUpsTest : public SmallWidgetsTest {
protected:
    // The object stays inactive until both panels are assigned. Activating it enables the
    // controller, which logs "Ativou" and starts listening for orientation changes, so each test
    // begins with that one line in the log.
    PowerUpsTest() {
        engine::GameObject* object = scene.CreateUiObject("PowerUps");
        object->SetActive(false);
        controller = object->AddComponent<PowerUpsController>();
        controller->powerUpH = Panel("PowerUpH");
        controller->powerUpV = Panel("PowerUpV");
        object->SetActive(true);
    }

    engine::GameObject* Panel(const char* name) {
        engine::GameObject* panel = scene.CreateUiObject(name);
        panel->SetActive(false);
        return panel;
    }
    // Called between clicks so that a panel opened by an earlier click does not count towards the
    // next result.
    void HidePanels() {
        controller->powerUpH->SetActive(false);
        controller->powerUpV->SetActive(false);
    }
    // "both" has its own answer, so a click that opens the two panels at once fails instead of
    // passing as "H".
    std::string ShownPanel() const {
        const bool h = controller->powerUpH->ActiveSelf();
        const bool v = controller->powerUpV->ActiveSelf();
        return h && v ? "both" : h ? "H" : v ? "V" : "none";
    }

    PowerUpsController* controller;
};

TEST_F(PowerUpsTest, ClickShowsThePanelOfTheLastReportedOrientationAndLogsIt) {
    EXPECT_EQ(CountLog("Ativou"), 1);
    // The "none" rows come after a landscape row. They therefore also show that an orientation
    // without a panel replaces the remembered one instead of leaving "H" in force.
    const struct {
        ScreenOrientation orientation;
        const char* shown;
    } cases[] = {
        {ScreenOrientation::Portrait, "V"},
        {ScreenOrientation::LandscapeLeft, "H"},
        {ScreenOrientation::LandscapeRight, "H"},
        {ScreenOrientation::Unknown, "none"},
        {ScreenOrientation::PortraitUpsideDown, "none"},
    };
    for (const auto& c : cases) {
        const int value = static_cast<int>(c.orientation);
        SCOPED_TRACE(value);
        HidePanels();
        ClearLog();
        kit::MapCamera::OrientationChanged.Invoke(c.orientation);
        controller->OnClick();
        EXPECT_EQ(ShownPanel(), c.shown);
        ASSERT_EQ(LogLines().size(), 1u);
        // The click logs the orientation as its bare enum number and writes nothing else.
        EXPECT_EQ(LogLines()[0].text, std::to_string(value));
    }
}

TEST_F(PowerUpsTest, FollowsTheOrientationOnlyWhileEnabled) {
    kit::MapCamera::OrientationChanged.Invoke(ScreenOrientation::LandscapeLeft);
    controller->SetEnabled(false);
    // Sent while the controller is disabled, so it is missed. The direct OnClick still works and
    // uses the remembered LandscapeLeft, hence "H".
    kit::MapCamera::OrientationChanged.Invoke(ScreenOrientation::Portrait);
    controller->OnClick();
    EXPECT_EQ(ShownPanel(), "H");

    controller->SetEnabled(true);
    // The first of the two lines comes from the fixture's activation, the second from enabling
    // again.
    EXPECT_EQ(CountLog("Ativou"), 2);
    // Disabling has to remove the listener; otherwise enabling again would leave two.
    EXPECT_EQ(kit::MapCamera::OrientationChanged.ListenerCount(), 1u) << "added once per enable";
    kit::MapCamera::OrientationChanged.Invoke(ScreenOrientation::Portrait);
    // The H panel is still open from the click before and would spoil the answer "V".
    HidePanels();
    controller->OnClick();
    EXPECT_EQ(ShownPanel(), "V");
}

// ---- BPanelController -----------------------------------------------------------------------

TEST_F(SmallWidgetsTest, FirstLivePanelStaysRegisteredUntilItIsDestroyed) {
    auto* first = scene.CreateUiObject("First")->AddComponent<BPanelController>();
    // Wakes while First is registered and must not take its place.
    scene.CreateUiObject("Second")->AddComponent<BPanelController>();
    RunFrames(1);
    EXPECT_EQ(BPanelController::instance.Get(), first);

    engine::Object::Destroy(first->GetGameObject());
    RunFrames(1);
    // Second is still alive, yet it does not move up when First goes. The vacant place is taken by
    // the next panel to wake.
    auto* third = scene.CreateUiObject("Third")->AddComponent<BPanelController>();
    RunFrames(1);
    EXPECT_EQ(BPanelController::instance.Get(), third);
}

// ---- RewardScriptable -----------------------------------------------------------------------

TEST_F(SmallWidgetsTest, ShippedRewardsLoadWithTheirBoosterCountAndIcon) {
    // These rows mirror the game's own reward data, so changing a count, a booster or an icon
    // there means changing it here.
    const struct {
        const char* path;
        kit::BoosterType type;
        int count;
        bool icon;
    } cases[] = {
        {"GameDesign/Rewards/Bomb", kit::BoosterType::Bomb, 1, true},
        {"GameDesign/Rewards/ColorBomb", kit::BoosterType::ColorBomb, 1, true},
        {"GameDesign/Rewards/Shuffle", kit::BoosterType::Shuffle, 2, true},
        {"GameDesign/Rewards/ExtraMoves", kit::BoosterType::ExtraMoves, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto reward = engine::Resources::Load<RewardScriptable>(c.path);
        // Stops the test on a failed load, since the lines below dereference the reward.
        ASSERT_TRUE(reward);
        EXPECT_EQ(reward->boostType, c.type);
        EXPECT_EQ(reward->count, c.count);
        ASSERT_EQ(static_cast<bool>(reward->icon), c.icon);
        if (c.icon) {
            EXPECT_GT(reward->icon->Width, 0);
            // Four entries per pixel: a 64 x 64 icon would need 16384.
            EXPECT_EQ(reward->icon->Pixels.size(),
                      static_cast<std::size_t>(reward->icon->Width * reward->icon->Height * 4));
        }
    }
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(SmallWidgetsTest, RewardWithAnUnknownBoosterIsAbsentAndAMissingIconOnlyLogged) {
    // The root is a static setting, so the old one is kept here and put back on the last line.
    const std::filesystem::path previous = engine::Resources::Root();
    engine::Resources::SetRoot(DataDir());
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before Load reads it.
    std::ofstream(DataDir() / "Unknown.json")
        << R"({"type": "RewardScriptable", "icon": "", "count": 1, "boostType": "Rocket"})";
    std::ofstream(DataDir() / "NoIcon.json")
        << R"({"type": "RewardScriptable", "icon": "Gone", "count": 3, "boostType": "Hammer"})";

    // An unknown booster name fails the whole load, unlike the missing icon below, which costs
    // only the icon.
    EXPECT_FALSE(engine::Resources::Load<RewardScriptable>("Unknown"));
    ASSERT_EQ(CountErrors(), 1);
    EXPECT_NE(ErrorLines()[0].find("Rocket"), std::string::npos);

    // Without this the Rocket error would still be counted and the next count would be 2.
    ClearLog();
    auto reward = engine::Resources::Load<RewardScriptable>("NoIcon");
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->count, 3);
    EXPECT_FALSE(reward->icon);
    ASSERT_EQ(CountErrors(), 1);
    EXPECT_NE(ErrorLines()[0].find("Gone"), std::string::npos);
    engine::Resources::SetRoot(previous);
}

} // namespace
