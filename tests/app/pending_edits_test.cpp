/*
 * Exercises the bookkeeping for edits that are shown before the server has answered. insert
 * records a new value along with the one it replaced and returns a sequence number; resolve takes
 * the answer for that number and returns the value to put back, or nothing. The counter orders
 * list requests against confirmations, so get can tell whether a list still needs the edit laid
 * over it.
 */
#include "app/pending_edits.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

TEST(PendingEdits, OnlyTheAnswerToTheLatestEditRollsBack) {
    struct Case {
        const char* name;
        bool first_ok;
        bool second_ok;
        std::optional<std::uint8_t> restored_by_first;
        std::optional<std::uint8_t> restored_by_second;
    };
    // Rated 3 before; then 4, then 2 before either answer.
    const Case cases[] = {
        {"first fails, second succeeds", false, true, std::nullopt, std::nullopt},
        {"first succeeds, second fails", true, false, std::nullopt, 4},
        {"both fail", false, false, std::nullopt, 3},
    };
    for (const Case& each : cases) {
        PendingEdits ratings;
        const auto first = ratings.insert("t", 4, 3);
        // The second edit names 4, the unconfirmed first edit, as its old value. If both fail, the
        // rollback must still reach 3, the last value the server held.
        const auto second = ratings.insert("t", 2, 4);
        EXPECT_EQ(ratings.resolve("t", first, 4, each.first_ok), each.restored_by_first) << each.name;
        EXPECT_EQ(ratings.resolve("t", second, 2, each.second_ok), each.restored_by_second) << each.name;
    }
}

TEST(PendingEdits, AListRequestedAfterTheConfirmationShowsTheServersState) {
    PendingEdits flags;
    const auto before_edit = flags.counter();
    const auto seq = flags.insert("t", 1, 0);
    const auto during = flags.counter();
    EXPECT_EQ(flags.resolve("t", seq, 1, true), std::nullopt);
    // Taken after the confirmation, so a list requested now already holds the new value and get
    // returns nothing for it.
    const auto after = flags.counter();
    EXPECT_EQ(flags.get("t", before_edit), 1);
    EXPECT_EQ(flags.get("t", during), 1);
    EXPECT_EQ(flags.get("t", after), std::nullopt);
    EXPECT_EQ(flags.get("other", before_edit), std::nullopt);
}

}  // namespace
}  // namespace vantor
