#include "engine/Application.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

namespace engine {
namespace {

RuntimePlatform g_platform = RuntimePlatform::Android;

} // namespace

RuntimePlatform Application::Platform() {
    return g_platform;
}

void Application::SetPlatform(RuntimePlatform platform) {
    g_platform = platform;
}

void Application::Quit() {
    if (!Runtime::Current().IsQuitRequested()) {
        Log::Info("Application: quit requested");
    }
    Runtime::Current().Quit();
}

bool Application::IsQuitRequested() {
    return Runtime::Current().IsQuitRequested();
}

} // namespace engine
