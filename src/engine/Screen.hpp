// The device screen as the program or a test sets it up: size in pixels, and how long the
// device waits before dimming it.
//
// Main thread only. Process-wide; defaults to a 1080 x 1920 portrait phone.
#pragma once

namespace engine {

class Screen {
public:
    static int Width();
    static int Height();
    static void SetSize(int width, int height);

    static constexpr int NEVER_SLEEP = -1;
    static constexpr int SYSTEM_SETTING = -2;
    // Seconds, or one of the two constants above; SYSTEM_SETTING by default.
    static int SleepTimeout();
    static void SetSleepTimeout(int seconds);
};

} // namespace engine
