/*
 * Writes a running game's record, one line at a time. Open writes the start and the data folder's
 * files and puts the record in place; Attach then hooks into the runtime's frames and the network
 * answers. From one frame hook to the next, m_current gathers what belongs to a frame, and the
 * next hook writes it out. Finish writes the frame still held and the end line, without which
 * Parse refuses the record.
 */
#include "app/RunRecorder.hpp"

#include "engine/AtomicFile.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/WebRequest.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace app {

engine::Result<std::unique_ptr<RunRecorder>>
RunRecorder::Open(const std::filesystem::path& file, const RecordedStart& start,
                  const std::filesystem::path& dataFolder) {
    // Readable by its owner alone, as it will hold copies of the data folder's databases.
    auto aside = engine::AtomicFile::Create(file, {.mode = 0600});
    if (!aside) {
        return engine::Failure{aside.Error()};
    }
    // The stream gets a descriptor of its own, so it outlives `aside`. Both refer to the same open
    // file, and lines written after the rename still land in it.
    const int fd = ::dup(aside->Descriptor());
    std::FILE* stream = fd < 0 ? nullptr : ::fdopen(fd, "w");
    if (!stream) {
        if (fd >= 0) {
            ::close(fd);
        }
        return engine::Failure{"cannot write " + file.string() + ": " + std::strerror(errno)};
    }
    // From here the recorder owns the stream, and the early returns below close it through the
    // destructor.
    std::unique_ptr<RunRecorder> recorder(new RunRecorder(stream, file));
    recorder->Write(RunRecord::StartLine(start));
    // Copies the files as they are now, so this must run before the run changes the folder. A file
    // that does not exist is left out.
    for (const std::string& name : RunRecord::FolderFiles()) {
        std::error_code missing;
        if (!std::filesystem::exists(dataFolder / name, missing)) {
            continue;
        }
        std::ifstream in(dataFolder / name, std::ios::binary);
        if (!in) {
            return engine::Failure{"cannot record " + (dataFolder / name).string() + ": " +
                                   std::strerror(errno)};
        }
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        if (bytes.size() > RunRecord::MAX_FILE_BYTES) {
            return engine::Failure{"cannot record " + (dataFolder / name).string() +
                                   ": it is larger than a record holds"};
        }
        recorder->Write(RunRecord::FileLine(name, bytes));
    }
    if (recorder->m_failed || std::fflush(stream) != 0) {
        return engine::Failure{"cannot write " + file.string() + ": " + std::strerror(errno)};
    }
    // In place from now on, so that a run cut short leaves what it wrote where the user looks.
    if (auto renamed = aside->Commit(); !renamed) {
        return engine::Failure{renamed.Error()};
    }
    return recorder;
}

RunRecorder::~RunRecorder() {
    // The watch holds `this` and must not be called once the recorder is gone.
    if (m_runtime) {
        engine::WebRequest::SetAnswerWatch({});
    }
    std::fclose(m_file);
}

// `window` may be null; then no pointer, scroll, key or window request is recorded.
void RunRecorder::Attach(engine::Runtime& runtime, const PlayWindow* window) {
    m_runtime = &runtime;
    m_window = window;
    runtime.AddFrameHook([this] { Frame(); });
    engine::WebRequest::SetAnswerWatch(
        [this](const engine::WebRequest&, std::uint64_t sequence, std::uint64_t sentFrame,
               std::uint64_t) { m_current.answers.emplace_back(sequence, sentFrame); });
}

void RunRecorder::ActionDone(const std::string& text) {
    m_current.actions.push_back(text);
}

// The frame before is written first, since m_current still holds it: frame 12's hook writes frame
// 11's line. Actions and answers that come after the hook then count for frame 12.
void RunRecorder::Frame() {
    Flush();
    m_current = {};
    m_current.frame = m_runtime->FrameCount();
    // A step makes the frame non-empty, so on the real clock Flush writes each one, as Parse
    // requires.
    if (!m_runtime->GetClock().IsSimulated()) {
        m_current.step = m_runtime->UnscaledDeltaTime();
    }
    if (m_window) {
        // The window's hook came just before: what is queued now is the window's.
        engine::Input::Queue queued = engine::Input::Queued();
        m_current.pointer = std::move(queued.pointer);
        m_current.scroll = queued.scroll;
        m_current.back = !queued.keys.empty();
        m_current.rotate = m_window->LastRequests().rotate;
        m_current.close = m_window->LastRequests().close;
    }
}

void RunRecorder::Flush() {
    // Frame 0 means that no hook has run yet; ReadFrame takes numbers from 1.
    if (m_current.frame > 0 && !m_current.Empty()) {
        Write(RunRecord::FrameLine(m_current));
    }
}

// No further hook will write the last frame, so it is flushed here, before the end line. Flushing
// the stream brings out an error the buffer has held back, which the destructor's fclose would not
// report.
void RunRecorder::Finish(bool stopped) {
    Flush();
    m_current = {};
    Write(RunRecord::EndLine(m_runtime ? m_runtime->FrameCount() : 0, stopped));
    if (std::fflush(m_file) != 0 && !m_failed) {
        m_failed = true;
        engine::Log::Error("shell: cannot write " + m_path.string() + ": " + std::strerror(errno));
    }
}

// The first failure is logged and turns later writes into no-ops, so a full disk gives one message
// and not one per frame.
void RunRecorder::Write(const std::string& line) {
    if (m_failed) {
        return;
    }
    if (std::fputs(line.c_str(), m_file) < 0 || std::fputc('\n', m_file) == EOF) {
        m_failed = true;
        engine::Log::Error("shell: cannot write " + m_path.string() + ": " + std::strerror(errno));
    }
}

} // namespace app
