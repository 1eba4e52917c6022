// Where the PlayFab client sends its calls and how long it waits for each. Read at every call,
// so a change applies to the calls made after it.
//
// Main thread only. There is one title per process; no `?sdk=` query is added to the address.
#pragma once

#include <string>

namespace PlayFab {

class PlayFabSettings {
public:
    static inline std::string TitleId;
    // Empty: https://{TitleId}.playfabapi.com. A local backend: e.g. https://127.0.0.1:8443.
    static inline std::string BaseAddress;
    // Whole seconds for a whole call; 0 waits for ever.
    static inline int RequestTimeoutSeconds = 10;

    // {base}/Client/{operation}; empty when there is neither a base address nor a title id.
    static std::string OperationUrl(const std::string& operation);
};

} // namespace PlayFab
