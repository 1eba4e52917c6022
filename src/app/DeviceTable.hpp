// The phones and tablets a run can pretend to be, by name, as config/devices.toml lists them.
#pragma once

#include "app/Settings.hpp"
#include "engine/Result.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

class DeviceTable {
public:
    using Device = std::pair<std::string, DeviceScreen>;

    // Each section of `file` is a device, described as the settings' [screen] describes the
    // phone, with width, height and dpi required. A failure names the file and the problem: it
    // cannot be read or is not TOML, a device is no section, lacks a member, holds one no device
    // has or one of the wrong kind, or has a safe area beyond its screen.
    static engine::Result<DeviceTable> Load(const std::filesystem::path& file);

    // In the file's order.
    const std::vector<Device>& Devices() const { return m_devices; }
    // Null when there is no device of that name.
    const DeviceScreen* Find(std::string_view name) const;
    // "small-phone, phone, ...", as help texts and error lines list them.
    std::string Names() const;

private:
    std::vector<Device> m_devices;
};

} // namespace app
