// A scene of the application loaded as the shell loads it, for the benchmarks that draw or play
// it: a runtime on the simulated clock at the phone of config/shell.toml, with the application's
// scenes registered and `name` loaded, its objects started; the log is silenced for its lifetime.
//
// Main thread only; one at a time.
#pragma once

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <memory>
#include <string>

namespace bench {

// The phone of config/shell.toml.
inline constexpr int WIDTH = 1080;
inline constexpr int HEIGHT = 2340;
inline constexpr float DPI = 440;
// Frames run after the load, so that every object has started (and the avatar, downloaded
// from the local backend, shows on the map).
inline constexpr int SETTLE_FRAMES = 10;
// The most frames waited for the load, and then for the avatar.
inline constexpr int FRAME_LIMIT = 600;

class LoadedScene {
public:
    explicit LoadedScene(const std::string& name);
    // The runtime goes first, so that what its teardown logs is silenced too.
    ~LoadedScene();
    LoadedScene(const LoadedScene&) = delete;
    LoadedScene& operator=(const LoadedScene&) = delete;

    bool Loaded(const std::string& name) const;
    engine::Runtime& Runtime() { return *m_runtime; }

private:
    engine::Log::Sink m_previousSink;
    std::unique_ptr<engine::Runtime> m_runtime;
};

} // namespace bench
