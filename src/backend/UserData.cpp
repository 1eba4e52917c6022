/*
 * Turns the local user record into JSON text and back, and keeps that text in the persistent
 * preferences. Saving writes the text, hands the struct to the data store and then flushes.
 * Loading is strict: one malformed balance or sent change makes the whole record unreadable rather
 * than partly filled. GetData then sets the text aside under another key before it returns an
 * empty record, so that a later save over the main key does not lose it.
 */
#include "backend/UserData.hpp"

#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"
#include "framework/core/DataController.hpp"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace Project::Shared::Scripts {
namespace {

using Structs::UserStruct;

template <class T>
nlohmann::ordered_json OrNull(const std::optional<T>& value) {
    // Both arms are spelled out because the conditional operator needs one common type.
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// A missing or null member leaves the value as it was, which is empty in a fresh UserStruct. One
// of the wrong shape throws from the conversion, and FromJson catches that.
template <class T>
void ReadOptional(const nlohmann::json& json, const char* member, std::optional<T>& value) {
    // The contains test must come first: operator[] on a const object requires the key to exist.
    if (json.contains(member) && !json[member].is_null()) {
        value = json[member].get<T>();
    }
}

// A JSON integer of 32 bits, or nothing: a plain conversion would truncate a float, wrap a larger
// number and read true as 1.
std::optional<std::int32_t> Int32(const nlohmann::json& value) {
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // too, so this test has to come first. For example, 2147483648 is one above the limit and ends
    // at the final return instead of wrapping to -2147483648.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= std::uint64_t{std::numeric_limits<std::int32_t>::max()}) {
            return static_cast<std::int32_t>(number);
        }
    } else if (value.is_number_integer()) {
        // From parsed text only negative numbers get here; -2147483648 is the lowest one accepted.
        const auto number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<std::int32_t>(number);
        }
    }
    return std::nullopt;
}

// A missing balance is 0, as in records written before it existed.
std::optional<std::int32_t> Balance(const nlohmann::json& json, const char* member) {
    // Only a missing key counts as 0. An explicit null goes through Int32, yields nothing and
    // makes the record unreadable.
    return json.contains(member) ? Int32(json[member]) : 0;
}

using MaybeSentChange = std::optional<UserStruct::SentChange>;

nlohmann::ordered_json SentChangeJson(const MaybeSentChange& change) {
    if (!change) {
        return nullptr;
    }
    // ReadSentChange requires all four of these names, so a rename here must be made there too,
    // and records already stored would stop being readable.
    return {{"PlayFabId", change->PlayFabId},
            {"Amount", change->Amount},
            {"BalanceBefore", change->BalanceBefore},
            {"BalanceAfter", change->BalanceAfter}};
}

// Missing or null is none; anything else must be complete, or nothing is returned and the record
// is unreadable.
std::optional<MaybeSentChange> ReadSentChange(const nlohmann::json& json, const char* member) {
    if (!json.contains(member) || json[member].is_null()) {
        // The outer optional is set and the inner one empty: read correctly, no change found.
        // Returning nullopt instead would mark the record as damaged.
        return MaybeSentChange{};
    }
    const auto& change = json[member];
    if (!change.is_object() || !change.contains("PlayFabId") || !change["PlayFabId"].is_string()) {
        return std::nullopt;
    }
    const auto number = [&](const char* name) {
        // Unlike Balance, an absent number is not taken as 0 here; it rejects the whole change.
        return change.contains(name) ? Int32(change[name]) : std::nullopt;
    };
    const auto amount = number("Amount");
    const auto before = number("BalanceBefore");
    const auto after = number("BalanceAfter");
    if (!amount || !before || !after) {
        return std::nullopt;
    }
    return UserStruct::SentChange{change["PlayFabId"].get<std::string>(), *amount, *before, *after};
}

// Keeps an unreadable record under the first free side key and names it; nothing when an
// identical copy is kept already, so that one damaged record makes one error line.
std::optional<std::string> KeepUnreadable(const std::string& text) {
    std::string key = UserData::UNREADABLE_PLAYER_DATA;
    // With "PD.unreadable" and "PD.unreadable.2" both holding other texts, the loop stops at the
    // free "PD.unreadable.3".
    for (int n = 2; engine::PlayerPrefs::HasKey(key); ++n) {
        if (engine::PlayerPrefs::GetString(key) == text) {
            return std::nullopt;
        }
        key = std::string(UserData::UNREADABLE_PLAYER_DATA) + "." + std::to_string(n);
    }
    engine::PlayerPrefs::SetString(key, text);
    // Flushed at once, so that the copy is stored before any caller can overwrite the main key.
    engine::PlayerPrefs::Save();
    return key;
}

} // namespace

std::string UserData::ToJson(const UserStruct& userStruct) {
    nlohmann::ordered_json json;
    json["AccountInfo"] = OrNull(userStruct.AccountInfo);
    json["UserInventory"] = OrNull(userStruct.UserInventory);
    json["UserStatistics"] = OrNull(userStruct.UserStatistics);
    json["CoinToSendBalance"] = userStruct.CoinToSendBalance;
    json["LifeToSendBalance"] = userStruct.LifeToSendBalance;
    json["CoinSentChange"] = SentChangeJson(userStruct.CoinSentChange);
    json["LifeSentChange"] = SentChangeJson(userStruct.LifeSentChange);
    return json.dump();
}

std::optional<UserStruct> UserData::FromJson(const std::string& text) {
    // With exceptions turned off, bad syntax gives a discarded value, which is not an object, so
    // it leaves by the same return as a valid array or number.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto coins = Balance(json, "CoinToSendBalance");
    const auto lives = Balance(json, "LifeToSendBalance");
    const auto coinsSent = ReadSentChange(json, "CoinSentChange");
    const auto livesSent = ReadSentChange(json, "LifeSentChange");
    // For the sent changes this tests the outer optional only; a record without any change passes.
    if (!coins || !lives || !coinsSent || !livesSent) {
        return std::nullopt;
    }
    // Guards the conversions of the three PlayFab members, which throw when a member has the wrong
    // shape.
    try {
        UserStruct parsed;
        ReadOptional(json, "AccountInfo", parsed.AccountInfo);
        ReadOptional(json, "UserInventory", parsed.UserInventory);
        ReadOptional(json, "UserStatistics", parsed.UserStatistics);
        parsed.CoinToSendBalance = *coins;
        parsed.LifeToSendBalance = *lives;
        parsed.CoinSentChange = *coinsSent;
        parsed.LifeSentChange = *livesSent;
        return parsed;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

void UserData::SaveData(const UserStruct& userStruct) {
    // ToJson runs before anything is stored, so if it throws, both stores keep their previous
    // record.
    engine::PlayerPrefs::SetString(PLAYER_DATA, ToJson(userStruct));
    Vantrel::DataController::Add(userStruct);
    engine::PlayerPrefs::Save();
}

UserStruct UserData::GetData() {
    // Having no record yet is a normal state: nothing is logged or set aside.
    if (!PlayerHasData()) {
        return UserStruct{};
    }
    const std::string text = engine::PlayerPrefs::GetString(PLAYER_DATA);
    auto userStruct = FromJson(text);
    if (!userStruct) {
        // The main key keeps its damaged text until the next save or clear, so each call in
        // between comes through here again; finding the identical copy keeps those calls quiet.
        if (const auto kept = KeepUnreadable(text)) {
            engine::Log::Error(std::string("UserData: the stored player record \"") + PLAYER_DATA +
                               "\" cannot be read; it is kept under \"" + *kept +
                               "\" and an empty record is used");
        }
        return UserStruct{};
    }
    return *userStruct;
}

// Tests the key only, so it is also true for a record that cannot be read.
bool UserData::PlayerHasData() {
    return engine::PlayerPrefs::HasKey(PLAYER_DATA);
}

void UserData::ClearData() {
    // Copies set aside by KeepUnreadable stay.
    engine::PlayerPrefs::DeleteKey(PLAYER_DATA);
}

} // namespace Project::Shared::Scripts
