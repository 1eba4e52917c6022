#include "engine/Clock.hpp"

#include <thread>

namespace engine {

RealClock::RealClock(double framesPerSecond)
    : m_frame(std::chrono::duration_cast<SteadyClock::duration>(
          std::chrono::duration<double>(1.0 / framesPerSecond))),
      m_previous(SteadyClock::now()), m_nextFrame(m_previous + m_frame) {}

double RealClock::Advance() {
    std::this_thread::sleep_until(m_nextFrame);
    const auto now = SteadyClock::now();
    // After a long hitch, pace from now instead of rushing frames to catch up.
    m_nextFrame = now > m_nextFrame + m_frame ? now + m_frame : m_nextFrame + m_frame;
    const double elapsed = std::chrono::duration<double>(now - m_previous).count();
    m_previous = now;
    return elapsed;
}

} // namespace engine
