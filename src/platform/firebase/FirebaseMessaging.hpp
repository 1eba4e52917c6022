// Firebase Messaging on this machine: push-token registration, the notification permission and
// the two events through which tokens and push messages reach the program.
//
// Main thread only, while a runtime exists, except `InjectMessage`, which any thread may call.
// Once the default application instance exists and token registration at initialisation is on,
// one made-up token is delivered to `TokenReceived` on a later frame. Push messages come only
// from `InjectMessage`; nothing is received from a network. The permission request is granted
// at once and shows nothing. The events' sender is always null.
#pragma once

#include "engine/Event.hpp"
#include "platform/firebase/FirebaseMessage.hpp"
#include "platform/firebase/Task.hpp"

namespace Firebase {
class FirebaseApp;
}

namespace Firebase::Messaging {

class FirebaseMessaging {
public:
    static inline engine::Event<const void*, const TokenReceivedEventArgs&> TokenReceived;
    static inline engine::Event<const void*, const MessageReceivedEventArgs&> MessageReceived;

    // Off until the program turns it on.
    static bool IsTokenRegistrationOnInitEnabled();
    static void SetTokenRegistrationOnInitEnabled(bool enabled);

    // Completes on the next frame.
    static Task<void> RequestPermissionAsync();
    static bool IsPermissionRequested();

    // Raises `MessageReceived` with the message on the main thread in the next frame.
    static void InjectMessage(FirebaseMessage message);

private:
    friend class Firebase::FirebaseApp;
    static void AppInitialized();
    static void DeliverTokenWhenDue();
};

} // namespace Firebase::Messaging
