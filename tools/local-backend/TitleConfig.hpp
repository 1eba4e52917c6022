// The title the server plays: its virtual currencies with their starting balances and its title
// data, read from a TOML file or built in. Loaded once at start-up; read-only afterwards, so any
// thread may read it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace local_backend {

struct TitleConfig {
    // Currency code (two upper-case letters) -> the balance a new player starts with.
    std::map<std::string, std::int32_t> currencies;
    // Title data as served; values may hold "{base}", which `WithBase` replaces.
    std::map<std::string, std::string> titleData;

    // GC 0, LF 5, LV 1, and cross-selling banners in portrait and landscape.
    static TitleConfig BuiltIn();
    // A missing table reads as empty. Unknown tables, values of the wrong type and malformed
    // currency codes are errors; `error` then names the file and the problem.
    static std::optional<TitleConfig> Load(const std::filesystem::path& file, std::string& error);

    // A copy whose title data has every "{base}" replaced with `base`.
    TitleConfig WithBase(const std::string& base) const;
};

// Two upper-case ASCII letters.
bool IsCurrencyCode(const std::string& code);

} // namespace local_backend
