// Tells whether the internet is reachable: one GET of a well-known page, a yes or no within
// seven seconds of the engine's clock. Each call is its own probe; nothing survives it. A "no"
// is also one error line in the log saying why (refused, certificate not trusted, time-out,
// HTTP status), never a header or the page.
#pragma once

#include <functional>
#include <string>

namespace Utility {

class InternetConnection {
public:
    static constexpr int TIMEOUT_SECONDS = 7;

    // The page probed: a secure address that reliably answers with a success status.
    inline static std::string ProbeAddress = "https://www.google.com/";

    // Returns at once; `isConnected` (may be empty) gets the answer on the main thread: true
    // when a response arrived in time and the web layer reported no error for it.
    static void CheckConnection(std::function<void(bool)> isConnected);
};

} // namespace Utility
