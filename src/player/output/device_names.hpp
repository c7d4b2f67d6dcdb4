#pragma once

#include <span>
#include <string>
#include <vector>

namespace vantor {

/// An output device as the system lists it: the description people read, and the system's own
/// name for it, which no other device shares.
struct ListedDevice {
    std::string description;
    std::string system_name;
};

/// The names devices are chosen by: the description, and where several devices share one, the
/// description with the system's name in brackets ("Null Output (null2)"), as the system's own
/// tools tell them apart. Same order as `devices`.
std::vector<std::string> distinct_device_names(std::span<const ListedDevice> devices);

}  // namespace vantor
