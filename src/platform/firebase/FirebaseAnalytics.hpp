// Firebase Analytics on this machine: only the collection switch, which starts off until the
// program turns it on. Events are not recorded.
//
// Main thread only.
#pragma once

namespace Firebase::Analytics {

class FirebaseAnalytics {
public:
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool IsAnalyticsCollectionEnabled();
};

} // namespace Firebase::Analytics
