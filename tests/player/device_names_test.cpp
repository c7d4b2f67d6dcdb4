#include "player/output/device_names.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;

// Four null sinks share one description; each can be told apart and chosen by its name.
TEST(DeviceNames, DevicesThatShareADescriptionAreToldApartByTheSystemsName) {
    const std::vector<ListedDevice> listed = {
        {"Built-in Audio", "alsa_output.pci"},
        {"Null Output", "auto_null"},
        {"Null Output", "null1"},
        {"Null Output", "null2"},
        {"Null Output", ""},
        {"HDMI", "HDMI"},
    };
    EXPECT_THAT(distinct_device_names(listed),
                ElementsAre("Built-in Audio", "Null Output (auto_null)", "Null Output (null1)",
                            "Null Output (null2)", "Null Output", "HDMI"));
}

}  // namespace
}  // namespace vantor
