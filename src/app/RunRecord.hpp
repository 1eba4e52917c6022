// A run's record, as `--record` writes it and `--replay` reads it: JSON lines, the first naming the
// format and its version and holding the run's settings, seed, phone and script; then the data
// folder's starting files; then one line per frame that had input from outside the script (or,
// on the real clock, every frame, with its time step), with the script's actions done in it and
// the network answers handed over in it; last the frame the run ended in. The README describes
// each line.
//
// A record is outside input: reading it bounds every size, count and number in it, takes only the
// data folder's own file names, and refuses settings that point the run at addresses of its own.
// Any thread; no state.
#pragma once

#include "app/ScriptRunner.hpp"
#include "app/Settings.hpp"
#include "app/ShellOptions.hpp"
#include "engine/Input.hpp"
#include "engine/Result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

// What reached one frame from outside the script, and what was done and answered in it.
struct RecordedFrame {
    std::uint64_t frame = 0;
    std::optional<double> step; // on the real clock
    // Queued in this frame for the next, as the window queued them.
    std::vector<engine::PointerEvent> pointer;
    engine::Vector2 scroll;
    bool back = false;
    bool rotate = false;
    bool close = false;
    std::vector<std::string> actions; // the script's, as written
    // Each answer handed over in this frame: its request's number and the frame it was sent in.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> answers;

    bool Empty() const {
        return !step && pointer.empty() && scroll == engine::Vector2{} && !back && !rotate &&
               !close && actions.empty() && answers.empty();
    }
};

// What a run was started with, as far as a replay needs it.
struct RecordedStart {
    bool realClock = false;
    bool window = false;
    // Its texts were laid out with the fonts that draw them (a window's, screenshots'), not with
    // the estimate of a run that draws nothing.
    bool fonts = false;
    std::uint32_t seed = 0;
    std::string scene;
    std::optional<double> maxSeconds;
    bool offline = false;
    std::string signIn = "ok"; // as --sign-in takes it
    DeviceScreen screen;
    std::string deviceId;
    std::optional<std::string> settings; // the settings file's text
    std::optional<std::string> script;   // the script file's text
};

class RunRecord {
public:
    static constexpr const char* FORMAT = "shell-record";
    static constexpr int VERSION = 1;

    // Bounds of what a record may hold: far beyond any run, far below what would exhaust the
    // machine.
    static constexpr std::size_t MAX_BYTES = std::size_t{512} << 20;
    static constexpr std::size_t MAX_FILE_BYTES = std::size_t{64} << 20;
    static constexpr std::uint64_t MAX_FRAMES = std::uint64_t{60} * 60 * 60 * 24; // a day
    static constexpr std::size_t MAX_PER_FRAME = 10'000;
    static constexpr double MAX_STEP = 3600;
    static constexpr double MAX_COORDINATE = 1e7;
    static constexpr std::size_t MAX_TEXT_BYTES = ScriptRunner::MAX_SCRIPT_BYTES;

    // The data folder's files a record holds, by their path inside the folder.
    static const std::vector<std::string>& FolderFiles();

    // The setting that points a run at an address of its own, which a recorded run may not
    // have; empty when there is none.
    static std::string OutsideAddress(const Settings& settings);

    static std::string StartLine(const RecordedStart& start);
    static std::string FileLine(const std::string& name, const std::string& bytes);
    static std::string FrameLine(const RecordedFrame& frame);
    static std::string EndLine(std::uint64_t frames, bool stopped);

    // The record in `file`; fails with one line naming the file, the line and the problem.
    static engine::Result<RunRecord> Read(const std::filesystem::path& file);
    // The same for a record's text, named `name` in the failure.
    static engine::Result<RunRecord> Parse(const std::string& text, const std::string& name);

    RecordedStart start;
    Settings settings;
    ScriptRunner::Script script;
    std::vector<std::pair<std::string, std::string>> files; // path in the folder, bytes
    std::vector<RecordedFrame> frames;                      // in order, each frame once
    std::uint64_t end = 0;
    // The run was stopped from outside (a signal) in its last frame.
    bool stopped = false;
};

} // namespace app
