// The device screen as the program or a test sets it up: size in pixels.
//
// Main thread only. Process-wide; defaults to a 1080 x 1920 portrait phone.
#pragma once

namespace engine {

class Screen {
public:
    static int Width();
    static int Height();
    static void SetSize(int width, int height);
};

} // namespace engine
