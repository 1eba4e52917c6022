#include "engine/Screen.hpp"

namespace engine {
namespace {

int g_width = 1080;
int g_height = 1920;
int g_sleepTimeout = Screen::SYSTEM_SETTING;

} // namespace

int Screen::Width() {
    return g_width;
}
int Screen::Height() {
    return g_height;
}

int Screen::SleepTimeout() {
    return g_sleepTimeout;
}

void Screen::SetSleepTimeout(int seconds) {
    g_sleepTimeout = seconds;
}

void Screen::SetSize(int width, int height) {
    g_width = width > 0 ? width : 0;
    g_height = height > 0 ? height : 0;
}

} // namespace engine
