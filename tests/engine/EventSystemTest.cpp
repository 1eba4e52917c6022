// The event system: what the pointer hits, where each notification goes, and presses, clicks
// and drags over frames.
#include "engine/EventSystem.hpp"

#include "engine/BoxCollider2D.hpp"
#include "engine/Button.hpp"
#include "engine/Camera.hpp"
#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/Input.hpp"
#include "engine/PointerEvents.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Screen.hpp"
#include "support/EngineTest.hpp"

#include <gmock/gmock.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::PointerEvent;
using engine::PointerEventData;
using engine::Vector2;
using testing::ElementsAre;
using testing::IsEmpty;

// Notes every notification its object gets, as "name:Kind x,y".
class Recorder : public engine::Component,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerClickHandler,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler,
                 public engine::IEndDragHandler {
public:
    // The list is held by reference, so all recorders of a test write into the fixture's one list
    // and the order of calls across different objects can be compared.
    explicit Recorder(std::vector<std::string>& calls) : m_calls(calls) {}

    void OnPointerDown(const PointerEventData& data) override { Note("Down", data); }
    void OnPointerUp(const PointerEventData& data) override { Note("Up", data); }
    void OnPointerClick(const PointerEventData& data) override { Note("Click", data); }
    void OnBeginDrag(const PointerEventData& data) override { Note("BeginDrag", data); }
    void OnDrag(const PointerEventData& data) override { Note("Drag", data); }
    void OnEndDrag(const PointerEventData& data) override { Note("EndDrag", data); }

private:
    // Coordinates are cut to whole numbers to keep the expected strings short. The tests that
    // record them press at whole pixels, so the cut loses nothing.
    void Note(const char* kind, const PointerEventData& data) {
        m_calls.push_back(GetGameObject()->GetName() + ":" + kind + " " +
                          std::to_string(static_cast<int>(data.position.x)) + "," +
                          std::to_string(static_cast<int>(data.position.y)));
    }
    std::vector<std::string>& m_calls;
};

// Gives each test a 1000 x 1000 screen and one canvas at order 0 without a scaler, so a widget's
// units are screen pixels counted from the lower left corner. Recorders and button listeners
// append to the same m_calls, which a test compares as one sequence.
class EventSystemTest : public testing_support::EngineTest {
protected:
    // The scene has to exist before the body runs, because AddCanvas creates its object in it.
    EventSystemTest() : m_scene(MakeScene()) {
        engine::Screen::SetSize(1000, 1000);
        m_canvas = AddCanvas("Canvas", 0);
    }

    engine::GameObject* AddCanvas(const char* name, int sortingOrder) {
        engine::GameObject* canvas = m_scene.CreateUiObject(name);
        canvas->AddComponent<engine::Canvas>()->SortingOrder = sortingOrder;
        return canvas;
    }

    engine::GameObject* Add(const char* name, engine::GameObject* parent, float x, float y,
                            float width, float height) {
        return AddWidget(m_scene, name, parent, x, y, width, height);
    }

    // The image is what makes the object take the pointer. An object from Add alone has a
    // rectangle, but a press inside it passes through.
    engine::GameObject* AddImage(const char* name, engine::GameObject* parent, float x, float y,
                                 float width, float height) {
        engine::GameObject* object = Add(name, parent, x, y, width, height);
        object->AddComponent<engine::Image>();
        return object;
    }

    // The recorder is returned so that a test can disable it later and check that its
    // notifications go elsewhere.
    Recorder* Record(engine::GameObject* object) { return object->AddComponent<Recorder>(m_calls); }

    // Counts the taps that reach the button's listeners.
    engine::Button* AddButton(const char* name, engine::GameObject* parent, float x, float y) {
        // The button comes with an image, so its 100 x 100 square takes the pointer.
        auto* button = AddImage(name, parent, x, y, 100, 100)->AddComponent<engine::Button>();
        // The listener logs "name:tap", which keeps a button's tap apart from the "name:Click" of
        // a Recorder. It captures the name as a bare pointer, so callers must pass text that
        // outlives the button, as string literals do.
        button->OnClick.AddListener(
            [this, name] { m_calls.push_back(std::string(name) + ":tap"); });
        return button;
    }

    // The events queued together make one frame's input.
    void Frame(std::vector<PointerEvent> events) {
        // Queuing only stores the events, and the frame below handles them in this order. A press
        // and its release may therefore share a frame and must both still count.
        for (const PointerEvent& event : events) {
            engine::Input::QueuePointer(event.kind, event.position);
        }
        RunFrames(1);
    }
    void Tap(float x, float y) {
        Frame({{PointerEvent::Kind::Down, {x, y}}, {PointerEvent::Kind::Up, {x, y}}});
    }
    // Asks for the hit without sending an event or running a frame, so a change made on the line
    // before must already show in the answer. "nothing" stands for a null hit.
    std::string HitName(float x, float y) {
        engine::GameObject* hit = engine::EventSystem::Current().RaycastAt({x, y});
        return hit ? hit->GetName() : "nothing";
    }

    engine::Scene m_scene;
    engine::GameObject* m_canvas = nullptr;
    std::vector<std::string> m_calls;
};

TEST_F(EventSystemTest, TheTopmostActiveObjectTakesTheHit) {
    AddButton("first", m_canvas, 100, 100);
    engine::GameObject* second = AddButton("second", m_canvas, 150, 150)->GetGameObject();
    engine::GameObject* child = AddImage("child", second, 0, 0, 20, 20);
    engine::GameObject* over = AddCanvas("Over", 5);
    AddImage("over", over, 0, 0, 140, 140);
    // Made last, but its canvas is drawn beneath the others.
    engine::GameObject* under = AddCanvas("Under", -5);
    AddImage("under", under, 0, 0, 1000, 1000);

    // "first" spans 100 to 200, "second" 150 to 250, its child 150 to 170 and "over" 0 to 140 on
    // both axes. So (145, 190) is past "over" but short of "second". The pair 199 and 200 shows
    // that a rectangle includes its left edge but not its right one, and x = 1000 misses "under"
    // for the same reason.
    const struct {
        float x, y;
        const char* hit;
    } cases[] = {
        {110, 130, "over"},  {145, 190, "first"},   {175, 175, "second"},
        {160, 160, "child"}, {199, 120, "first"},   {200, 120, "under"},
        {260, 260, "under"}, {1000, 10, "nothing"}, {-1, 500, "nothing"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HitName(c.x, c.y), c.hit) << c.x << "," << c.y;
    }
    // The point (160, 160) lies in "first", "second" and the child, so removing the topmost one
    // must uncover the next and not the one at the bottom.
    child->SetActive(false);
    EXPECT_EQ(HitName(160, 160), "second") << "an inactive object takes no hit";
    second->SetActive(false);
    EXPECT_EQ(HitName(175, 175), "first");
    over->GetComponent<engine::Canvas>()->SetEnabled(false);
    EXPECT_EQ(HitName(110, 130), "first") << "nor does anything on a disabled canvas";

    // By now "second" is inactive and "first" is the top object at this point, so the tap follows
    // the same order as the raycast.
    Tap(175, 175);
    EXPECT_THAT(m_calls, ElementsAre("first:tap")) << "a press and a release on a button tap it";
}

TEST_F(EventSystemTest, CanvasGroupsDecideWhatStopsThePointerAndWhatClicks) {
    engine::Button* button = AddButton("menu", m_canvas, 100, 100);
    engine::GameObject* dialog = AddCanvas("Dialog", 10);
    // The group sits on the canvas object itself, so it blocks over the whole screen and not just
    // where the dialog has widgets. That is why the canvas's order, 10, is reported as covering.
    auto* backdrop = dialog->AddComponent<engine::CanvasGroup>();
    engine::Button* ok = AddButton("ok", dialog, 500, 500);
    engine::EventSystem& events = engine::EventSystem::Current();
    EXPECT_EQ(events.CoveringOrder(), 10);

    // (150, 150) is on the menu but outside the "ok" button, so only the dialog's group can stop
    // it.
    Tap(150, 150);
    Tap(550, 550);
    EXPECT_THAT(m_calls, ElementsAre("ok:tap")) << "the dialog's group stops the tap on the menu";

    backdrop->BlocksRaycasts = false;
    EXPECT_EQ(events.CoveringOrder(), std::nullopt);
    EXPECT_EQ(HitName(150, 150), "menu");
    EXPECT_EQ(HitName(550, 550), "nothing") << "the whole dialog lets the pointer through";
    // The new group blocks by itself, yet the parent's BlocksRaycasts = false still wins. A group
    // adds to its parents' settings until IgnoreParentGroups cuts the chain.
    auto* okGroup = ok->GetGameObject()->AddComponent<engine::CanvasGroup>();
    EXPECT_EQ(HitName(550, 550), "nothing");
    okGroup->IgnoreParentGroups = true;
    EXPECT_EQ(HitName(550, 550), "ok") << "unless a group inside ignores its parents";
    // Switched off so that the checks below depend on the backdrop's settings alone.
    okGroup->SetEnabled(false);

    // Blocking is turned back on first, so the zero alpha is the only reason left for the dialog
    // to let the pointer through.
    backdrop->BlocksRaycasts = true;
    backdrop->Alpha = 0;
    EXPECT_EQ(events.CoveringOrder(), std::nullopt) << "a hidden dialog stops nothing";
    EXPECT_EQ(HitName(150, 150), "menu");
    backdrop->Alpha = 1;
    backdrop->SetEnabled(false);
    EXPECT_EQ(HitName(150, 150), "menu") << "a disabled group neither blocks nor hides";

    m_calls.clear();
    // With the dialog gone, the taps below reach the menu, and what keeps them from clicking is
    // Interactable: first the button's own, then that of the group above it.
    dialog->SetActive(false);
    button->Interactable = false;
    Tap(150, 150);
    auto* menuGroup = m_canvas->AddComponent<engine::CanvasGroup>();
    // The button's own flag is restored, so the second tap fails because of the group only. The
    // list is not cleared between the two taps, and one check at the end covers both.
    button->Interactable = true;
    menuGroup->Interactable = false;
    Tap(150, 150);
    EXPECT_THAT(m_calls, IsEmpty()) << "a button that cannot click still takes the press";
    EXPECT_EQ(HitName(150, 150), "menu");
}

TEST_F(EventSystemTest, ANotificationGoesToTheNearestHandlerAndNoFurther) {
    // Made with Add and so without an image: the panel handles notifications but can't be hit
    // itself. It gets them only through children that are hit.
    engine::GameObject* panel = Add("panel", m_canvas, 0, 0, 500, 500);
    Record(panel);
    engine::GameObject* icon = AddImage("icon", panel, 10, 10, 50, 50);
    engine::GameObject* badge = AddImage("badge", icon, 0, 0, 10, 10);
    // The badge is still hit through its image, but its disabled recorder doesn't count as a
    // handler, so the search goes on to its parents.
    Record(badge)->SetEnabled(false);
    // Drawn over a handler of its own, and handling nothing.
    engine::GameObject* below = AddImage("below", m_canvas, 600, 600, 100, 100);
    Record(below);
    // The search for a handler climbs from the hit object to its parents. "below" is a sibling of
    // the cover, not a parent, so it hears nothing although it lies under the same pixels.
    AddImage("cover", m_canvas, 600, 600, 100, 100);

    Tap(15, 15); // the badge
    Tap(40, 40); // the icon
    Tap(5, 5);   // the panel, which has nothing that takes the pointer
    Tap(650, 650);
    EXPECT_THAT(m_calls, ElementsAre("panel:Down 15,15", "panel:Up 15,15", "panel:Click 15,15",
                                     "panel:Down 40,40", "panel:Up 40,40", "panel:Click 40,40"))
        << "the disabled handler and the icon pass them on to the panel; the cover keeps them "
           "from what it covers";
}

TEST_F(EventSystemTest, TheReleaseGoesToWhatWasPressedAndClicksOnlyOverIt) {
    Record(AddImage("left", m_canvas, 0, 0, 100, 100));
    Record(AddImage("right", m_canvas, 200, 0, 100, 100));
    AddImage("label", m_canvas, 400, 0, 100, 100);
    AddButton("button", m_canvas, 600, 0);

    // Held over two frames, released off the object that was pressed: the release moves the
    // pointer there first, which drags what was pressed.
    Frame({{PointerEvent::Kind::Down, {50, 50}}});
    // The pointer jumps 200 pixels in one event, far enough to start a drag. "left" therefore gets
    // BeginDrag and Drag at the release point, then Up and EndDrag, but no Click, because the
    // release is over "right".
    Frame({{PointerEvent::Kind::Up, {250, 50}}});
    // Pressed on nothing and released on an object: no up, no click.
    Frame({{PointerEvent::Kind::Down, {50, 500}}, {PointerEvent::Kind::Up, {250, 50}}});
    // Moved on it and back: still a click, as no handler drags.
    Frame({{PointerEvent::Kind::Down, {610, 10}},
           {PointerEvent::Kind::Move, {690, 90}},
           {PointerEvent::Kind::Up, {620, 20}}});
    // Pressed on the button and released over the label beside it, which handles nothing: the
    // release is off the pressed object, so no second tap is added.
    Frame({{PointerEvent::Kind::Down, {610, 10}}, {PointerEvent::Kind::Up, {450, 50}}});
    // "right" is missing from the list: it was released on twice but never pressed.
    EXPECT_THAT(m_calls, ElementsAre("left:Down 50,50", "left:BeginDrag 250,50", "left:Drag 250,50",
                                     "left:Up 250,50", "left:EndDrag 250,50", "button:tap"));
}

TEST_F(EventSystemTest, ADragPastTheThresholdTakesThePlaceOfTheClick) {
    engine::GameObject* map = AddImage("map", m_canvas, 0, 0, 1000, 1000);
    Record(map);
    // The button is a child of the map, so a notification the button has no handler for climbs to
    // the map. The press goes to the map this way, while the click stays with the button.
    AddButton("level", map, 100, 100);

    // Within the threshold: still a tap of the button on the map.
    Frame({{PointerEvent::Kind::Down, {150, 150}},
           {PointerEvent::Kind::Move, {155, 155}},
           {PointerEvent::Kind::Up, {155, 155}}});
    // Each kind looks for its own nearest handler: Down and Up reach the map, the click stops at
    // the button, and so the map gets no Click.
    EXPECT_THAT(m_calls, ElementsAre("map:Down 150,150", "map:Up 155,155", "level:tap"));
    m_calls.clear();

    Frame({{PointerEvent::Kind::Down, {150, 150}}});
    // Nine pixels from the press, which is still short of the threshold and sends nothing. The
    // next frame, at ten, starts the drag, so here a distance equal to the threshold already
    // counts.
    Frame({{PointerEvent::Kind::Move, {150, 159}}});
    Frame({{PointerEvent::Kind::Move, {150, 160}}});
    Frame({{PointerEvent::Kind::Move, {300, 160}}});
    // The release returns to the very point of the press. It is first sent as a last Drag, and the
    // return neither ends the drag early nor brings the click back.
    Frame({{PointerEvent::Kind::Up, {150, 150}}});
    EXPECT_THAT(m_calls, ElementsAre("map:Down 150,150", "map:BeginDrag 150,160",
                                     "map:Drag 150,160", "map:Drag 300,160", "map:Drag 150,150",
                                     "map:Up 150,150", "map:EndDrag 150,150"))
        << "the map drags, seen from the button it was pressed on; the button never taps";
}

TEST_F(EventSystemTest, ClickObserversHearOfEachClickBeforeItsHandler) {
    engine::GameObject* map = AddImage("map", m_canvas, 0, 0, 1000, 1000);
    Record(map);
    AddButton("level", map, 100, 100);
    // The observer gets the component that handles the click and the point of the release, not of
    // the press: (155, 152) below, after a press at (150, 150).
    engine::EventSystem::Current().Clicked.AddListener(
        [this](engine::Component& handler, Vector2 at) {
            m_calls.push_back(handler.GetGameObject()->GetName() + ":clicked " +
                              std::to_string(static_cast<int>(at.x)) + "," +
                              std::to_string(static_cast<int>(at.y)));
        });

    Frame({{PointerEvent::Kind::Down, {150, 150}}, {PointerEvent::Kind::Up, {155, 152}}});
    EXPECT_THAT(m_calls, ElementsAre("map:Down 150,150", "map:Up 155,152", "level:clicked 155,152",
                                     "level:tap"));
    m_calls.clear();
    // A drag that ends on the button, and a press beside it released on it.
    Frame({{PointerEvent::Kind::Down, {150, 150}},
           {PointerEvent::Kind::Move, {150, 300}},
           {PointerEvent::Kind::Up, {150, 150}}});
    Frame({{PointerEvent::Kind::Down, {500, 500}}, {PointerEvent::Kind::Up, {150, 150}}});
    // The map drags in both frames and logs calls of its own, so only entries of the button are
    // ruled out, either from the observer or from its listener.
    EXPECT_THAT(m_calls, testing::Not(testing::Contains(testing::HasSubstr("level:"))));
}

TEST_F(EventSystemTest, AShrunkButtonTakesTapsOnlyWhereItIsDrawn) {
    // Halved about its lower left corner, as a press animation leaves it: (400, 400) to (450, 450).
    engine::Button* button = AddButton("pressed", m_canvas, 400, 400);
    // The rectangle keeps its size of 100 and only the scale changes, so a hit test that ignored
    // scale would still take 400 to 500.
    button->GetTransform()->LocalScale = {0.5f, 0.5f, 1};
    RunFrames(1);
    Tap(470, 470); // inside its unscaled rectangle only
    Tap(440, 440);
    EXPECT_THAT(m_calls, ElementsAre("pressed:tap"));
}

TEST_F(EventSystemTest, WhereNoInterfaceTakesThePointerTheWorldsCollidersDo) {
    // The camera at (5, 5) shows 10 units high on the 1000 x 1000 screen: 100 pixels a unit,
    // the world point (5, 5) at the screen's centre.
    engine::GameObject* cameraObject = m_scene.CreateGameObject("Camera");
    // A world point lands at 500 + (world - 5) * 100 pixels on each axis, so x = 8 is drawn at
    // 800.
    cameraObject->GetTransform()->LocalPosition = {5, 5, -10};
    cameraObject->AddComponent<engine::Camera>();
    // World nodes have a collider in place of an image and rectangle, but the same Button
    // component, so taps reach them through the same click path.
    const auto addNode = [&](const char* name, engine::Vector3 at) {
        engine::GameObject* node = m_scene.CreateGameObject(name);
        node->GetTransform()->LocalPosition = at;
        node->AddComponent<engine::BoxCollider2D>();
        node->AddComponent<engine::Button>()->OnClick.AddListener(
            [this, name] { m_calls.push_back(std::string(name) + ":tap"); });
        return node;
    };
    // One unit a side about (5, 5), which is 450 to 550 pixels on both axes. The widget added
    // below covers 400 to 500, so the two overlap from 450 to 500.
    addNode("near", {5, 5, 0});
    engine::GameObject* scaled = addNode("scaled", {8, 5, 0});
    // Two units about x = 8 are 700 to 900 pixels. Unscaled, the box would end at 850, so the tap
    // at 890 passes only if the collider follows the scale.
    scaled->GetTransform()->LocalScale = {2, 2, 1};
    // An interface button over the lower left of "near".
    AddButton("widget", m_canvas, 400, 400);

    Tap(540, 540); // in "near", above the widget
    Tap(450, 450); // in both: the widget is over the world
    Tap(890, 500); // within the scaled node's two units
    Tap(600, 700); // on nothing
    // Pressed on "near", the finger drags the map away and back: no tap.
    Frame({{PointerEvent::Kind::Down, {540, 540}},
           {PointerEvent::Kind::Move, {540, 700}},
           {PointerEvent::Kind::Up, {540, 540}}});
    EXPECT_THAT(m_calls, ElementsAre("near:tap", "widget:tap", "scaled:tap"));
    // The same query answers for widgets and for world objects, so callers needn't know which of
    // the two was hit.
    EXPECT_EQ(HitName(540, 540), "near");

    cameraObject->SetActive(false);
    EXPECT_EQ(HitName(540, 540), "nothing") << "no camera shows the world";
}

TEST_F(EventSystemTest, HandlersAndCollidersAddedOrRemovedLaterTakeTheNextPress) {
    engine::GameObject* icon = AddImage("icon", m_canvas, 0, 0, 100, 100);
    // These taps come before any handler, camera or collider exists. If the event system kept
    // "nothing here" as a lasting answer, the taps after the additions below would fail.
    Tap(50, 50);   // an image that handles nothing
    Tap(550, 550); // no widget, and no world yet
    EXPECT_THAT(m_calls, IsEmpty());

    Recorder* recorder = Record(icon);
    // The camera and the node both stay at the origin, so the node is drawn around (500, 500).
    m_scene.CreateGameObject("Camera")->AddComponent<engine::Camera>();
    engine::GameObject* node = m_scene.CreateGameObject("node");
    node->AddComponent<engine::BoxCollider2D>();
    node->AddComponent<engine::Button>()->OnClick.AddListener(
        [this] { m_calls.push_back("node:tap"); });
    Tap(50, 50);
    Tap(500, 500); // the camera at the origin shows the node at the screen's centre
    EXPECT_THAT(m_calls,
                ElementsAre("icon:Down 50,50", "icon:Up 50,50", "icon:Click 50,50", "node:tap"));

    m_calls.clear();
    recorder->SetEnabled(false);
    engine::Object::Destroy(node);
    // A frame passes between the destruction and the next taps, so nothing is claimed here about
    // taps within the frame that called Destroy.
    RunFrames(1);
    Tap(50, 50);
    Tap(500, 500);
    EXPECT_THAT(m_calls, IsEmpty()) << "a disabled handler and a destroyed collider take nothing";
}

} // namespace
