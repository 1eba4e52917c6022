// Writes a run's record (`RunRecord`) as the run goes: the start and the data folder's files
// before anything opens them, then each frame's line once the frame is over, then the end. The file
// is in place from the start and grows line by line, as the audio recording does; it holds the
// device id that signs the player in, so it is the user's alone (0600).
//
// Main thread only; one at a time, as it watches every web request's answer.
#pragma once

#include "app/PlayWindow.hpp"
#include "app/RunRecord.hpp"
#include "engine/Result.hpp"
#include "engine/Runtime.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace app {

class RunRecorder {
public:
    // Writes the start and the files of `dataFolder` that a record holds.
    static engine::Result<std::unique_ptr<RunRecorder>>
    Open(const std::filesystem::path& file, const RecordedStart& start,
         const std::filesystem::path& dataFolder);
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Records each frame of `runtime` from now on, with what `window` (may be null) queued in it;
    // its frame hook must come right after the window's.
    void Attach(engine::Runtime& runtime, const PlayWindow* window);
    // A script action done in this frame.
    void ActionDone(const std::string& text);
    // Writes the last frame's line and the end; `stopped` when a signal ended the run.
    void Finish(bool stopped);
    // Whether a write failed; the record is then of no use.
    bool Failed() const { return m_failed; }

private:
    RunRecorder(std::FILE* file, std::filesystem::path path)
        : m_file(file), m_path(std::move(path)) {}
    void Write(const std::string& line);
    void Frame();
    void Flush();

    std::FILE* m_file;
    std::filesystem::path m_path;
    engine::Runtime* m_runtime = nullptr;
    const PlayWindow* m_window = nullptr;
    RecordedFrame m_current;
    bool m_failed = false;
};

} // namespace app
