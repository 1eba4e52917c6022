/*
 * Turns a title-data text into banner records, checking document, list, element and member in turn
 * and returning at the first mismatch, so the caller gets the full list or one message.
 */
#include "ui/BannersStruct.hpp"

#include <nlohmann/json.hpp>

engine::Result<std::vector<BannersStruct>> BannersStruct::ListFromJson(std::string_view text) {
    // The `false` turns parse exceptions off: malformed text gives a discarded value, which is
    // tested next.
    const auto list = nlohmann::json::parse(text, nullptr, false);
    if (list.is_discarded()) {
        return engine::Failure{"not JSON"};
    }
    if (!list.is_array()) {
        return engine::Failure{"not a JSON array"};
    }
    std::vector<BannersStruct> banners;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& element = list[i];
        if (!element.is_object()) {
            // Messages count from 1, so the element at index 0 is reported as "banner 1".
            return engine::Failure{"banner " + std::to_string(i + 1) + " is not an object"};
        }
        BannersStruct banner;
        // Pairs each JSON name with its field, so one loop body checks and fills all three.
        for (auto [name, field] : {std::pair{"BannerLink", &BannersStruct::BannerLink},
                                   {"IosLink", &BannersStruct::IosLink},
                                   {"AndroidLink", &BannersStruct::AndroidLink}}) {
            const auto member = element.find(name);
            if (member == element.end()) {
                continue;
            }
            if (!member->is_string()) {
                return engine::Failure{"the " + std::string(name) + " of banner " +
                                       std::to_string(i + 1) + " is not a text"};
            }
            banner.*field = member->get<std::string>();
        }
        banners.push_back(std::move(banner));
    }
    return banners;
}
