// Frame time of the running runtime. Game time is scaled by the time scale; real time is not.
//
// Main thread only, while a `Runtime` exists.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    static double DeltaTime();         // scaled seconds of this frame
    static double UnscaledDeltaTime(); // real seconds of this frame
    static double TimeSinceStart();    // scaled seconds since the runtime started
    static double RealtimeSinceStartup();
    static std::uint64_t FrameCount();
    static double TimeScale();
    // Negative scales are treated as 0.
    static void SetTimeScale(double scale);
};

} // namespace engine
