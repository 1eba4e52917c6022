/*
 * Passes a callable action on to the current runtime's main-thread queue and drops an empty one.
 */
#include "platform/admob/MainThreadDispatcher.hpp"

#include "engine/Runtime.hpp"

namespace GoogleMobileAds::Api {

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    if (action) {
        engine::Runtime::Current().PostToMainThread(std::move(action));
    }
}

} // namespace GoogleMobileAds::Api
