// Client models of the player's account: the account record with its linked identities, its
// statistics, and the calls that link a custom id or rename the player.
//
// Plain data; any thread. Identities of platforms the game does not use (Apple, Facebook, Steam,
// Xbox, ...) are not read; enums (Origination) stay strings.
#pragma once

#include "platform/playfab/ModelJson.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace PlayFab::ClientModels {

// Id is a plain string, so it is written even when empty, while an unset Type is left out: a
// default key becomes {"Id":""}.
struct EntityKey {
    std::string Id;
    std::optional<std::string> Type;

    // Compares member by member; an unset Type differs from one holding an empty string.
    bool operator==(const EntityKey&) const = default;
};

struct UserTitleInfo {
    // Not optional, so JSON without it, or with null, reads as an empty string rather than
    // failing.
    std::string Created;
    std::optional<std::string> FirstLogin;
    std::optional<std::string> LastLogin;
    std::optional<std::string> DisplayName;
    std::optional<std::string> AvatarUrl;
    // Three states: unset means the JSON did not say, which differs from false. Testing the
    // optional itself asks only whether a value is present.
    std::optional<bool> isBanned;
    std::optional<std::string> Origination;
    // A bad member inside is reported with its whole path, e.g. "TitlePlayerAccount.Id: expected
    // string, found number".
    std::optional<EntityKey> TitlePlayerAccount;

    bool operator==(const UserTitleInfo&) const = default;
};

struct UserPrivateAccountInfo {
    std::optional<std::string> Email;

    bool operator==(const UserPrivateAccountInfo&) const = default;
};

struct UserCustomIdInfo {
    std::optional<std::string> CustomId;

    bool operator==(const UserCustomIdInfo&) const = default;
};

// The same shape as UserCustomIdInfo but a type of its own, so the two ids cannot be assigned to
// each other by mistake.
struct UserServerCustomIdInfo {
    std::optional<std::string> CustomId;

    bool operator==(const UserServerCustomIdInfo&) const = default;
};

struct UserGoogleInfo {
    std::optional<std::string> GoogleId;
    std::optional<std::string> GoogleEmail;
    std::optional<std::string> GoogleName;
    std::optional<std::string> GoogleLocale;
    std::optional<std::string> GoogleGender;

    bool operator==(const UserGoogleInfo&) const = default;
};

struct UserGooglePlayGamesInfo {
    std::optional<std::string> GooglePlayGamesPlayerId;
    std::optional<std::string> GooglePlayGamesPlayerDisplayName;
    std::optional<std::string> GooglePlayGamesPlayerAvatarImageUrl;

    bool operator==(const UserGooglePlayGamesInfo&) const = default;
};

struct UserAndroidDeviceInfo {
    std::optional<std::string> AndroidDeviceId;

    bool operator==(const UserAndroidDeviceInfo&) const = default;
};

struct UserIosDeviceInfo {
    std::optional<std::string> IosDeviceId;

    bool operator==(const UserIosDeviceInfo&) const = default;
};

// Each identity block is optional as a whole: one missing from the JSON stays unset, while {}
// gives a set block whose members are unset. Writing keeps that difference, so check the block
// before reading the id in it.
struct UserAccountInfo {
    std::optional<std::string> PlayFabId;
    std::string Created;
    std::optional<std::string> Username;
    std::optional<UserTitleInfo> TitleInfo;
    std::optional<UserPrivateAccountInfo> PrivateInfo;
    std::optional<UserCustomIdInfo> CustomIdInfo;
    std::optional<UserServerCustomIdInfo> ServerCustomIdInfo;
    std::optional<UserGoogleInfo> GoogleInfo;
    std::optional<UserGooglePlayGamesInfo> GooglePlayGamesInfo;
    std::optional<UserAndroidDeviceInfo> AndroidDeviceInfo;
    std::optional<UserIosDeviceInfo> IosDeviceInfo;

    bool operator==(const UserAccountInfo&) const = default;
};

struct StatisticValue {
    std::optional<std::string> StatisticName;
    // Must be a whole number within int32: 5.0 reads as 5, but 5.5 or 2147483648 throws
    // ModelReadError.
    std::int32_t Value = 0;
    // Unsigned, so a negative number such as -1 is refused instead of wrapping round.
    std::uint32_t Version = 0;

    bool operator==(const StatisticValue&) const = default;
};

struct GetPlayerStatisticsResult {
    // Missing, null and [] all read as an empty list, and an empty list is left out when written.
    // One bad element fails the whole read, named by its index, e.g. "Statistics[1].Value".
    std::vector<StatisticValue> Statistics;

    bool operator==(const GetPlayerStatisticsResult&) const = default;
};

struct LinkCustomIDRequest {
    std::string CustomId;
    // Takes the id over from another account that holds it.
    std::optional<bool> ForceLink;

    bool operator==(const LinkCustomIDRequest&) const = default;
};

// Has no members: it is written as {} and read from any object, whatever that holds, but a
// non-object is still refused.
struct LinkCustomIDResult {
    bool operator==(const LinkCustomIDResult&) const = default;
};

struct UpdateUserTitleDisplayNameRequest {
    std::string DisplayName;

    bool operator==(const UpdateUserTitleDisplayNameRequest&) const = default;
};

struct UpdateUserTitleDisplayNameResult {
    // The name in effect afterwards: still the old one when the rename was refused.
    std::optional<std::string> DisplayName;

    bool operator==(const UpdateUserTitleDisplayNameResult&) const = default;
};

// These stay in the models' namespace because nlohmann finds to_json and from_json by
// argument-dependent lookup. Each needs its matching define in the .cpp, or uses of the conversion
// fail to link.
PLAYFAB_JSON_DECLARE(EntityKey);
PLAYFAB_JSON_DECLARE(UserTitleInfo);
PLAYFAB_JSON_DECLARE(UserPrivateAccountInfo);
PLAYFAB_JSON_DECLARE(UserCustomIdInfo);
PLAYFAB_JSON_DECLARE(UserServerCustomIdInfo);
PLAYFAB_JSON_DECLARE(UserGoogleInfo);
PLAYFAB_JSON_DECLARE(UserGooglePlayGamesInfo);
PLAYFAB_JSON_DECLARE(UserAndroidDeviceInfo);
PLAYFAB_JSON_DECLARE(UserIosDeviceInfo);
PLAYFAB_JSON_DECLARE(UserAccountInfo);
PLAYFAB_JSON_DECLARE(StatisticValue);
PLAYFAB_JSON_DECLARE(GetPlayerStatisticsResult);
PLAYFAB_JSON_DECLARE(LinkCustomIDRequest);
PLAYFAB_JSON_DECLARE(LinkCustomIDResult);
PLAYFAB_JSON_DECLARE(UpdateUserTitleDisplayNameRequest);
PLAYFAB_JSON_DECLARE(UpdateUserTitleDisplayNameResult);

} // namespace PlayFab::ClientModels
