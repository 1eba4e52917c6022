// Switches the Firebase services on at start-up: on its first frame it has the dependencies
// checked and, once the check says they are available, initialises the application, turns on
// analytics, crash reports and push-token registration, asks for the notification permission and
// logs push tokens and messages as they arrive. On a device without the services it logs the
// status and turns nothing on.
//
// Main thread only. The push subscriptions are never removed and last for the whole run: the
// handlers need no component, so tokens and messages are still logged once the scene that held
// the component is gone (and the check's answer is acted on even if it comes after that).
#pragma once

#include "engine/Component.hpp"
#include "platform/firebase/FirebaseMessage.hpp"

class FirebaseInit : public engine::Component {
public:
    static void OnTokenReceived(const void* sender,
                                const Firebase::Messaging::TokenReceivedEventArgs& token);
    static void OnMessageReceived(const void* sender,
                                  const Firebase::Messaging::MessageReceivedEventArgs& message);

protected:
    void Start() override;
};
