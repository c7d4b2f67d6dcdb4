/*
 * Pins the label and the fade: seconds are rounded up before the unit is chosen, so 59.2 becomes
 * 60 and "1m", and 4.2 seconds left scale a volume of 0.5 by 0.84.
 */
#include "app/sleep_timer.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

TEST(SleepTimer, ThePillRoundsUpAndTheFadeFollowsTheVolume) {
    const std::pair<float, std::string_view> labels[] = {{65, "2m"},     {60, "1m"},   {59.2F, "1m"},
                                                         {58.4F, "59s"}, {4.2F, "5s"}, {0, "0s"}};
    for (const auto& [remaining, label] : labels) EXPECT_EQ(sleep_label(remaining), label) << remaining;
    EXPECT_FLOAT_EQ(faded_volume(4.2F, 0.5F), 0.42F);
    EXPECT_EQ(faded_volume(3, 0), 0);
    EXPECT_EQ(faded_volume(-1, 0.8F), 0);
}

}  // namespace
}  // namespace vantor
