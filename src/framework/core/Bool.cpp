/*
 * Reads a boolean design variable from JSON; without "Value" it is false.
 */
#include "framework/core/Bool.hpp"

#include <nlohmann/json.hpp>

std::shared_ptr<Bool> Bool::FromJson(const nlohmann::json& json) {
    auto variable = std::make_shared<Bool>();
    variable->Value = json.value("Value", false);
    return variable;
}
