/*
 * Does its work in one continuation: Start requests the dependency check and returns, and the rest
 * runs on the main thread once the answer is in. A status other than Available is logged and ends
 * the sequence there. Otherwise the application comes first, then the service switches, then the
 * push subscriptions. The handlers only write to the log.
 */
#include "startup/FirebaseInit.hpp"

#include "engine/Log.hpp"
#include "platform/firebase/Crashlytics.hpp"
#include "platform/firebase/DependencyStatus.hpp"
#include "platform/firebase/FirebaseAnalytics.hpp"
#include "platform/firebase/FirebaseApp.hpp"
#include "platform/firebase/FirebaseMessaging.hpp"

#include <fmt/format.h>

void FirebaseInit::Start() {
    using Firebase::DependencyStatus;
    using Firebase::Messaging::FirebaseMessaging;

    Firebase::FirebaseApp::CheckAndFixDependenciesAsync().ContinueWithOnMainThread(
        [](const Firebase::Task<DependencyStatus>& task) {
            // The continuation runs after the task has finished, so reading the result here does
            // not block the main thread.
            const DependencyStatus status = task.Result();
            if (status != DependencyStatus::Available) {
                engine::Log::Error(fmt::format("Could not resolve all Firebase dependencies: {0}",
                                               Firebase::ToString(status)));
                return;
            }
            // Asked for ahead of the services below, which work on the default application.
            Firebase::FirebaseApp::DefaultInstance();
            Firebase::Analytics::FirebaseAnalytics::SetAnalyticsCollectionEnabled(true);
            Firebase::Crashlytics::Crashlytics::SetCrashlyticsCollectionEnabled(true);
            FirebaseMessaging::SetTokenRegistrationOnInitEnabled(true);
            FirebaseMessaging::RequestPermissionAsync();
            // Both handlers are static, so the subscriptions hold no pointer to this component.
            FirebaseMessaging::TokenReceived.AddListener(&FirebaseInit::OnTokenReceived);
            FirebaseMessaging::MessageReceived.AddListener(&FirebaseInit::OnMessageReceived);
            engine::Log::Info("Firebase initialized!");
        });
}

void FirebaseInit::OnTokenReceived(const void*,
                                   const Firebase::Messaging::TokenReceivedEventArgs& token) {
    engine::Log::Info("Token Received: " + token.Token);
}

void FirebaseInit::OnMessageReceived(const void*,
                                     const Firebase::Messaging::MessageReceivedEventArgs& message) {
    engine::Log::Info("Notification Received: " + message.Message.From);
}
