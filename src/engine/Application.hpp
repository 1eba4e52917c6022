// The application as a whole: asking it to quit.
//
// Main thread only, while a `Runtime` exists. A quit takes effect at the end of the frame in
// which it was asked for.
#pragma once

namespace engine {

class Application {
public:
    static void Quit();
    static bool IsQuitRequested();
};

} // namespace engine
