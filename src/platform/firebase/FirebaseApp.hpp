// The Firebase application: the dependency check that says whether the services can run on this
// device, and the default application instance, whose creation initialises the services.
//
// Main thread only, while a runtime exists. The check is answered by `FirebaseSettings` in a
// later frame; nothing on this machine is actually checked or fixed. Only the default instance
// exists: named instances and options are not supported.
#pragma once

#include "platform/firebase/DependencyStatus.hpp"
#include "platform/firebase/Task.hpp"

#include <string>

namespace Firebase {

class FirebaseApp {
public:
    static constexpr const char* DEFAULT_NAME = "[DEFAULT]";

    // Completes on the main thread in the next frame with the configured status, or fails with
    // a FirebaseException when the settings say the check fails outright.
    static Task<DependencyStatus> CheckAndFixDependenciesAsync();

    // Created on first use, which initialises the services (push-token registration among them).
    static FirebaseApp& DefaultInstance();

    const std::string& Name() const { return m_name; }

    FirebaseApp(const FirebaseApp&) = delete;
    FirebaseApp& operator=(const FirebaseApp&) = delete;

private:
    FirebaseApp();

    std::string m_name = DEFAULT_NAME;
};

} // namespace Firebase
