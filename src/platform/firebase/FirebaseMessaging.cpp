/*
 * Decides when the one push token is announced, and passes injected messages and permission
 * answers through the main-thread queue. Switching registration on and creating the application
 * may come in either order: both end in `DeliverTokenWhenDue`, which acts once both hold. The
 * flags live in one global state, so a token is delivered at most once per process.
 */
#include "platform/firebase/FirebaseMessaging.hpp"

#include "engine/Identifiers.hpp"
#include "engine/Runtime.hpp"
#include "platform/firebase/TaskCompletionSource.hpp"

namespace Firebase::Messaging {
namespace {

struct MessagingState {
    bool appInitialized = false;
    bool tokenRegistration = false;
    bool tokenPending = false;
    bool tokenDelivered = false;
    bool permissionRequested = false;
};

MessagingState g_state;

std::string MadeUpToken() {
    return "local-fcm:" + engine::Identifiers::Hex(16, "push token");
}

} // namespace

bool FirebaseMessaging::IsTokenRegistrationOnInitEnabled() {
    return g_state.tokenRegistration;
}

void FirebaseMessaging::SetTokenRegistrationOnInitEnabled(bool enabled) {
    g_state.tokenRegistration = enabled;
    DeliverTokenWhenDue();
}

Task<void> FirebaseMessaging::RequestPermissionAsync() {
    // Recorded at once, before the task completes. The posted copy of `source` shares its state
    // with the returned task, so completing the copy completes the caller's task.
    g_state.permissionRequested = true;
    TaskCompletionSource<void> source;
    engine::Runtime::Current().PostToMainThread([source]() mutable { source.TrySetResult(); });
    return source.GetTask();
}

bool FirebaseMessaging::IsPermissionRequested() {
    return g_state.permissionRequested;
}

void FirebaseMessaging::InjectMessage(FirebaseMessage message) {
    engine::Runtime::Current().PostToMainThread([message = std::move(message)] {
        MessageReceived.Invoke(nullptr, MessageReceivedEventArgs{message});
    });
}

void FirebaseMessaging::AppInitialized() {
    g_state.appInitialized = true;
    DeliverTokenWhenDue();
}

void FirebaseMessaging::DeliverTokenWhenDue() {
    if (!g_state.appInitialized || !g_state.tokenRegistration || g_state.tokenPending ||
        g_state.tokenDelivered) {
        return;
    }
    g_state.tokenPending = true;
    // Later, so that listeners subscribed right after initialisation still get the token.
    engine::Runtime::Current().PostToMainThread([] {
        // Cleared before the switch is checked, so that turning registration off and later on
        // again can queue a new delivery.
        g_state.tokenPending = false;
        if (!g_state.tokenRegistration) {
            return; // turned off again before the registration went through
        }
        // Set before the event, so a listener that switches registration on again queues no second
        // token.
        g_state.tokenDelivered = true;
        TokenReceived.Invoke(nullptr, TokenReceivedEventArgs{MadeUpToken()});
    });
}

} // namespace Firebase::Messaging
