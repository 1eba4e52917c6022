/*
 * Builds a title's starting currency balances and its title data strings, either from built-in
 * values or from a TOML file. Load stops at the first problem and describes it, with its place in
 * the file, through the error argument. Title data may hold the placeholder {base}, which WithBase
 * replaces in a copy, so links can be completed once their base is known.
 */
#include "local-backend/TitleConfig.hpp"

#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <toml++/toml.h>

namespace local_backend {
namespace {

struct CrossSellEntry {
    const char* banner;
    const char* iosId;
    const char* androidLink;
};

// Links to other (fictional) games of the studio, shown as banners in the game's menus.
std::string CrossSelling(std::initializer_list<CrossSellEntry> entries) {
    // Made an array explicitly, so that an empty list is written as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& entry : entries) {
        // Doubled braces are fmt's escape: the result begins with a literal {base}, left for
        // WithBase to fill in.
        list.push_back({{"BannerLink", fmt::format("{{base}}/static/{}", entry.banner)},
                        {"IosLink", fmt::format("https://apps.apple.com/app/id{}", entry.iosId)},
                        {"AndroidLink", entry.androidLink}});
    }
    return list.dump();
}

std::string Where(const toml::source_region& region) {
    return fmt::format("line {}, column {}", region.begin.line, region.begin.column);
}

} // namespace

bool IsCurrencyCode(const std::string& code) {
    // The size test comes first, so both characters exist when they are read.
    return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

TitleConfig TitleConfig::BuiltIn() {
    TitleConfig config;
    config.currencies = {{"GC", 0}, {"LF", 5}, {"LV", 1}};
    // Store pages in both of the forms Android opens.
    constexpr const char* GAME_ONE =
        "https://play.google.com/store/apps/details?id=com.example.gameone";
    constexpr const char* GAME_TWO =
        "https://play.google.com/store/apps/details?id=com.example.gametwo";
    constexpr const char* GAME_THREE = "market://details?id=com.example.gamethree";
    // Both keys list the same games and store links; only the banner shape differs.
    config.titleData["crossSelling"] = CrossSelling({
        {"banner-vertical-1.png", "0000000001", GAME_ONE},
        {"banner-vertical-2.png", "0000000002", GAME_TWO},
        {"banner-vertical-3.png", "0000000003", GAME_THREE},
    });
    config.titleData["crossSellingHorizontal"] = CrossSelling({
        {"banner-horizontal-1.png", "0000000001", GAME_ONE},
        {"banner-horizontal-2.png", "0000000002", GAME_TWO},
        {"banner-horizontal-3.png", "0000000003", GAME_THREE},
    });
    return config;
}

std::optional<TitleConfig> TitleConfig::Load(const std::filesystem::path& file,
                                             std::string& error) {
    const std::string name = file.string();
    toml::table root;
    try {
        // A file that cannot be opened also ends up in the handler below, because toml++ reports
        // it as a parse_error.
        root = toml::parse_file(name);
    } catch (const toml::parse_error& parseError) {
        error = fmt::format("title file {}: {} ({})", name, parseError.description(),
                            Where(parseError.source()));
        return std::nullopt;
    }

    // Loading does not begin from BuiltIn, so a file replaces the built-in entries and is not
    // merged with them.
    TitleConfig config;
    for (const auto& [key, node] : root) {
        const std::string section(key.str());
        const toml::table* table = node.as_table();
        // The table pointer is null when the name holds another kind of value, as in currencies =
        // 5, so that is refused here before the loop dereferences it.
        if ((section != "currencies" && section != "title_data") || !table) {
            error = fmt::format("title file {}: unexpected \"{}\" ({}); only the tables "
                                "[currencies] and [title_data] are allowed",
                                name, section, Where(node.source()));
            return std::nullopt;
        }
        for (const auto& [entryKey, value] : *table) {
            const std::string entry(entryKey.str());
            if (section == "currencies") {
                // value_exact does no conversion: 5.0 and "5" both give nullopt and are refused
                // below. The code is checked before the balance, so an entry with both wrong is
                // reported for its code.
                const auto balance = value.value_exact<std::int64_t>();
                if (!IsCurrencyCode(entry)) {
                    error = fmt::format("title file {}: currency code \"{}\" ({}) must be two "
                                        "upper-case letters",
                                        name, entry, Where(value.source()));
                    return std::nullopt;
                }
                // TOML integers have 64 bits, so the range is tested before the narrowing cast.
                // Negative balances within it are accepted.
                if (!balance || *balance < std::numeric_limits<std::int32_t>::min() ||
                    *balance > std::numeric_limits<std::int32_t>::max()) {
                    error = fmt::format("title file {}: currency {} ({}) needs a whole-number "
                                        "starting balance in the 32-bit range",
                                        name, entry, Where(value.source()));
                    return std::nullopt;
                }
                config.currencies[entry] = static_cast<std::int32_t>(*balance);
            } else {
                // Numbers and booleans are refused as well, not turned into text; a file has to
                // quote them.
                const auto text = value.value_exact<std::string>();
                if (!text) {
                    error = fmt::format("title file {}: title data \"{}\" ({}) must be a string",
                                        name, entry, Where(value.source()));
                    return std::nullopt;
                }
                config.titleData[entry] = *text;
            }
        }
    }
    return config;
}

TitleConfig TitleConfig::WithBase(const std::string& base) const {
    static constexpr std::string_view PLACEHOLDER = "{base}";
    // Working on a copy keeps the placeholders in this object, so it can be asked again with
    // another base.
    TitleConfig copy = *this;
    for (auto& [key, value] : copy.titleData) {
        // The search resumes after the inserted text, so a base that itself contains {base} is not
        // expanded again and cannot loop forever. With base x, {base}/a becomes x/a and the search
        // goes on from position 1.
        for (std::size_t pos = value.find(PLACEHOLDER); pos != std::string::npos;
             pos = value.find(PLACEHOLDER, pos + base.size())) {
            value.replace(pos, PLACEHOLDER.size(), base);
        }
    }
    return copy;
}

} // namespace local_backend
