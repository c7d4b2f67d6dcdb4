/*
 * Covers two steps of playing an entry: choosing its source, and deciding when it has been heard
 * enough to report. source_for_item takes a kept file that exists, otherwise a stream from the
 * server, and gives nothing when neither is possible. ScrobbleTracker adds up the small steps
 * between the positions it hears.
 */
#include "app/play_source.hpp"

#include "app/scrobble_tracker.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::HasSubstr;

TEST(PlaySource, AKeptFileIsPlayedFromDiskAndEverythingElseFromTheServer) {
    const test::TempDir folder;
    // The name needs percent-encoding in a URL: unescaped, # and ? would end the path. Its
    // upper-case extension must win over the item's "opus" and come out as "flac".
    const Path kept = folder / "Ännie #1?.FLAC";
    test::put_file(kept, "bytes");
    const SubsonicClient client{"https://music.example", "ann", "abc", "def"};
    QueueItem item{.track_id = "t1", .duration_secs = 200, .suffix = "opus"};
    item.replay_gain.trackGain = -6.5F;

    const auto from_disk = source_for_item(item, {{"t1", kept}}, client);
    ASSERT_TRUE(from_disk);
    EXPECT_THAT(from_disk->url, testing::EndsWith("/%C3%84nnie%20%231%3F.FLAC"));
    EXPECT_EQ(from_disk->suffix, "flac");
    EXPECT_EQ(from_disk->replay_gain.trackGain, -6.5F);

    // No file was ever written at this path, so the entry in the map alone is not enough and the
    // stream is used.
    const auto streamed = source_for_item(item, {{"t1", folder / "gone.flac"}}, client);
    ASSERT_TRUE(streamed);
    EXPECT_THAT(streamed->url, HasSubstr("/rest/stream?"));
    EXPECT_THAT(streamed->url, HasSubstr("&id=t1&format=mp3&maxBitRate=320"));
    EXPECT_EQ(streamed->suffix, "mp3");
    EXPECT_EQ(streamed->duration_secs, 200U);

    EXPECT_EQ(source_for_item(item, {}, std::nullopt), std::nullopt);
    EXPECT_EQ(file_url("relative/a.flac"), std::nullopt);
}

TEST(ScrobbleTracker, OnlyListeningCountsTowardsTheSubmission) {
    struct Case {
        double duration;
        double listen_secs;
        bool submits;
    };
    // Half of 180 is 90 seconds. Half of 1200 would be 600, but 240 is enough. A length of 0
    // submits nothing, however long it is heard.
    for (const Case each : {Case{180, 89.9, false}, Case{180, 90.1, true}, Case{1200, 240.1, true},
                            Case{1200, 239.9, false}, Case{0, 500, false}}) {
        auto tracker = ScrobbleTracker::start("t", each.duration);
        bool submitted = false;
        // Steps of 0.1 pass as listening, unlike the jump of 119 seconds below. The 1e-9 keeps
        // rounding in the sum from losing the last step.
        for (double at = 0; at <= each.listen_secs + 1e-9; at += 0.1) submitted |= tracker.hear("t", at);
        EXPECT_EQ(submitted, each.submits) << each.duration << " " << each.listen_secs;
    }

    auto tracker = ScrobbleTracker::start("t", 180);
    EXPECT_FALSE(tracker.hear("t", 1));
    EXPECT_FALSE(tracker.hear("t", 120)) << "a seek past the half is not listening";
    EXPECT_FALSE(tracker.hear("other", 121));
    EXPECT_EQ(tracker.listened_secs, 0);
}

}  // namespace
}  // namespace vantor
