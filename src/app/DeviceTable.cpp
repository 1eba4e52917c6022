/*
 * Turns a TOML file of screen descriptions into a list that can be searched by name. Load checks
 * one section at a time and returns at the first problem, so a caller gets the whole table or one
 * failure, never a partial list. Find and Names only read that list, which nothing here changes
 * once Load has returned it.
 */
#include "app/DeviceTable.hpp"

#include "app/ScreenSection.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <toml++/toml.h>

namespace app {

engine::Result<DeviceTable> DeviceTable::Load(const std::filesystem::path& file) {
    auto read = ReadTomlFile(file, "device table");
    if (!read) {
        return engine::Failure{read.Error()};
    }
    const toml::table& table = *read;
    // The table keeps its keys sorted; the devices are listed as the file lists them.
    std::vector<std::pair<toml::source_index, Device>> found;
    // Iteration follows the sorted keys, so with several faulty sections the failure names the
    // first by key, not the first in the file.
    for (const auto& [key, node] : table) {
        const std::string name(key.str());
        const std::string where = file.string() + ": [" + name + "]";
        const toml::table* members = node.as_table();
        if (!members) {
            return engine::Failure{file.string() + ": " + name + " must be a section"};
        }
        for (const auto& [member, value] : *members) {
            if (std::find(SCREEN_KEYS.begin(), SCREEN_KEYS.end(), member.str()) ==
                SCREEN_KEYS.end()) {
                return engine::Failure{where + " has an unknown key \"" +
                                       std::string(member.str()) + "\""};
            }
        }
        for (const char* required : {"width", "height", "dpi"}) {
            if (!members->contains(required)) {
                return engine::Failure{where + " " + required + " is missing"};
            }
        }
        DeviceScreen screen;
        if (auto read = ReadScreenSection(toml::node_view<const toml::node>(node), where, screen);
            !read) {
            return engine::Failure{read.Error()};
        }
        // Comes after the section is read because the test compares the safe area with the width
        // and height just filled in.
        if (!screen.SafeAreaFits()) {
            return engine::Failure{fmt::format("{} safe_area must lie within the screen, {}x{}",
                                               where, screen.width, screen.height)};
        }
        // The line of the section's key is kept only as the sort key below.
        found.emplace_back(key.source().begin.line, Device{name, screen});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    DeviceTable devices;
    for (auto& [line, device] : found) {
        devices.m_devices.push_back(std::move(device));
    }
    return devices;
}

const DeviceScreen* DeviceTable::Find(std::string_view name) const {
    const auto device = std::find_if(m_devices.begin(), m_devices.end(),
                                     [name](const Device& each) { return each.first == name; });
    // The pointer leads into m_devices, so it must not outlive this table.
    return device == m_devices.end() ? nullptr : &device->second;
}

std::string DeviceTable::Names() const {
    std::vector<std::string_view> names;
    for (const auto& [name, screen] : m_devices) {
        names.push_back(name);
    }
    return fmt::format("{}", fmt::join(names, ", "));
}

} // namespace app
