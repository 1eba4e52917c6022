// The device screen as the program or a test sets it up: size in pixels, density, orientation,
// the safe area (the part not covered by notches, rounded corners or system bars), and how long
// the device waits before dimming it.
//
// Main thread only. Process-wide; defaults to a 1080 x 1920 portrait phone at 440 dpi whose
// safe area is the whole screen. Not supported: several displays, resolution changes by code.
#pragma once

#include "engine/Vector.hpp"

#include <cstdint>

namespace engine {

// The engine's numbering.
enum class ScreenOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

class Screen {
public:
    static int Width();
    static int Height();
    // A negative size counts as 0.
    static void SetSize(int width, int height);

    static float Dpi();
    static void SetDpi(float dpi);

    static ScreenOrientation Orientation();
    static void SetOrientation(ScreenOrientation orientation);

    // In pixels, origin bottom left. Until one is set (or after `ClearSafeArea`), the whole
    // screen, following its size.
    static Rect SafeArea();
    static void SetSafeArea(Rect area);
    static void ClearSafeArea();

    // Grows with every call that sets the size, the orientation or the safe area, so that a
    // per-frame check can see that none of them was touched by comparing one number.
    static std::uint64_t Revision() { return s_revision; }

    static constexpr int NEVER_SLEEP = -1;
    static constexpr int SYSTEM_SETTING = -2;
    // Seconds, or one of the two constants above; SYSTEM_SETTING by default.
    static int SleepTimeout();
    static void SetSleepTimeout(int seconds);

private:
    inline static std::uint64_t s_revision = 0;
};

} // namespace engine
