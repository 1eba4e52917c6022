#include "backend/UserData.hpp"

#include "engine/Log.hpp"
#include "engine/PlayerPrefs.hpp"
#include "framework/core/DataController.hpp"

#include <nlohmann/json.hpp>

namespace Project::Shared::Scripts {
namespace {

using Structs::UserStruct;

template <class T>
nlohmann::ordered_json OrNull(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

template <class T>
void ReadOptional(const nlohmann::json& json, const char* member, std::optional<T>& value) {
    if (json.contains(member) && !json[member].is_null()) {
        value = json[member].get<T>();
    }
}

// Keeps an unreadable record under the side key; an identical copy already kept is enough.
void KeepUnreadable(const std::string& text) {
    std::string key = UserData::UNREADABLE_PLAYER_DATA;
    for (int n = 2; engine::PlayerPrefs::HasKey(key); ++n) {
        if (engine::PlayerPrefs::GetString(key) == text) {
            return;
        }
        key = std::string(UserData::UNREADABLE_PLAYER_DATA) + "." + std::to_string(n);
    }
    engine::PlayerPrefs::SetString(key, text);
    engine::PlayerPrefs::Save();
}

} // namespace

std::string UserData::ToJson(const UserStruct& userStruct) {
    nlohmann::ordered_json json;
    json["AccountInfo"] = OrNull(userStruct.AccountInfo);
    json["UserInventory"] = OrNull(userStruct.UserInventory);
    json["UserStatistics"] = OrNull(userStruct.UserStatistics);
    json["CoinToSendBalance"] = userStruct.CoinToSendBalance;
    json["LifeToSendBalance"] = userStruct.LifeToSendBalance;
    return json.dump();
}

bool UserData::FromJson(const std::string& text, UserStruct& userStruct) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        return false;
    }
    try {
        UserStruct parsed;
        ReadOptional(json, "AccountInfo", parsed.AccountInfo);
        ReadOptional(json, "UserInventory", parsed.UserInventory);
        ReadOptional(json, "UserStatistics", parsed.UserStatistics);
        parsed.CoinToSendBalance = json.value("CoinToSendBalance", std::int32_t{0});
        parsed.LifeToSendBalance = json.value("LifeToSendBalance", std::int32_t{0});
        userStruct = std::move(parsed);
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

void UserData::SaveData(const UserStruct& userStruct) {
    engine::PlayerPrefs::SetString(PLAYER_DATA, ToJson(userStruct));
    Vantrel::DataController::Add(userStruct);
    engine::PlayerPrefs::Save();
}

UserStruct UserData::GetData() {
    UserStruct userStruct;
    if (!PlayerHasData()) {
        return userStruct;
    }
    const std::string text = engine::PlayerPrefs::GetString(PLAYER_DATA);
    if (!FromJson(text, userStruct)) {
        engine::Log::Error(std::string("UserData: the stored player record \"") + PLAYER_DATA +
                           "\" cannot be read; it is kept under \"" + UNREADABLE_PLAYER_DATA +
                           "\" and an empty record is used");
        KeepUnreadable(text);
        return UserStruct{};
    }
    return userStruct;
}

bool UserData::PlayerHasData() {
    return engine::PlayerPrefs::HasKey(PLAYER_DATA);
}

void UserData::ClearData() {
    engine::PlayerPrefs::DeleteKey(PLAYER_DATA);
}

} // namespace Project::Shared::Scripts
