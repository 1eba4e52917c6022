/*
 * Each function forwards to the `Runtime` that is current at the moment of the call, so no time is
 * stored here and a new time scale is kept by that runtime.
 */
#include "engine/Time.hpp"

#include "engine/Runtime.hpp"

namespace engine {

double Time::DeltaTime() {
    return Runtime::Current().DeltaTime();
}
double Time::UnscaledDeltaTime() {
    return Runtime::Current().UnscaledDeltaTime();
}
double Time::TimeSinceStart() {
    return Runtime::Current().TimeSinceStart();
}
double Time::RealtimeSinceStartup() {
    return Runtime::Current().RealtimeSinceStartup();
}
std::uint64_t Time::FrameCount() {
    return Runtime::Current().FrameCount();
}
double Time::TimeScale() {
    return Runtime::Current().TimeScale();
}
void Time::SetTimeScale(double scale) {
    Runtime::Current().SetTimeScale(scale);
}

} // namespace engine
