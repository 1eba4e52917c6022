// The application as a whole: the platform it runs on, asking it to quit, and handing a link to
// the system to open.
//
// Main thread only; quitting needs a `Runtime` and takes effect at the end of the frame in which
// it was asked for. The platform is a setting: Android by default, as the shell ships for it.
// `OpenURL` hands on only http and https links with a host and market links with an id: on the
// desktop with a display it starts `xdg-open` (without a shell, not waiting for it); otherwise it
// logs the link. Not supported: other schemes, knowing whether anything opened.
#pragma once

#include <functional>
#include <string>

namespace engine {

enum class RuntimePlatform { Android, LinuxPlayer };

class Application {
public:
    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform platform);

    static void Quit();
    static bool IsQuitRequested();

    // Opens a store page or a web page; a link of any other kind, or one with spaces, control
    // characters or shell metacharacters, is refused with one warning line.
    static void OpenURL(const std::string& url);
    // Tests: every link handed on goes to `opener` instead of the system (empty restores it).
    static void SetOpenerForTests(std::function<void(const std::string&)> opener);
};

} // namespace engine
