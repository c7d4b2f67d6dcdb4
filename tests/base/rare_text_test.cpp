/*
 * Takes one set of optional texts through setting, growing, copying and clearing. The steps build
 * on each other, so each check relies on the sets before it.
 */
#include "base/rare_text.hpp"

#include <gtest/gtest.h>

namespace vantor {
namespace {

TEST(RareTexts, EachTextKeepsItsOwnPresenceAndBytesAsTheOthersChange) {
    RareTexts texts;
    EXPECT_TRUE(texts.empty());
    for (std::size_t which = 0; which < RareTexts::count; ++which) EXPECT_EQ(texts.get(which), std::nullopt);

    texts.set(1, "a remixer");
    texts.set(0, "");
    EXPECT_EQ(texts.get(0), "");
    EXPECT_TRUE(texts.get(0).has_value());
    EXPECT_EQ(texts.get(1), "a remixer");
    EXPECT_EQ(texts.get(2), std::nullopt);

    // A text set from one of the record's own stays readable while the block is remade.
    texts.set(2, texts.get(1));
    // Slot 2 took its text from slot 1, so putting 300 bytes into slot 1 must not alter it.
    texts.set(1, std::string(300, 'x'));
    EXPECT_EQ(texts.get(2), "a remixer");
    EXPECT_EQ(texts.get(1)->size(), 300U);
    EXPECT_EQ(texts.get(0), "");

    const RareTexts copy = texts;
    EXPECT_EQ(copy, texts);
    RareTexts other = copy;
    other.set(0, std::nullopt);
    EXPECT_NE(other, texts);
    EXPECT_EQ(std::optional<std::string>(other.get(2)), "a remixer");

    // Slot 0 is cleared a second time here. Once every slot is absent, the record must equal one
    // never set.
    for (std::size_t which = 0; which < RareTexts::count; ++which) other.set(which, std::nullopt);
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(other, RareTexts());
    EXPECT_FALSE(copy.empty());
}

}  // namespace
}  // namespace vantor
