#include "engine/Application.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

namespace engine {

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
