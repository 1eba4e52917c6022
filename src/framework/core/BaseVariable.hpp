// Design variables: small data assets holding one tuning value each, loaded by name from the
// "GameDesign" resources folder so that designers change values without touching code.
#pragma once

#include "engine/Asset.hpp"
#include "engine/Resources.hpp"

#include <concepts>
#include <fmt/format.h>
#include <memory>
#include <string_view>

class BaseVariable : public engine::Asset {
public:
    BaseVariable() = default;

    // The asset of type T at "GameDesign/{name}", or null; a variable left out is no error. A
    // name with "/" reaches into subfolders. Nothing is cached here; the resource loader shares
    // one object per path.
    template <class T>
    requires std::derived_from<T, BaseVariable>
    static std::shared_ptr<T> GetGameDesignStruct(std::string_view name) {
        return engine::Resources::LoadIfPresent<T>(fmt::format("GameDesign/{0}", name));
    }
};
