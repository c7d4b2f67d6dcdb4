#include "web/reply_memo.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vantor::web::test {
namespace {

TEST(ReplyMemo, MakesEachReplyOnceEvenWhenAskedAtOnceAndACopyMakesItsOwn) {
    const ReplyMemo memo;
    std::atomic<int> made = 0;
    const auto slow = [&] {
        ++made;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::string("whole");
    };
    std::vector<std::shared_ptr<const std::string>> got(8);
    std::vector<std::thread> askers;
    for (auto& each : got) askers.emplace_back([&] { each = memo.find_or_make("all", slow); });
    for (auto& asker : askers) asker.join();
    EXPECT_EQ(made, 1);
    for (const auto& each : got) EXPECT_EQ(each, got[0]);
    EXPECT_EQ(*memo.find_or_make("other", [] { return std::string("part"); }), "part");

    // A new snapshot is a copy of the old with something changed: it keeps none of its replies.
    const ReplyMemo copy = memo;
    EXPECT_EQ(*copy.find_or_make("all", [] { return std::string("changed"); }), "changed");
    EXPECT_EQ(*memo.find_or_make("all", [] { return std::string("changed"); }), "whole");
}

TEST(ReplyMemo, KeepsWithinItsBudgetDroppingTheLeastRecentlyAsked) {
    // Keys of one byte and texts of nine: ten bytes an entry.
    const ReplyMemo memo(30);
    int made = 0;
    const auto text = [&] {
        ++made;
        return std::string(9, 'x');
    };
    for (const char* key : {"a", "b", "c"}) memo.find_or_make(key, text);
    EXPECT_EQ(memo.bytes(), 30U);
    memo.find_or_make("a", text);
    memo.find_or_make("d", text);
    EXPECT_EQ(memo.bytes(), 30U);
    EXPECT_EQ(made, 4);
    memo.find_or_make("a", text);
    memo.find_or_make("c", text);
    EXPECT_EQ(made, 4) << "a was asked again, so b went";
    memo.find_or_make("b", text);
    EXPECT_EQ(made, 5);

    // One reply over the whole budget is still kept, as the only one.
    const ReplyMemo small(4);
    small.find_or_make("big", text);
    small.find_or_make("big", text);
    EXPECT_EQ(made, 6);
    EXPECT_EQ(small.bytes(), 12U);
}

TEST(ReplyMemo, KeepsNothingOfAMakingThatFailed) {
    const ReplyMemo memo;
    EXPECT_THROW(memo.find_or_make("all", []() -> std::string { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_EQ(*memo.find_or_make("all", [] { return std::string("made"); }), "made");
}

}  // namespace
}  // namespace vantor::web::test
