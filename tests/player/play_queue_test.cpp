/*
 * Checks the play queue, in which items is the list as shown, current an index into it, and order
 * a permutation of those indices that is followed while shuffle is on. Edits to the list must
 * therefore renumber current and order together, and the tests compare all three after each kind
 * of edit. Stepping and peeking are checked through tables of cases, where a case with an order
 * turns shuffle on.
 */
#include "player/queue/play_queue.hpp"

#include <gmock/gmock.h>

#include <set>

namespace vantor {
namespace {

using testing::ElementsAre;
using testing::Optional;

QueueItem item(std::string id) {
    return QueueItem{.track_id = std::move(id), .title = "t"};
}

// Leaves shuffle and order untouched; a test that needs them sets them itself.
PlayQueue queue_of(std::initializer_list<const char*> ids, std::optional<std::size_t> current = 0) {
    PlayQueue queue;
    for (const char* id : ids) queue.items.push_back(item(id));
    queue.current = current;
    return queue;
}

std::vector<std::string> ids(const PlayQueue& queue) {
    std::vector<std::string> out;
    for (const auto& entry : queue.items) out.push_back(entry.track_id);
    return out;
}

// Reduces an entry to its id and keeps an absent one absent, so that the tables can state both in
// one column.
std::optional<std::string> id_of(const std::optional<QueueItem>& entry) {
    return entry ? std::optional(entry->track_id) : std::nullopt;
}

TEST(PlayQueue, AShuffledEditedQueuePlaysEachEntryOnce) {
    PlayQueue queue = queue_of({"a", "b", "c", "d", "e", "f"}, 2);
    queue.shuffle = true;
    queue.reshuffle(42);
    // A reshuffle puts the current entry first, so that all the others still lie ahead of it.
    EXPECT_EQ(queue.order.front(), 2U);

    queue.append({item("g"), item("h")});
    queue.insert_next({item("n")});
    queue.move_item(0, 5);
    // Eight entries remain, b c n d e a f g, and c is still the current one.
    queue.remove(queue.items.size() - 1);

    // advance() returns only what follows, so the entry already playing is counted by hand.
    std::multiset<std::string> played{queue.items[*queue.current].track_id};
    while (const auto next = queue.advance()) played.insert(next->track_id);
    EXPECT_EQ(played.size(), queue.items.size());
    // The total alone could hide one entry played twice and another skipped; as many distinct ids
    // as entries rules that out.
    EXPECT_EQ(std::set<std::string>(played.begin(), played.end()).size(), queue.items.size());
}

TEST(PlayQueue, TheSameSeedGivesTheSameOrder) {
    // Without a current entry none is moved to the front, so the order equals the bare result of
    // shuffled_indices.
    PlayQueue one = queue_of({"a", "b", "c", "d", "e"}, std::nullopt);
    one.shuffle = true;
    PlayQueue two = one;
    one.reshuffle(7);
    two.reshuffle(7);
    EXPECT_EQ(one.order, two.order);
    EXPECT_EQ(shuffled_indices(5, 5, 7), one.order);

    one.shuffle = false;
    one.reshuffle(7);
    // With shuffle off, a reshuffle clears the order instead of leaving an old one behind.
    EXPECT_TRUE(one.order.empty());
}

TEST(PlayQueue, TheEntriesAheadReachAsFarAsTheirLengthsAndTheRules) {
    struct Case {
        const char* name;
        std::size_t current;
        RepeatMode repeat;
        std::vector<std::size_t> order;
        std::vector<std::string> following;
    };
    // Lengths: a 2 s, b none, c 0 s, d 5 s, e 1 s; reaching 5 s, at most 4 entries.
    const Case cases[] = {
        {"short ones count on until the lengths reach", 0, RepeatMode::Off, {}, {"b", "c", "d"}},
        {"to the end of the queue", 3, RepeatMode::Off, {}, {"e"}},
        {"round again under repeat all", 3, RepeatMode::All, {}, {"e", "a", "b", "c"}},
        {"the same entry under repeat one", 4, RepeatMode::One, {}, {"e", "e", "e", "e"}},
        {"in the shuffle order", 4, RepeatMode::Off, {4, 1, 3, 0, 2}, {"b", "d"}},
        {"none after the last", 4, RepeatMode::Off, {}, {}},
    };
    for (const Case& c : cases) {
        PlayQueue queue = queue_of({"a", "b", "c", "d", "e"}, c.current);
        const std::optional<std::uint32_t> secs[] = {2, std::nullopt, 0, 5, 1};
        for (std::size_t i = 0; i < queue.items.size(); ++i) queue.items[i].duration_secs = secs[i];
        queue.repeat = c.repeat;
        queue.shuffle = !c.order.empty();
        queue.order = c.order;
        std::vector<std::string> following;
        for (const QueueItem& entry : queue.peek_following(5, 4)) following.push_back(entry.track_id);
        EXPECT_EQ(following, c.following) << c.name;
    }
}

TEST(PlayQueue, StepsFollowRepeatAndShuffle) {
    struct Case {
        const char* name;
        std::size_t current;
        RepeatMode repeat;
        std::vector<std::size_t> order;
        std::optional<std::string> next;
        std::optional<std::string> previous;
    };
    // Repeat one holds only the step forward; going back still reaches a. An order whose length
    // differs from the list is ignored and list order applies, while one of the right length that
    // lacks the current entry gives no step either way.
    const Case cases[] = {
        {"middle", 1, RepeatMode::Off, {}, "c", "a"},
        {"last, repeat off", 2, RepeatMode::Off, {}, std::nullopt, "b"},
        {"last, repeat all", 2, RepeatMode::All, {}, "a", "b"},
        {"first, repeat all", 0, RepeatMode::All, {}, "b", "c"},
        {"repeat one", 1, RepeatMode::One, {}, "b", "a"},
        {"shuffled", 2, RepeatMode::Off, {2, 0, 1}, "a", std::nullopt},
        {"shuffled end, repeat all", 1, RepeatMode::All, {2, 0, 1}, "c", "a"},
        {"order of another length", 1, RepeatMode::Off, {1, 0}, "c", "a"},
        {"order without the current", 1, RepeatMode::Off, {0, 2, 2}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        PlayQueue queue = queue_of({"a", "b", "c"}, c.current);
        queue.repeat = c.repeat;
        queue.shuffle = !c.order.empty();
        queue.order = c.order;
        EXPECT_EQ(id_of(queue.peek_next()), c.next) << c.name;
        // The advance is made on a copy, so that step_back below starts from the same entry.
        PlayQueue stepped = queue;
        EXPECT_EQ(id_of(stepped.advance()), c.next) << c.name;
        // Where nothing follows, the failed advance must leave current where it was.
        EXPECT_EQ(stepped.current, c.next ? stepped.current : queue.current) << c.name;
        EXPECT_EQ(id_of(queue.step_back()), c.previous) << c.name;
    }

    PlayQueue empty;
    EXPECT_FALSE(empty.advance());
    EXPECT_FALSE(empty.step_back());
    PlayQueue single = queue_of({"a"});
    single.repeat = RepeatMode::All;
    // With a single entry, repeat all comes round to that same entry.
    EXPECT_EQ(id_of(single.advance()), "a");
}

TEST(PlayQueue, InsertNextKeepsTheShuffleOrderAroundTheCurrentEntry) {
    PlayQueue queue = queue_of({"a", "b", "c"}, 1);
    queue.shuffle = true;
    queue.order = {1, 2, 0};
    queue.insert_next({item("x"), item("y")});
    EXPECT_THAT(ids(queue), ElementsAre("a", "b", "x", "y", "c"));
    // The new entries take indices 2 and 3, so c moves from 2 to 4. The order 1, 2, 0 becomes 1,
    // 4, 0, and then 2 and 3 go in right after the current 1.
    EXPECT_THAT(queue.order, ElementsAre(1, 2, 3, 4, 0));
    EXPECT_EQ(id_of(queue.advance()), "x");

    PlayQueue fresh;
    fresh.shuffle = true;
    fresh.append({item("a"), item("b")});
    EXPECT_THAT(fresh.order, ElementsAre(0, 1));
    // This queue was never given a current entry, so there is nothing to insert after and the
    // entry goes to the end.
    fresh.insert_next({item("c")});
    EXPECT_THAT(ids(fresh), ElementsAre("a", "b", "c"));
    EXPECT_THAT(fresh.order, ElementsAre(0, 1, 2));
}

TEST(PlayQueue, MovingRemapsTheCurrentEntryAndTheOrder) {
    PlayQueue queue = queue_of({"a", "b", "c", "d"}, 0);
    queue.order = {0, 3, 1, 2};
    queue.move_item(0, 2);
    EXPECT_THAT(ids(queue), ElementsAre("b", "c", "a", "d"));
    EXPECT_EQ(queue.current, 2U);
    // Moving a from 0 to 2 shifts b to 0 and c to 1 while d stays at 3. Each index in 0, 3, 1, 2
    // is renumbered that way, so the order still names the same tracks, even with shuffle off.
    EXPECT_THAT(queue.order, ElementsAre(2, 3, 0, 1));

    const PlayQueue before = queue;
    queue.move_item(1, 1);
    // Neither a move to the same place nor one to an index past the end changes anything.
    queue.move_item(1, 9);
    EXPECT_EQ(ids(queue), ids(before));
    EXPECT_EQ(queue.order, before.order);
}

TEST(PlayQueue, RemovingTheCurrentEntryChoosesItsSuccessor) {
    PlayQueue plain = queue_of({"a", "b", "c"}, 1);
    // The result tells whether the current entry was the one removed. Here c slides into index 1
    // and becomes current; the second removal leaves nothing after it, so current becomes empty.
    EXPECT_TRUE(plain.remove(1));
    EXPECT_EQ(plain.current, 1U);
    EXPECT_TRUE(plain.remove(1));
    EXPECT_FALSE(plain.current);

    PlayQueue shuffled = queue_of({"a", "b", "c", "d"}, 1);
    shuffled.shuffle = true;
    shuffled.repeat = RepeatMode::All;
    // The current b comes last in this order, so repeat all wraps to its first index, 3, which is
    // d. Once b is gone the indices above 1 drop by one, and d is found at 2.
    shuffled.order = {3, 2, 0, 1};
    EXPECT_TRUE(shuffled.remove(1));
    EXPECT_EQ(id_of(shuffled.items[*shuffled.current]), "d");
    EXPECT_THAT(shuffled.order, ElementsAre(2, 1, 0));

    PlayQueue earlier = queue_of({"a", "b", "c"}, 2);
    EXPECT_FALSE(earlier.remove(0));
    // Removing an entry before the current one only lowers the index: it still points to c.
    EXPECT_EQ(earlier.current, 1U);
    EXPECT_FALSE(earlier.remove(7));
}

TEST(PlayQueue, HistoryKeepsOneEntryPerTrackNewestFirst) {
    PlayQueue queue;
    for (int i = 0; i < 51; ++i) queue.push_history(item(std::to_string(i)));
    queue.push_history(item("7"));
    queue.push_history(item(""));
    ASSERT_EQ(queue.history.size(), 50U);
    EXPECT_EQ(queue.history.front().track_id, "7");
    // The limit of 50 has already pushed out 0. Pushing 7 again moves it to the front instead of
    // adding a second one, so 1 is still the oldest, and the entry with an empty id is not kept.
    EXPECT_EQ(queue.history.back().track_id, "1");
}

TEST(FindNearest, PrefersTheHintThenTheClosestLowerEntry) {
    const std::vector<std::string> list = {"x", "y", "a", "z", "w", "v", "a"};
    // Both entries named a, at 2 and 6, are two away from the hint 4, and the lower one wins. From
    // 5 the one at 6 is nearer.
    EXPECT_THAT(find_nearest_str(list, "a", 4), Optional(2U));
    EXPECT_THAT(find_nearest_str(list, "a", 5), Optional(6U));
    EXPECT_THAT(find_nearest_str(list, "a", 6), Optional(6U));
    EXPECT_EQ(find_nearest_str(list, "q", 0), std::nullopt);
    EXPECT_EQ(find_nearest_str({}, "a", 0), std::nullopt);
    // A second argument beyond the length still gives each index exactly once.
    EXPECT_THAT(shuffled_indices(3, 10, 1), testing::UnorderedElementsAre(0, 1, 2));
    EXPECT_TRUE(shuffled_indices(0, 5, 1).empty());
}

}  // namespace
}  // namespace vantor
