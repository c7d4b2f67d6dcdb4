/*
 * Checks the mix that similar_tracks builds around a seed track or album. The seed leads unless it
 * is excluded, and the others follow by what they share with it: artists, labels, genres or tempo.
 * A random seed varies the mix but repeats exactly for the same value. Each test calls have() to
 * set up its library and then similar() to read the mix as track ids.
 */
#include "library/query/similar_tracks.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;

// Title and play count are the same for each track, so they cannot tip the order in a test.
Track track(std::string id, std::string artist, std::optional<std::string> album_id = {},
            std::optional<std::uint16_t> bpm = {}) {
    return {.id = std::move(id),
            .title = "T",
            .artist = std::move(artist),
            .albumId = std::move(album_id),
            .playCount = 1,
            .bpm = bpm};
}

class Similar : public testing::Test {
  protected:
    // Must run before similar(), which dereferences both key pointers, and they start out null.
    // The library is replaced first because the rest is derived from it; a second call rebuilds
    // everything, so nothing is left from the earlier library.
    void have(std::vector<Album> albums, std::vector<Track> tracks) {
        library = Library::from_albums(std::move(albums));
        keys = std::make_unique<AlbumKeyTable>(library);
        index = TrackIndex(std::move(tracks));
        tracks_by_artist(index, library);
        track_keys = std::make_unique<TrackKeys>(library, index);
    }

    std::vector<std::string> similar(SimilarSeed seed) const {
        std::vector<std::string> ids;
        for (const TrackPos position : similar_tracks(index, library, *keys, track_keys->albums(), seed))
            ids.emplace_back(index.tracks[position].id);
        return ids;
    }

    Library library;
    std::unique_ptr<AlbumKeyTable> keys;
    TrackIndex index;
    std::unique_ptr<TrackKeys> track_keys;
};

TEST_F(Similar, StartsWithTheSeedUnlessItIsExcluded) {
    have({}, {track("seed", "A")});
    EXPECT_THAT(similar({.track_id = "seed"}), ElementsAre("seed"));
    const StringSet queued = {"seed"};
    EXPECT_THAT(similar({.track_id = "seed", .excluded = &queued}), testing::IsEmpty());

    have({}, {track("x", "B"), track("seed", "A"), track("y", "C")});
    // An excluded seed still steers the mix; it is just not listed. The set is passed by pointer
    // and has to outlive the call.
    EXPECT_THAT(similar({.track_id = "seed", .excluded = &queued}), testing::UnorderedElementsAre("x", "y"));
    EXPECT_TRUE(similar({}).size() == 3);
}

TEST_F(Similar, ScoresLabelsAboveGenresAboveStrangers) {
    // The tracks are given in the reverse of the expected order, so neither their position nor any
    // of the five random seeds may outweigh a shared label or genre.
    have({{.id = "s", .labels = {"Nova"}, .genres = {"Dub"}},
          {.id = "same label", .labels = {" NOVA"}},
          {.id = "same genre", .genres = {"dub"}}},
         {track("stranger", "D"), track("genre", "C", "same genre"), track("label", "B", "same label"),
          track("seed", "A", "s")});
    for (const std::uint64_t random : {1, 2, 3, 4, 5}) {
        EXPECT_THAT(similar({.track_id = "seed", .random_seed = random}),
                    ElementsAre("seed", "label", "genre", "stranger"));
    }
}

TEST_F(Similar, FindsTheSeedsArtistsByCreditAndByRemix) {
    auto seed = track("seed", "A feat. B", "s");
    seed.set_remixer("R");
    auto remixed_by_a = track("remix", "Z");
    remixed_by_a.set_remixer("A & Q");
    have({{.id = "s", .artist = "Album Artist"}},
         {track("x1", "X"), track("x2", "Y"), remixed_by_a, track("b", "B"), track("r", "R"),
          track("aa", "Album Artist"), seed});
    // Found after the seed, in any order: a track remixed by A, one by the featured B, one by the
    // seed's remixer R, and one by the artist of its album. The strangers X and Y fill the last
    // two places.
    const auto found = similar({.track_id = "seed", .random_seed = 1});
    ASSERT_EQ(found.size(), 7U);
    EXPECT_THAT(std::vector(found.begin() + 1, found.begin() + 5),
                testing::UnorderedElementsAre("remix", "b", "r", "aa"));
    // Without the artist index every track's credits are read instead, to the same effect.
    index.by_artist = std::make_shared<const FiledPositions>();
    index.artists_indexed = false;
    EXPECT_EQ(similar({.track_id = "seed", .random_seed = 1}), found);
}

TEST_F(Similar, MatchesTheAlbumsTempoAtHalfAndDoubleTime) {
    // Without a seed track the album's mean tempo counts: (120 + 124) / 2 = 122.
    have({{.id = "s"}},
         {track("s1", "A", "s", 120), track("s2", "B", "s", 124), track("slow", "C", {}, 131),
          track("half", "D", {}, 61), track("double", "E", {}, 244), track("none", "F", {}, 0)});
    const StringSet album_tracks = {"s1", "s2"};
    for (const std::uint64_t random : {1, 2, 3}) {
        // No track is called "gone", so the album stands in as the seed. Against its mean of 122,
        // 61 doubled and 244 halved both fit exactly, while 131 is 9 away and 0 is no tempo.
        // Excluding the album's own two tracks leaves four.
        const auto found =
            similar({.track_id = "gone", .album_id = "s", .random_seed = random, .excluded = &album_tracks});
        ASSERT_EQ(found.size(), 4U);
        EXPECT_THAT(std::vector(found.begin(), found.begin() + 2),
                    testing::UnorderedElementsAre("half", "double"));
    }
}

TEST_F(Similar, KeepsEachArtistToThreeAndTheMixTo28) {
    std::vector<Track> tracks = {track("seed", "Same"), track("s1", "same"), track("s2", "SAME"),
                                 track("s3", "Same")};
    for (int n = 0; n < 40; ++n) tracks.push_back(track(fmt::format("o{}", n), fmt::format("Other {}", n)));
    have({}, tracks);
    const auto found = similar({.track_id = "seed", .random_seed = 9});
    EXPECT_EQ(found.size(), similar_track_count);
    EXPECT_EQ(found[0], "seed");
    // The seed's id begins with "s" too, so it uses one of its artist's three places. Case does
    // not split the artist: "Same", "same" and "SAME" share the limit, and one of the four tracks
    // is left out.
    EXPECT_EQ(std::ranges::count_if(found, [](const std::string& id) { return id.starts_with('s'); }), 3);

    EXPECT_EQ(similar({.track_id = "seed", .random_seed = 9}), found);
    EXPECT_EQ(similar({.track_id = "seed", .random_seed = 0}),
              similar({.track_id = "seed", .random_seed = 0x9e3779b97f4a7c15}));
    EXPECT_NE(similar({.track_id = "seed", .random_seed = 1}),
              similar({.track_id = "seed", .random_seed = 2}));
}

}  // namespace
}  // namespace vantor
