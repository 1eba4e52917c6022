/*
 * Holds the collection switch as one process-wide flag, unlocked because both methods belong to
 * the main thread.
 */
#include "platform/firebase/FirebaseAnalytics.hpp"

namespace Firebase::Analytics {
namespace {

bool g_collectionEnabled = false;

} // namespace

void FirebaseAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
    g_collectionEnabled = enabled;
}

bool FirebaseAnalytics::IsAnalyticsCollectionEnabled() {
    return g_collectionEnabled;
}

} // namespace Firebase::Analytics
