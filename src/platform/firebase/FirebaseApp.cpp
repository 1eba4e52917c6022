/*
 * Answers the dependency check with a task that work posted to the main thread completes later,
 * and starts messaging when the default instance is first created.
 */
#include "platform/firebase/FirebaseApp.hpp"

#include "engine/Runtime.hpp"
#include "platform/firebase/FirebaseException.hpp"
#include "platform/firebase/FirebaseMessaging.hpp"
#include "platform/firebase/FirebaseSettings.hpp"
#include "platform/firebase/TaskCompletionSource.hpp"

namespace Firebase {

Task<DependencyStatus> FirebaseApp::CheckAndFixDependenciesAsync() {
    TaskCompletionSource<DependencyStatus> source;
    // Read now, as a real check would start from the device as it is when asked.
    const bool fails = FirebaseSettings::DependencyCheckFails;
    const std::string failMessage = FirebaseSettings::DependencyCheckFailMessage;
    const DependencyStatus answer = FirebaseSettings::DependencyCheckAnswer;
    // The captured copy of the source shares its state with the returned task, so it can complete
    // that task after this method has returned.
    engine::Runtime::Current().PostToMainThread([source, fails, failMessage, answer]() mutable {
        if (fails) {
            source.TrySetException(std::make_exception_ptr(FirebaseException(failMessage)));
        } else {
            source.TrySetResult(answer);
        }
    });
    return source.GetTask();
}

FirebaseApp& FirebaseApp::DefaultInstance() {
    // Constructed on the first call only, so messaging is told of the initialisation once.
    static FirebaseApp app;
    return app;
}

FirebaseApp::FirebaseApp() {
    Messaging::FirebaseMessaging::AppInitialized();
}

} // namespace Firebase
