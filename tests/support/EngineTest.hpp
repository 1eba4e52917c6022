// The test harness: a runtime on the simulated clock, a temporary data folder, the log
// captured, and helpers that run frames with a limit so that a broken wake-up fails instead
// of hanging.
#pragma once

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

struct LogLine {
    engine::LogLevel level;
    std::string text;
};

class EngineTest : public ::testing::Test {
protected:
    static constexpr int DEFAULT_FRAME_LIMIT = 100'000;

    EngineTest();
    ~EngineTest() override;
    // Tears the runtime down (with its OnDisable/OnDestroy hooks) while the fixture's own
    // members are still alive.
    void TearDown() override;

    engine::Runtime& Runtime() { return *m_runtime; }
    const std::filesystem::path& DataDir() const { return m_dataDir; }

    void RunFrames(int frames);
    // Runs frames until `done` holds (checked after each frame); false if the limit came first.
    bool RunUntil(const std::function<bool()>& done, int frameLimit = DEFAULT_FRAME_LIMIT);
    // Runs frames until at least `seconds` of clock time have passed.
    void RunSeconds(double seconds);

    // An empty scene, loaded at once and active, for objects a test makes by hand.
    engine::Scene MakeScene(std::string name = "Test");
    // A widget of `scene` under `parent`, anchored and pivoted at its lower left corner, which
    // is at (x, y) in the parent.
    static engine::GameObject* AddWidget(engine::Scene& scene, const char* name,
                                         engine::GameObject* parent, float x, float y, float width,
                                         float height);

    // Lines may come from other threads (the ad network's notifications) while a test reads them.
    std::vector<LogLine> LogLines() const;
    int CountLog(const std::string& fragment) const;
    int CountErrors() const;
    std::vector<std::string> ErrorLines() const;
    // Forgets the lines captured so far, so that a test can count those of its next step.
    void ClearLog();

private:
    std::filesystem::path m_dataDir;
    mutable std::mutex m_logMutex;
    std::vector<LogLine> m_log;
    std::unique_ptr<engine::Runtime> m_runtime;
};

} // namespace testing_support
