#include "ui/theme/font_stacks.hpp"

#include <gmock/gmock.h>

#include <array>

namespace vantor::ui {
namespace {

constexpr std::array<std::string_view, 3> serif = {"Charter", "Hoefler Text", "Georgia"};

TEST(FontStacks, TakeTheFirstFamilyInstalledUnderExactlyItsName) {
    const std::vector<std::string> installed = {"Georgia", "hoefler text", "Hoefler Text"};
    EXPECT_EQ(resolve_font_family(serif, "Georgia", installed), "Hoefler Text");
    EXPECT_EQ(resolve_font_family(serif, "Georgia", std::vector<std::string>{"hoefler text"}), "Georgia");
}

TEST(FontStacks, AreResolvedOnceAndFallBackBeforeThat) {
    EXPECT_EQ(font_family(FontStack::Serif), "Georgia");
    EXPECT_EQ(font_family(FontStack::Monospace), "Menlo");
    EXPECT_EQ(font_family(FontStack::Compact), "Helvetica Neue");
    EXPECT_FALSE(font_stacks_resolved());
    resolve_font_stacks(
        std::vector<std::string>{"Inter", "JetBrains Mono", "Charis SIL", "Inter Display", "SF Pro Text"});
    EXPECT_TRUE(font_stacks_resolved());
    EXPECT_EQ(font_family(FontStack::Text), "SF Pro Text");
    // Without its own narrow face, the compact stack takes the next it lists.
    EXPECT_EQ(font_family(FontStack::Compact), "SF Pro Text");
    EXPECT_EQ(font_family(FontStack::Monospace), "JetBrains Mono");
    EXPECT_EQ(font_family(FontStack::Display), "Inter Display");
    EXPECT_EQ(font_family(FontStack::Serif), "Charis SIL");
    // The titles' one face, where it is missing, takes the nearest shipped face, not the system's.
    EXPECT_EQ(font_family(FontStack::Heading), "Inter Display");

    // A face installed later is not seen until the next start.
    resolve_font_stacks(std::vector<std::string>{"Menlo", "Charter", "Helvetica Neue"});
    EXPECT_EQ(font_family(FontStack::Monospace), "JetBrains Mono");
    EXPECT_EQ(font_family(FontStack::Serif), "Charis SIL");
}

}  // namespace
}  // namespace vantor::ui
