/*
 * Turns a run's record back into a run. Read loads it and flattens the recorded actions into one
 * list; Options, MakeClock and MakeDataFolder give what a runtime starts from, and Attach hooks
 * the replay into that runtime. From there two cursors move forward through the record: Frame
 * feeds in the input of the frame the runtime counts, and ActionDone checks reported actions
 * against the list. Both read the runtime's frame count, so Attach has to come before either. The
 * destructor undoes what Attach and MakeDataFolder set up.
 */
#include "app/RunReplay.hpp"

#include "app/DataFolder.hpp"
#include "engine/Application.hpp"
#include "engine/AtomicFile.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Screen.hpp"
#include "engine/TextMetrics.hpp"
#include "engine/WebRequest.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <map>
#include <set>

namespace app {

// Hands a failed read on as it is. The record itself is kept whole; only the list that ActionDone
// compares with is filtered.
engine::Result<std::unique_ptr<RunReplay>> RunReplay::Read(const std::filesystem::path& file) {
    auto record = RunRecord::Read(file);
    if (!record) {
        return engine::Failure{record.Error()};
    }
    std::unique_ptr<RunReplay> replay(new RunReplay(std::move(*record)));
    // The dumps and screenshots the script wrote are not written again; they changed nothing.
    std::set<std::string> writers;
    for (const ScriptAction& action : replay->m_record.script) {
        if (action.kind == ScriptAction::Kind::Dump ||
            action.kind == ScriptAction::Kind::Screenshot) {
            writers.insert(action.text);
        }
    }
    for (const RecordedFrame& frame : replay->m_record.frames) {
        for (const std::string& action : frame.actions) {
            // Matched by the line's text, so "dump a.json" in the script drops that action in
            // whichever frame it was done.
            if (!writers.contains(action)) {
                replay->m_actions.emplace_back(frame.frame, action);
            }
        }
    }
    return replay;
}

RunReplay::~RunReplay() {
    // Only Attach sets m_runtime, so a replay that was not attached leaves the answer delays
    // alone.
    if (m_runtime) {
        engine::WebRequest::SetAnswerDelay({});
    }
    if (m_estimating) {
        engine::TextMetrics::UninstallFontMeasure(m_estimate);
    }
    // Empty until MakeDataFolder has made the folder. The overload with an error code keeps a
    // failed removal from throwing out of the destructor.
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

RunOptions RunReplay::Options(const RunOptions& given) const {
    const RecordedStart& start = m_record.start;
    RunOptions options;
    options.scene = start.scene;
    // Whichever clock the recorded run had: the steps that MakeClock hands over carry the real
    // clock's timing.
    options.simulatedClock = true;
    options.maxSeconds = start.maxSeconds;
    options.offline = start.offline;
    options.signIn = *ShellOptions::ParseSignIn(start.signIn);
    options.seed = start.seed;
    // Played as the window was: no taps of the program's own, on until the window closed.
    options.window = start.window;
    options.screenSize = std::pair{start.screen.width, start.screen.height};
    options.dpi = start.screen.dpi;
    options.safeArea = start.screen.safeArea;
    options.platform = start.screen.platform;
    options.deviceId = start.deviceId;
    options.dumpAtExit = given.dumpAtExit;
    options.audioOut = given.audioOut;
    options.screenshots = given.screenshots;
    options.checkLayout = given.checkLayout;
    options.replay = given.replay;
    return options;
}

std::unique_ptr<engine::Clock> RunReplay::MakeClock() const {
    std::vector<double> steps;
    for (const RecordedFrame& frame : m_record.frames) {
        // A frame without a step adds nothing, so a record without steps gives an empty list.
        if (frame.step) {
            steps.push_back(*frame.step);
        }
    }
    return std::make_unique<engine::SimulatedClock>(1.0 / 60, std::move(steps));
}

engine::Result<std::filesystem::path> RunReplay::MakeDataFolder() {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "shell-replay-XXXXXX").string();
    // mkdtemp writes the final name over the X's in "pattern" and makes the folder for the user
    // alone. It is not called when there is no temporary folder, so errno is read only when
    // mkdtemp itself failed.
    if (error || !::mkdtemp(pattern.data())) {
        return engine::Failure{
            "cannot make a data folder for the replay in the temporary folder: " +
            std::string(error ? error.message() : std::strerror(errno))};
    }
    // Kept before the files are written, so that the destructor also removes a folder that a
    // failure below leaves half filled.
    m_folder = pattern;
    for (const auto& [name, bytes] : m_record.files) {
        const std::filesystem::path path = m_folder / name;
        if (auto made = DataFolder::MakePrivateFolder(path.parent_path()); !made) {
            return engine::Failure{made.Error()};
        }
        if (auto written = engine::AtomicFile::Write(path, bytes, {.mode = 0600}); !written) {
            return engine::Failure{written.Error()};
        }
    }
    return m_folder;
}

void RunReplay::Attach(engine::Runtime& runtime, std::optional<engine::Rect> safeArea,
                       bool drawing) {
    m_runtime = &runtime;
    m_safeArea = safeArea;
    // When the recorded run and the replay agree, real fonts in both or in neither, nothing has to
    // be set up.
    if (m_record.start.fonts && !drawing) {
        m_fonts = std::make_unique<render::Renderer>();
    } else if (!m_record.start.fonts && drawing) {
        engine::TextMetrics::InstallFontMeasure(m_estimate);
        m_estimating = true;
    }
    std::map<std::uint64_t, int> delays;
    for (const RecordedFrame& frame : m_record.frames) {
        for (const auto& [request, sent] : frame.answers) {
            // The wait in frames: sent in frame 10 and answered in frame 13 gives 3. The cap
            // applies to the 64-bit difference, ahead of the cast to int.
            delays[request] = static_cast<int>(
                std::min<std::uint64_t>(frame.frame - sent, RunRecord::MAX_FRAMES));
        }
    }
    // The function is used after Attach has returned, hence the map moves into it. A request the
    // record has no answer for gets a delay of 1.
    engine::WebRequest::SetAnswerDelay(
        [delays = std::move(delays)](const engine::WebRequest&, std::uint64_t sequence) {
            const auto found = delays.find(sequence);
            return found == delays.end() ? 1 : found->second;
        });
    runtime.AddFrameHook([this] { Frame(); });
}

void RunReplay::ActionDone(const std::string& text) {
    const std::uint64_t frame = m_runtime->FrameCount();
    if (m_parted) {
        return;
    }
    // Text and frame both have to match. Read left out the dumps and screenshots, so one reported
    // here would count as a difference.
    if (m_nextAction >= m_actions.size() || m_actions[m_nextAction].second != text ||
        m_actions[m_nextAction].first != frame) {
        // Later actions are no longer compared, so a replay logs at most one such line.
        m_parted = true;
        engine::Log::Error(
            m_nextAction < m_actions.size()
                ? fmt::format("shell: the replay parts from the record: \"{}\" done in frame {}, "
                              "where the record has \"{}\" in frame {}",
                              text, frame, m_actions[m_nextAction].second,
                              m_actions[m_nextAction].first)
                : fmt::format("shell: the replay parts from the record: \"{}\" done in frame {}, "
                              "where the record has no more actions",
                              text, frame));
        return;
    }
    ++m_nextAction;
}

void RunReplay::Frame() {
    const std::uint64_t frame = m_runtime->FrameCount();
    // As the window does: the quit waits a frame, so that the input before the close has its own.
    if (m_closed && !engine::Application::IsQuitRequested()) {
        engine::Application::Quit();
    }
    // The quit for a close stands before these two checks, so a window closed in the record's last
    // frame ends the replay a frame later without the error below.
    if (m_record.stopped && frame == m_record.end) {
        engine::Log::Info("shell: a signal stopped the recorded run here");
        engine::Application::Quit();
    }
    if (frame > m_record.end && !engine::Application::IsQuitRequested()) {
        engine::Log::Error(
            fmt::format("shell: the replay goes on past the record's end, frame {}; it stops here",
                        m_record.end));
        engine::Application::Quit();
    }
    const auto& frames = m_record.frames;
    // Passes over recorded frames that have gone by, which needs the record in rising order. A
    // frame that matches stays under the cursor until the next call.
    while (m_nextFrame < frames.size() && frames[m_nextFrame].frame < frame) {
        ++m_nextFrame;
    }
    if (m_nextFrame == frames.size() || frames[m_nextFrame].frame != frame) {
        return;
    }
    const RecordedFrame& recorded = frames[m_nextFrame];
    for (const engine::PointerEvent& event : recorded.pointer) {
        engine::Input::QueuePointer(event.kind, event.position);
    }
    if (!(recorded.scroll == engine::Vector2{})) {
        engine::Input::QueueScroll(recorded.scroll);
    }
    if (recorded.back) {
        engine::Input::QueueKeyDown(engine::KeyCode::Escape);
    }
    if (recorded.close && !m_closed) {
        engine::Log::Info("shell: the window was closed");
        m_closed = true;
    }
    if (recorded.back) {
        engine::Log::Info("shell: back");
    }
    if (recorded.rotate) {
        // Turns to the orientation the screen's shape does not have; a square one counts as
        // portrait. m_safeArea goes by reference and keeps the turned area for the next turn.
        ScriptRunner::Rotate(engine::Screen::Width() <= engine::Screen::Height(), m_safeArea);
    }
}

} // namespace app
