/*
 * Builds a silenced runtime, then steps it by hand until the asynchronous load of a scene has
 * finished and its objects have settled.
 */
#include "LoadedScene.hpp"

#include "app/scenes/Scenes.hpp"
#include "engine/Clock.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"

namespace bench {

// The sink is swapped before the runtime is made because m_previousSink is declared first; keep
// that member order.
LoadedScene::LoadedScene(const std::string& name)
    : m_previousSink(engine::Log::SetSink([](engine::LogLevel, double, std::string_view) {})),
      m_runtime(std::make_unique<engine::Runtime>(std::make_unique<engine::SimulatedClock>())) {
    engine::Screen::SetSize(WIDTH, HEIGHT);
    engine::Screen::SetDpi(DPI);
    engine::Screen::ClearSafeArea();
    app::RegisterScenes();
    engine::SceneManager::LoadSceneAsync(name, engine::LoadSceneMode::Single);
    // A load that never finishes just ends this loop after FRAME_LIMIT frames, without an error,
    // so callers check Loaded themselves.
    for (int i = 0; i < FRAME_LIMIT; ++i) {
        m_runtime->RunFrame();
        if (Loaded(name)) {
            break;
        }
    }
    for (int i = 0; i < SETTLE_FRAMES; ++i) {
        m_runtime->RunFrame();
    }
}

LoadedScene::~LoadedScene() {
    // Left to the members' own destruction, the runtime would outlive this body and log to the
    // restored sink.
    m_runtime.reset();
    engine::Log::SetSink(std::move(m_previousSink));
}

bool LoadedScene::Loaded(const std::string& name) const {
    return engine::SceneManager::GetSceneByName(name).IsLoaded();
}

} // namespace bench
