// The kit's booster kinds, as rewards and shop items name them.
//
// Any thread.
#pragma once

#include <optional>
#include <string_view>

namespace kit {

enum class BoosterType { None, Bomb, Striped, ColorBomb, ExtraMoves, Shuffle, Hammer };

// The kind whose enumerator name is `name` ("ColorBomb"), or nothing.
std::optional<BoosterType> BoosterTypeFromName(std::string_view name);
// The enumerator's name ("ColorBomb").
std::string_view BoosterTypeName(BoosterType type);

} // namespace kit
