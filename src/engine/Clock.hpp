// Where frame time comes from: the real clock paces the program at a fixed frame rate; the
// simulated clock advances a fixed step per frame without sleeping, for tests and fast runs, or
// first the steps a recorded run's frames took, to replay it.
//
// Main thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Waits, if the clock paces frames, until the next frame is due; returns the real seconds
    // that passed since the previous call (since construction for the first call).
    virtual double Advance() = 0;
    // True when frames do not follow real time; outside work (web transfers) is then waited
    // for within a frame, so that simulated time does not run ahead of it.
    virtual bool IsSimulated() const = 0;
};

class RealClock final : public Clock {
public:
    explicit RealClock(double framesPerSecond = 60);
    double Advance() override;
    bool IsSimulated() const override { return false; }

private:
    using SteadyClock = std::chrono::steady_clock;
    SteadyClock::duration m_frame;
    SteadyClock::time_point m_previous;
    SteadyClock::time_point m_nextFrame;
};

class SimulatedClock final : public Clock {
public:
    // `steps` are the first frames' steps, in order; the frames after them take `step`.
    explicit SimulatedClock(double step = 1.0 / 60, std::vector<double> steps = {})
        : m_step(step), m_steps(std::move(steps)) {}
    double Advance() override { return m_next < m_steps.size() ? m_steps[m_next++] : m_step; }
    bool IsSimulated() const override { return true; }
    double Step() const { return m_step; }

private:
    double m_step;
    std::vector<double> m_steps;
    std::size_t m_next = 0;
};

} // namespace engine
