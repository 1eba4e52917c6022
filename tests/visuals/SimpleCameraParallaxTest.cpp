/*
 * Checks how a camera drifts around its rest position, driven by the pointer on desktop and by the
 * device's tilt on Android. Input becomes a target at most 10 units from rest on x and y, and each
 * frame moves the camera towards it by the frame time's share of the remaining distance. Most
 * checks therefore queue an input, let the camera settle and compare positions, while the last
 * test follows single frames.
 */
#include "visuals/SimpleCameraParallax.hpp"

#include "engine/Application.hpp"
#include "engine/Camera.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "support/EngineTest.hpp"

#include <cmath>
#include <string>

namespace {

using Kind = engine::PointerEvent::Kind;
using engine::Vector2;
using engine::Vector3;

class SimpleCameraParallaxTest : public testing_support::EngineTest {
protected:
    // With a reach of 10 units, x settles between -8 and 12 and y between -7 and 13; z stays at
    // -10.
    static constexpr Vector3 REST{2, 3, -10};

    // The position and the Camera are in place before the parallax is added, so it finds REST and
    // its camera on the same object.
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        m_camera = MakeScene().CreateGameObject("LevelCamera");
        m_camera->GetTransform()->LocalPosition = REST;
        m_camera->AddComponent<engine::Camera>();
        m_parallax = m_camera->AddComponent<SimpleCameraParallax>();
    }

    Vector3 Position() const { return m_camera->GetTransform()->LocalPosition; }

    // At 60 frames a second each frame closes a sixtieth of the way: 20 s leave ~1e-8 of it.
    Vector3 Settle() {
        RunSeconds(20);
        return Position();
    }

    static void PointAt(Vector2 position) { engine::Input::QueuePointer(Kind::Move, position); }

    engine::GameObject* m_camera = nullptr;
    SimpleCameraParallax* m_parallax = nullptr;
};

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

TEST_F(SimpleCameraParallaxTest, OnDesktopThePointerPullsTheCameraTheOtherWayVertically) {
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    // The offset from the centre is divided by half the screen and limited to 1. Pointer (270,
    // 1920) gives x = -270 / 540 = -0.5 and y = 960 / 960 = 1, so the camera goes to 2 - 5 = -3
    // and 3 - 10 = -7. Row order matters: the last two expect the position of the row before them.
    const struct {
        const char* where;
        Vector2 pointer;
        Vector3 settles;
    } cases[] = {
        {"centre", {540, 960}, REST},
        {"top right corner", {1080, 1920}, {12, -7, -10}},
        {"beyond the top right", {5000, 9000}, {12, -7, -10}},
        {"beyond the bottom left", {-300, -300}, {-8, 13, -10}},
        {"a quarter in from the left, at the top", {270, 1920}, {-3, -7, -10}},
        {"centre again", {540, 960}, REST},
        {"as far out as a float goes", {3e38f, -3e38f}, {12, 13, -10}},
        {"not a number: the last position stays", {NAN, 0}, {12, 13, -10}},
        {"infinitely far: the same", {-INFINITY, 0}, {12, 13, -10}},
    };
    EXPECT_EQ(m_parallax->Cam.Get(), m_camera->GetComponent<engine::Camera>());
    for (const auto& [where, pointer, settles] : cases) {
        SCOPED_TRACE(where);
        PointAt(pointer);
        ExpectNear(Settle(), settles);
    }
}

TEST_F(SimpleCameraParallaxTest, TheScreensMiddleIsItsHalfSizeRoundedDown) {
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    // 1081 / 2 and 1921 / 2 round down to 540 and 960. A middle of 540.5 would shift x by about
    // 0.009, far beyond the tolerance of 1e-4.
    engine::Screen::SetSize(1081, 1921);
    PointAt({540, 960});
    ExpectNear(Settle(), REST);
    // A screen with no middle to speak of leaves the camera at rest rather than lost.
    engine::Screen::SetSize(1, 0);
    // Both half sizes are 0 here, so dividing the offset by them would be 0 / 0.
    PointAt({0, 0});
    const Vector3 settled = Settle();
    ExpectNear(settled, REST);
}

TEST_F(SimpleCameraParallaxTest, OnAndroidTheTiltMovesTheCameraAndThePointerDoesNot) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    // On desktop this corner would pull the camera to (12, -7), so the "held at rest" row proves
    // the pointer is ignored.
    PointAt({1080, 1920});
    // Neutral is x = 0, y = -0.85. A tilt of 0.05 from it moves the camera 5 units, so (-0.05,
    // -0.8) gives (2 - 5, 3 + 5); larger tilts stop at 10. The last two rows rely on the one
    // before them.
    const struct {
        const char* tilt;
        Vector3 acceleration;
        Vector3 settles;
    } cases[] = {
        {"held at rest", {0, -0.85f, -0.5f}, REST},
        {"far right", {0.25f, -0.85f, -0.5f}, {12, 3, -10}},
        {"half left and half up", {-0.05f, -0.8f, -0.5f}, {-3, 8, -10}},
        {"far down-left", {-1, -1, 0}, {-8, -7, -10}},
        {"not a number: the last tilt stays", {NAN, NAN, NAN}, {-8, -7, -10}},
        {"infinite: the same", {INFINITY, 0, 0}, {-8, -7, -10}},
    };
    for (const auto& [tilt, acceleration, settles] : cases) {
        SCOPED_TRACE(tilt);
        engine::Input::SetAcceleration(acceleration);
        ExpectNear(Settle(), settles);
    }
}

TEST_F(SimpleCameraParallaxTest, EachFrameClosesTheFrameTimesShareOfTheWayEvenPastIt) {
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    PointAt({540, 960});
    RunFrames(1);
    ExpectNear(Position(), REST);

    PointAt({1080, 1920});
    RunFrames(1);
    // A sixtieth of the way to (12, -7).
    ExpectNear(Position(), {2 + 10.0f / 60, 3 - 10.0f / 60, -10});

    // A frame of 1.5 s overshoots the target by half the distance.
    m_camera->GetTransform()->LocalPosition = REST;
    // 90 / 60 makes each frame last 1.5 s.
    engine::Time::SetTimeScale(90);
    RunFrames(1);
    // From 2 towards 12 the step is 10 * 1.5 = 15, giving 17. The next is (12 - 17) * 1.5 = -7.5,
    // giving 9.5: the error changes sign and halves each frame.
    ExpectNear(Position(), {17, -12, -10});
    RunFrames(1);
    ExpectNear(Position(), {9.5f, -4.5f, -10});
}

} // namespace
