// The application as a whole: the platform it runs on, and asking it to quit.
//
// Main thread only; quitting needs a `Runtime` and takes effect at the end of the frame in which
// it was asked for. The platform is a setting: Android by default, as the shell ships for it.
#pragma once

namespace engine {

enum class RuntimePlatform { Android, LinuxPlayer };

class Application {
public:
    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform platform);

    static void Quit();
    static bool IsQuitRequested();
};

} // namespace engine
