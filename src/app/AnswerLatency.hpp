// When the answer to each web request comes on the simulated clock: in the next frame by
// default, 1 to `--latency` frames after it was sent when the run draws latencies from its seed,
// and as late as a script's fault says for a Client operation of the local backend. The one
// place of a run that tells the transport its answer frames, so that every latency repeats with
// the seed and none depends on the wall clock.
//
// Main thread only. On the real clock the transport ignores the answer frames: a fault's latency
// is then the local backend's own delay.
#pragma once

#include "engine/Result.hpp"
#include "local-backend/Faults.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace engine {
class WebRequest;
}

namespace app {

class AnswerLatency {
public:
    // The real clock's frame rate, by which a fault's frames and milliseconds convert.
    static constexpr int FRAMES_PER_SECOND = 60;
    // The most frames a fault's `frames=N` may name: the local backend's longest delay.
    static constexpr int MAX_FAULT_FRAMES =
        static_cast<int>(local_backend::Faults::MAX_DELAY.count()) * FRAMES_PER_SECOND / 1000;
    // The most frames `--latency` may draw: ten seconds of frames, the longest time-out.
    static constexpr int MAX_LATENCY = 10 * FRAMES_PER_SECOND;

    // A script's fault: what the local backend answers, if anything, and how many frames after
    // it was sent the answer comes.
    struct Fault {
        std::string operation;
        // None when the fault only makes the answer late on the simulated clock.
        std::optional<local_backend::Fault> backend;
        int frames = 0; // 0: the answer is not held back
        std::optional<int> count;
    };

    // Reads the local backend's `OPERATION:ITEM[,ITEM...]` with one item more, `frames=N`. On the
    // simulated clock a `delay=MS` becomes frames of clock time, since the backend's delay is
    // wall-clock time; on the real clock `frames=N` becomes the backend's delay.
    static engine::Result<Fault> ParseFault(std::string_view text, bool simulatedClock);

    // Hands the transport this run's answer frames: with `maxFrames`, each answer's latency is
    // drawn from `seed`. The transport keeps the latency until the next Install.
    static std::shared_ptr<AnswerLatency> Install(std::optional<int> maxFrames, std::uint32_t seed);

    // The next calls of the fault's operation (all of them without a count) answer its frames
    // late, in place of any fault set for it before.
    void SetFault(const Fault& fault);

    AnswerLatency(std::optional<int> maxFrames, std::uint32_t seed)
        : m_maxFrames(maxFrames), m_random(seed) {}

private:
    struct Late {
        int frames = 0;
        std::optional<int> remaining;
    };

    int FramesFor(const engine::WebRequest& request);

    std::optional<int> m_maxFrames;
    std::mt19937 m_random;
    std::map<std::string, Late> m_faults;
};

} // namespace app
