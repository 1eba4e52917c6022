// Keeps the local user record as JSON text under "PD" in the persistent store and mirrors the
// last saved copy in the data store.
//
// Main thread only.
#pragma once

#include "backend/UserStruct.hpp"

#include <optional>
#include <string>

namespace Project::Shared::Scripts {

class UserData {
public:
    static constexpr const char* PLAYER_DATA = "PD";
    // Where a "PD" text that cannot be read is kept, so that nothing is destroyed silently.
    static constexpr const char* UNREADABLE_PLAYER_DATA = "PD.unreadable";

    UserData() = delete;

    // Writes the record under "PD", places it in the data store, and flushes the store.
    static void SaveData(const Structs::UserStruct& userStruct);
    // The stored record, or the empty one when there is none or it cannot be read (its text is
    // then kept under UNREADABLE_PLAYER_DATA, or that key numbered from .2 when taken, with one
    // error line when it is first kept).
    static Structs::UserStruct GetData();
    static bool PlayerHasData();
    // Deletes "PD" without flushing; the data store keeps its copy.
    static void ClearData();

    static std::string ToJson(const Structs::UserStruct& userStruct);
    // Nothing when the text is not a record, or a balance is not a JSON integer of 32 bits.
    static std::optional<Structs::UserStruct> FromJson(const std::string& text);
};

} // namespace Project::Shared::Scripts
