/*
 * Checks how a play queue is written to JSON and read back. One test fixes the exact text of an
 * empty queue and another sends a filled queue through save and load. The rest feed hand-written
 * text to the reader, which either repairs a value and keeps the items or gives up the whole file
 * for a default queue. Loading from disk also has to leave a copy of a file it gave up.
 */
#include "player/queue/saved_queue.hpp"

#include "support/temp_home.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

// Leaves out the catalogue number, duration and replay gain, so each load that succeeds with it
// also shows that an item may lack them.
constexpr std::string_view item_json =
    R"({"track_id":"t","title":"T","artist":"A","album_id":"al","album_name":"N","album_artist":"A",)"
    R"("album_artist_id":"","labels":["L"]})";

// The text of members lands right after the items array, so it must be empty or begin with a
// comma. The five items make 0 to 4 the valid range for current.
std::string file_with(std::string_view members) {
    return fmt::format(R"({{"version":1,"items":[{0},{0},{0},{0},{0}]{1}}})", item_json, members);
}

TEST(SavedQueue, AnEmptyQueueIsWrittenExactly) {
    EXPECT_EQ(queue_file_text(PlayQueue{}),
              R"({"version":1,"items":[],"history":[],"current":null,"shuffle":false,"repeat":"Off",)"
              R"("volume":1.0,"position_secs":null})");
}

TEST(SavedQueue, ASavedQueueLoadsAsItWas) {
    const test::TempHome home;
    PlayQueue queue;
    queue.items = {QueueItem{.track_id = "1",
                             .labels = {"Warp"},
                             .catalog_num = "WARP1",
                             .duration_secs = 300,
                             .replay_gain = {.trackGain = -6.52F, .albumPeak = 0.98F}},
                   QueueItem{.track_id = "2", .title = "Ünïcode \"quoted\""}};
    queue.history = {queue.items[1]};
    queue.current = 1;
    queue.shuffle = true;
    queue.repeat = RepeatMode::One;
    queue.volume = 0.25F;
    queue.position_secs = 12.5;

    ASSERT_TRUE(save_queue(queue_json_path(), queue));
    const PlayQueue loaded = load_queue(queue_json_path(), 9);
    EXPECT_EQ(loaded.items, queue.items);
    EXPECT_EQ(loaded.history, queue.history);
    EXPECT_EQ(loaded.current, 1U);
    EXPECT_EQ(loaded.repeat, RepeatMode::One);
    EXPECT_EQ(loaded.volume, 0.25F);
    EXPECT_EQ(loaded.position_secs, 12.5);
    // The play order is not among the members written, so loading builds it again. With current at
    // 1 leading the shuffle, two items leave 1, 0 as the one possible order.
    EXPECT_THAT(loaded.order, testing::ElementsAre(1, 0));
}

TEST(SavedQueue, ReadingMakesTheFileConsistent) {
    struct Case {
        std::string text;
        std::optional<std::size_t> current;
        float volume;
        std::optional<double> position;
    };
    // Values of the right type but out of range are mended one by one: current 7 of five items
    // becomes none and takes its position along, position -3 is dropped while current 0 stays, and
    // volumes 1.5 and -0.2 are clamped to 1 and 0. Unknown members are skipped.
    const Case cases[] = {
        {file_with(""), std::nullopt, 1.0F, std::nullopt},
        {file_with(R"(,"current":3,"position_secs":4.5)"), 3, 1.0F, 4.5},
        {file_with(R"(,"current":7,"position_secs":4.5)"), std::nullopt, 1.0F, std::nullopt},
        {file_with(R"(,"current":0,"position_secs":-3,"volume":1.5)"), 0, 1.0F, std::nullopt},
        {file_with(R"(,"volume":-0.2,"unknown":{"a":[1]})"), std::nullopt, 0.0F, std::nullopt},
    };
    for (const Case& c : cases) {
        const PlayQueue queue = queue_from_file_text(c.text);
        EXPECT_EQ(queue.items.size(), 5U) << c.text;
        EXPECT_EQ(queue.current, c.current) << c.text;
        EXPECT_EQ(queue.volume, c.volume) << c.text;
        EXPECT_EQ(queue.position_secs, c.position) << c.text;
    }
}

TEST(SavedQueue, AFileThatBreaksARuleGivesTheDefaultQueue) {
    const std::string item_without_labels = R"({"track_id":"t","title":"T","artist":"A","album_id":"al",)"
                                            R"("album_name":"N","album_artist":"A","album_artist_id":""})";
    // Unlike a current of 7, a current of -1 or 1.5 can't be read as an index at all, so it costs
    // the whole file. Members that may be absent still may not be null, nor appear twice.
    const std::string broken[] = {
        R"({"version":2,"items":[]})",
        R"({"items":[]})",
        fmt::format(R"({{"version":1,"items":[{}]}})", item_without_labels),
        file_with(R"(,"current":-1)"),
        file_with(R"(,"current":1.5)"),
        file_with(R"(,"repeat":"Sometimes")"),
        file_with(R"(,"history":null)"),
        file_with(R"(,"volume":null)"),
        file_with(R"(,"shuffle":true,"shuffle":false)"),
        file_with("") + " x",
        "not json",
    };
    for (const std::string& text : broken) {
        const PlayQueue queue = queue_from_file_text(text);
        EXPECT_TRUE(queue.items.empty()) << text;
        EXPECT_EQ(queue.volume, 1.0F) << text;
    }

    // The queue that the next save would replace stays readable beside it.
    const test::TempHome home;
    test::put_file(queue_json_path(), file_with(R"(,"repeat":"Sometimes")"));
    EXPECT_TRUE(load_queue(queue_json_path(), 1).items.empty());
    EXPECT_EQ(test::file_bytes(Path(queue_json_path()) += ".bak"), file_with(R"(,"repeat":"Sometimes")"));
    test::put_file(queue_json_path(), file_with(""));
    // The backup from the broken load has to go first, or the last check couldn't tell that a good
    // file makes none.
    std::filesystem::remove(Path(queue_json_path()) += ".bak");
    EXPECT_EQ(load_queue(queue_json_path(), 1).items.size(), 5U);
    EXPECT_FALSE(std::filesystem::exists(Path(queue_json_path()) += ".bak"));

    std::string history;
    for (int i = 0; i < 60; ++i) history += fmt::format("{}{}", i ? "," : "", item_json);
    // A history that is too long is cut, 60 entries to 50, and doesn't count as a broken file.
    EXPECT_EQ(queue_from_file_text(file_with(fmt::format(R"(,"history":[{}])", history))).history.size(),
              50U);
}

}  // namespace
}  // namespace vantor
