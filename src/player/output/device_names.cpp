/*
 * Builds the list of names that devices are chosen by, one for each device and in the same order.
 */
#include "player/output/device_names.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vantor {

std::vector<std::string> distinct_device_names(std::span<const ListedDevice> devices) {
    std::vector<std::string> names;
    names.reserve(devices.size());
    for (const ListedDevice& device : devices) {
        // The count includes the device itself, so an unshared description gives 1.
        const auto sharing = std::ranges::count(devices, device.description, &ListedDevice::description);
        // Devices with no system name, or one equal to the description, keep the plain
        // description, even if shared.
        const bool apart =
            sharing > 1 && !device.system_name.empty() && device.system_name != device.description;
        names.push_back(apart ? fmt::format("{} ({})", device.description, device.system_name)
                              : device.description);
    }
    return names;
}

}  // namespace vantor
