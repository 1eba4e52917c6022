/*
 * Holds the simulated screen in process-wide variables behind static accessors. Setters that
 * affect layout also raise a shared revision, so callers can poll one number instead of comparing
 * values.
 */
#include "engine/Screen.hpp"

#include <optional>

namespace engine {
namespace {

int g_width = 1080;
int g_height = 1920;
float g_dpi = 440;
ScreenOrientation g_orientation = ScreenOrientation::Portrait;
std::optional<Rect> g_safeArea;
int g_sleepTimeout = Screen::SYSTEM_SETTING;

} // namespace

int Screen::Width() {
    return g_width;
}

int Screen::Height() {
    return g_height;
}

void Screen::SetSize(int width, int height) {
    // Raised even when the values stay the same.
    ++s_revision;
    g_width = width > 0 ? width : 0;
    g_height = height > 0 ? height : 0;
}

float Screen::Dpi() {
    return g_dpi;
}

void Screen::SetDpi(float dpi) {
    ++s_revision;
    g_dpi = dpi;
}

ScreenOrientation Screen::Orientation() {
    return g_orientation;
}

void Screen::SetOrientation(ScreenOrientation orientation) {
    ++s_revision;
    g_orientation = orientation;
}

Rect Screen::SafeArea() {
    // Worked out on each call, so the default follows the size; an area once set stays as given
    // when the size changes.
    return g_safeArea.value_or(
        Rect{0, 0, static_cast<float>(g_width), static_cast<float>(g_height)});
}

void Screen::SetSafeArea(Rect area) {
    ++s_revision;
    g_safeArea = area;
}

void Screen::ClearSafeArea() {
    ++s_revision;
    g_safeArea.reset();
}

int Screen::SleepTimeout() {
    return g_sleepTimeout;
}

void Screen::SetSleepTimeout(int seconds) {
    // Leaves the revision alone.
    g_sleepTimeout = seconds;
}

} // namespace engine
