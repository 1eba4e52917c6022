// A push message as Firebase Messaging hands it over, and the arguments of the messaging events.
//
// Plain data; any thread.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace Firebase::Messaging {

struct FirebaseNotification {
    std::string Title;
    std::string Body;
};

struct FirebaseMessage {
    std::string From;
    std::string To;
    std::string MessageId;
    std::map<std::string, std::string> Data;
    // Set when the message carries a notification to show, not only data.
    std::optional<FirebaseNotification> Notification;
};

struct TokenReceivedEventArgs {
    std::string Token;
};

struct MessageReceivedEventArgs {
    FirebaseMessage Message;
};

} // namespace Firebase::Messaging
