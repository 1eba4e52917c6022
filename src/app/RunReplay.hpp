// Replays a run's record (`RunRecord`) on the simulated clock: the recorded start, its data
// folder's files in a folder of the replay's own, the recorded time steps of a run on the real
// clock, each network answer in the frame the record has it in, and the window's input and
// requests (turn, close) in the frames they came in. The script is the recorded one: being a
// function of its inputs, the run does its actions in the same frames again, and one that comes
// in another frame is an error line. A run stopped by a signal stops in the same frame.
//
// Main thread only; one at a time, as it sets when every web request is answered. Not supported:
// answers typed on the terminal (`--interactive` is not recorded), a backend at an address.
#pragma once

#include "app/RunRecord.hpp"
#include "app/ShellOptions.hpp"
#include "engine/Clock.hpp"
#include "engine/FontMeasure.hpp"
#include "engine/Result.hpp"
#include "engine/Runtime.hpp"
#include "render/Renderer.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

class RunReplay {
public:
    static engine::Result<std::unique_ptr<RunReplay>> Read(const std::filesystem::path& file);
    // Removes the replay's data folder.
    ~RunReplay();
    RunReplay(const RunReplay&) = delete;
    RunReplay& operator=(const RunReplay&) = delete;

    const RunRecord& Record() const { return m_record; }
    // The recorded run's options, with what `given` writes (the dump, the sound, screenshots).
    RunOptions Options(const RunOptions& given) const;
    std::unique_ptr<engine::Clock> MakeClock() const;
    // A private folder in the temporary folder holding the recorded files.
    engine::Result<std::filesystem::path> MakeDataFolder();

    // Replays from the next frame of `runtime` on; `safeArea` is the run's own, which turns with
    // the phone. The texts are laid out as in the recorded run, whether the replay draws
    // (`drawing`: a window, screenshots) or not.
    void Attach(engine::Runtime& runtime, std::optional<engine::Rect> safeArea, bool drawing);
    // A script action done in this frame: logs an error line if the record has it elsewhere.
    void ActionDone(const std::string& text);

private:
    explicit RunReplay(RunRecord record) : m_record(std::move(record)) {}
    void Frame();

    RunRecord m_record;
    std::filesystem::path m_folder;
    engine::Runtime* m_runtime = nullptr;
    std::optional<engine::Rect> m_safeArea;
    std::size_t m_nextFrame = 0;
    // The record's actions with their frames, in order, and how far the replay has come.
    std::vector<std::pair<std::uint64_t, std::string>> m_actions;
    std::size_t m_nextAction = 0;
    bool m_parted = false;
    bool m_closed = false;
    // Laying texts out as the recorded run did: with the fonts of a renderer that draws nothing,
    // or with the estimate over the fonts of the replay's own renderers.
    std::unique_ptr<render::Renderer> m_fonts;
    engine::FontMeasure m_estimate;
    bool m_estimating = false;
};

} // namespace app
