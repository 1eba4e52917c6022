// Whether the splash may offer the Apple sign-in, remembered in the persistent store across
// launches, and whether the menu shows the Apple button.
//
// Main thread only.
#pragma once

class AppleLoginHelper {
public:
    AppleLoginHelper() = delete;

    // False until a value has been stored; then whether it is not 0.
    static bool CanLoginAtSplash();
    // Flushed at once, so that the answer survives the process being killed right after a login.
    static void SetCanLoginAtSplash(bool value);

    // Apple sign-in is not offered on Android, whatever the store holds.
    static bool ShowLoginButton() { return false; }

private:
    static constexpr const char* Key = "CanLoginWithApple";
};
