// A boolean design variable: {"type": "Bool", "Value": true}. Authored from the asset menu
// "Variables/Bool", default file name "Bool".
#pragma once

#include "framework/core/BaseVariable.hpp"

#include <nlohmann/json_fwd.hpp>

class Bool : public BaseVariable {
public:
    static constexpr std::string_view TYPE_NAME = "Bool";
    static constexpr std::string_view MENU_NAME = "Variables/Bool";
    static constexpr std::string_view FILE_NAME = "Bool";
    static std::shared_ptr<Bool> FromJson(const nlohmann::json& json);

    bool Value = false;
};
