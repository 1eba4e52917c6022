/*
 * Gives each test a runtime on a simulated clock, a fresh temporary folder and a record of the
 * log. The log sink is installed before the runtime is built and removed after it is gone, so
 * lines from its start and its shutdown are captured too. The sink appends under a mutex, and the
 * methods that read or clear the record take the same one.
 */
#include "support/EngineTest.hpp"

#include "engine/Clock.hpp"
#include "engine/GameObject.hpp"
#include "engine/RectTransform.hpp"

#include <cstdlib>
#include <iostream>

namespace testing_support {

EngineTest::EngineTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "shell-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so afterwards `pattern` holds the real folder name.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary data folder");
    }
    m_dataDir = pattern;
    engine::Log::SetSink([this](engine::LogLevel level, double, std::string_view line) {
        std::lock_guard lock(m_logMutex);
        m_log.push_back({level, std::string(line)});
    });
    m_runtime = std::make_unique<engine::Runtime>(std::make_unique<engine::SimulatedClock>());
}

void EngineTest::TearDown() {
    m_runtime.reset();
}

EngineTest::~EngineTest() {
    // Has work to do only when TearDown did not run, as after a fatal failure in a fixture's
    // constructor.
    m_runtime.reset();
    // The sink captures `this`, so it has to go before the members it writes to.
    engine::Log::SetSink({});
    if (HasFailure()) {
        for (const auto& line : m_log) {
            std::cerr << (line.level == engine::LogLevel::Error ? "  log error: " : "  log: ")
                      << line.text << '\n';
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_dataDir, ignored);
}

void EngineTest::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        m_runtime->RunFrame();
    }
}

bool EngineTest::RunUntil(const std::function<bool()>& done, int frameLimit) {
    for (int i = 0; i < frameLimit; ++i) {
        m_runtime->RunFrame();
        // Checked after the frame only, so one frame runs even when `done` already holds.
        if (done()) {
            return true;
        }
    }
    return false;
}

void EngineTest::RunSeconds(double seconds) {
    // The small allowance keeps rounding in the summed frame times from costing an extra frame.
    const double until = m_runtime->RealtimeSinceStartup() + seconds - 1e-9;
    while (m_runtime->RealtimeSinceStartup() < until) {
        m_runtime->RunFrame();
    }
}

engine::GameObject* EngineTest::AddWidget(engine::Scene& scene, const char* name,
                                          engine::GameObject* parent, float x, float y, float width,
                                          float height) {
    engine::GameObject* object = scene.CreateUiObject(name, parent->GetTransform());
    auto* rect = static_cast<engine::RectTransform*>(object->GetTransform());
    // With both anchors on one point the parent's size adds nothing, and SizeDelta is the widget's
    // size.
    rect->AnchorMin = rect->AnchorMax = rect->Pivot = {0, 0};
    rect->AnchoredPosition = {x, y};
    rect->SizeDelta = {width, height};
    return object;
}

engine::Scene EngineTest::MakeScene(std::string name) {
    auto scene = engine::SceneManager::CreateScene(std::move(name));
    engine::SceneManager::SetActiveScene(scene);
    return scene;
}

std::vector<LogLine> EngineTest::LogLines() const {
    std::lock_guard lock(m_logMutex);
    return m_log;
}

void EngineTest::ClearLog() {
    std::lock_guard lock(m_logMutex);
    m_log.clear();
}

int EngineTest::CountLog(const std::string& fragment) const {
    std::lock_guard lock(m_logMutex);
    int count = 0;
    for (const auto& line : m_log) {
        // Adds 0 or 1 per line: a line with the fragment twice counts once.
        count += line.text.find(fragment) != std::string::npos;
    }
    return count;
}

std::vector<std::string> EngineTest::ErrorLines() const {
    std::lock_guard lock(m_logMutex);
    std::vector<std::string> errors;
    for (const auto& line : m_log) {
        if (line.level == engine::LogLevel::Error) {
            errors.push_back(line.text);
        }
    }
    return errors;
}

int EngineTest::CountErrors() const {
    std::lock_guard lock(m_logMutex);
    int count = 0;
    for (const auto& line : m_log) {
        count += line.level == engine::LogLevel::Error;
    }
    return count;
}

} // namespace testing_support
