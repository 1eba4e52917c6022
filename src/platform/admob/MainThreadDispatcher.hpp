// The main-thread dispatcher: actions queued from any thread run on the main thread, in the
// order they were queued, in step 3 of the next frame (`Runtime::PostToMainThread` keeps the
// locked queue). The ad network's notifications arrive on its worker thread; what must touch
// the game goes through here.
//
// Any thread may call `Enqueue` while a runtime exists. Not supported: cancelling a queued action,
// queueing while no runtime exists (the runtime aborts with one line).
#pragma once

#include <functional>

namespace GoogleMobileAds::Api {

class MainThreadDispatcher {
public:
    MainThreadDispatcher() = delete;

    // An empty action is skipped.
    static void Enqueue(std::function<void()> action);
};

} // namespace GoogleMobileAds::Api
