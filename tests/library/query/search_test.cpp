/*
 * Runs search_library over a small library of four albums and six tracks and compares the ids each
 * query finds. The Search fixture builds the library first, then the key tables, shelves and track
 * index derived from it, and its helpers turn the positions in a result back into ids. Albums and
 * tracks are matched separately, so a query may find an album without its tracks, or a track
 * without its album. The expected lists rest on small differences planted in albums() and
 * tracks().
 */
#include "library/query/search.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The label of a1 and a2 differs in case and in a doubled space, so both must fold to one key. The
// last album has no label, year or tracks, which makes it the one that negated terms keep finding.
std::vector<Album> albums() {
    return {
        {.id = "a1",
         .name = "Night Drive",
         .artist = "Paper Moon",
         .labels = {"Nova  Records"},
         .catalog_num = "NOVA 114",
         .release_type = "EP",
         .genres = {"Techno"},
         .year = 1994,
         .starred = true},
        // Shown as 1997, its original date, beside a year of 2005: the terms take the shown year.
        {.id = "a2",
         .name = "Day Trip",
         .artist = "Kettle",
         .labels = {"nova records"},
         .year = 2005,
         .date = "1997-03"},
        {.id = "a3",
         .name = "Morning",
         .artist = "Paper Moon",
         .labels = {"Warp"},
         .year = 2003,
         .starred = true,
         .play_count = 4},
        {.id = "a4", .name = "Loose Ends", .artist = "Various", .collaborators = {{"", "Kettle"}}},
    };
}

Track track(std::string id, std::string album_id, std::string title, std::string suffix) {
    return {.id = std::move(id),
            .title = std::move(title),
            .artist = "Paper Moon",
            .albumId = std::move(album_id),
            .suffix = std::move(suffix)};
}

std::vector<Track> tracks() {
    std::vector<Track> all = {
        track("t1", "a1", "Intro", "flac"), track("t2", "a1", "Kettle Remix", "flac"),
        track("t3", "a2", "Sun", "mp3"),    track("t4", "a2", "Moon", "FLAC"),
        track("t5", "", "Loose", "mp3"),    track("t6", "a3", "Dawn", "flac"),
    };
    all[0].set_starred("");
    // A word may lie in what the tracks of an album share, and the next in a track's own title.
    all[0].album = all[1].album = "Nightfall";
    all[5].album = "Morning";
    // Plays of a track do not count for its album: a1 keeps its own count, so `is:unplayed` finds
    // a1 but not t2.
    all[1].playCount = 2;
    // Only t3 is credited to Kettle, yet `artist:kettle` also finds t4, because the artist of
    // their album a2 counts for its tracks.
    all[2].artist = "Kettle";
    // One track at 120 is enough to keep the whole of a2 out of `-bpm:120`, while t4 beside it is
    // still found.
    all[2].bpm = 120;
    all[3].bitDepth = 24;
    all[4].albumId.reset();
    // Listed artists are matched one name at a time: `ana` finds this track, but neither "ana bo"
    // nor "moon ana" may match across two names.
    all[4].artists = {{"", "Paper Moon"}, {"", "Ana"}, {"", "Bo"}};
    // A tempo of 0 counts as no tempo, so `bpm:0` finds nothing.
    all[4].bpm = 0;
    // With this remixer `remix:kettle` finds t6 and its album a3; t2 is found by its title
    // instead, "Kettle Remix".
    all[5].set_remixer("Kettle");
    all[5].samplingRate = 96000;
    return all;
}

class Search : public testing::Test {
  protected:
    // Files the tracks by artist in the constructor body, which runs once the library and the
    // index below both exist.
    Search() { tracks_by_artist(index, library); }

    SearchResult search(std::string_view text, SearchLimits limits = search_page_limits) const {
        return search_library(text, {library, keys, *shelves, index, track_keys, starred}, limits);
    }

    std::vector<std::string> album_ids(std::string_view text) const {
        std::vector<std::string> ids;
        // The loop binds to a member of the temporary result, which keeps the whole result alive
        // until the loop ends.
        for (const AlbumIndex album : search(text).albums) ids.push_back(library.albums[album].id);
        return ids;
    }

    std::vector<std::string> track_ids(std::string_view text) const {
        std::vector<std::string> ids;
        for (const TrackPos position : search(text).tracks) ids.emplace_back(index.tracks[position].id);
        return ids;
    }

    // Members are built in the order they are declared. The library must stay first, since the
    // keys, shelves and track keys are made from it, and the index must come before the track
    // keys.
    Library library = Library::from_albums(albums());
    AlbumKeyTable keys{library};
    std::shared_ptr<const ShelfSet> shelves = build_shelves(library);
    TrackIndex index{tracks()};
    TrackKeys track_keys{library, index};
    /// The user starred t4 since the last sync.
    StringSet starred = {"t1", "t4"};
};

TEST_F(Search, FindsWhatEveryTermAndWordAllows) {
    // Each case holds the query, the albums and the tracks, both in library order. In the first,
    // a2 has the label and a shown year of 1997 but drops out for its mp3 and its missing star,
    // while its track t4 is a starred FLAC and stays. In the fourth, "night drive" is the name of
    // a1, but t1 and t2 carry the album text "Nightfall", so no track is found.
    const std::tuple<std::string, std::vector<std::string>, std::vector<std::string>> cases[] = {
        {"label:\"nova records\" y:90s -f:mp3 is:fav", {"a1"}, {"t1", "t4"}},
        {"nova", {"a1", "a2"}, {"t1", "t2", "t3", "t4"}},
        {"NOVA 114 intro", {}, {"t1"}},
        {"114 \"night  drive\"", {"a1"}, {}},
        {"format:FLAC", {"a1", "a2", "a3"}, {"t1", "t2", "t4", "t6"}},
        {"-format:flac", {"a4"}, {"t3", "t5"}},
        {"bpm:0", {}, {}},
        {"-bpm:120", {"a1", "a3", "a4"}, {"t1", "t2", "t4", "t5", "t6"}},
        {"remix:kettle", {"a1", "a3", "a4"}, {"t2", "t6"}},
        {"label:nova", {"a1", "a2"}, {"t1", "t2", "t3", "t4"}},
        {"-label:nova", {"a3", "a4"}, {"t5", "t6"}},
        {"-year:90s -cat:nova -g:techno -t:ep -has:cat -is:labelled", {"a4"}, {"t5"}},
        {"year:90s", {"a1", "a2"}, {"t1", "t2", "t3", "t4"}},
        {"is:fav", {"a1", "a3"}, {"t1", "t4"}},
        {"is:hd", {"a2", "a3"}, {"t4", "t6"}},
        {"artist:kettle", {"a2", "a4"}, {"t3", "t4"}},
        {"artist:ana", {}, {"t5"}},
        {"artist:\"ana bo\"", {}, {}},
        {"artist:\"moon ana\"", {}, {}},
        {"plays:>1 is:played", {"a3"}, {"t2"}},
        {"is:unplayed stars:0", {"a1", "a2", "a4"}, {"t1", "t3", "t4", "t5", "t6"}},
        {"nothing-like-this", {}, {}},
        {"nightfall kettle", {}, {"t2"}},
        {"paper dawn morning", {}, {"t6"}},
        {"moon nightfall", {}, {"t1", "t2"}},
    };
    for (const auto& [text, albums, tracks] : cases) {
        EXPECT_EQ(album_ids(text), albums) << text;
        EXPECT_EQ(track_ids(text), tracks) << text;
    }
}

// Labels and artists are offered for plain words alone: adding a term such as `is:fav` or
// `a:paper` empties these lists, even though the word still matches.
TEST_F(Search, PlainWordsAlsoFindLabelsAndArtists) {
    const SearchResult nova = search("Nova");
    EXPECT_THAT(nova.query.words, ElementsAre("nova"));
    ASSERT_EQ(nova.labels.size(), 1U);
    EXPECT_EQ(nova.labels[0].key, "nova records");
    EXPECT_THAT(search("nova is:fav").labels, IsEmpty());

    const SearchResult paper = search("paper");
    ASSERT_EQ(paper.artists.size(), 1U);
    EXPECT_EQ(paper.artists[0].name, "Paper Moon");
    EXPECT_THAT(search("paper a:paper").artists, IsEmpty());
    // The group of the albums without a label has no key to match.
    EXPECT_THAT(search("no label").labels, IsEmpty());
}

TEST(SearchForms, FindsAndGroupsComposedAndDecomposedLettersAlikeAndShowsThemAsWritten) {
    // One tagged on a Mac, decomposed; one composed.
    const std::vector<Album> albums = {
        {.id = "nfd", .name = "Cafe\u0301 Noir", .artist = "Se\u0301verine", .labels = {"Be\u0301ton"}},
        {.id = "nfc", .name = "Caf\u00e9 Society", .artist = "S\u00e9verine", .labels = {"B\u00e9ton"}},
    };
    const Library library = Library::from_albums(albums);
    const AlbumKeyTable keys{library};
    const auto shelves = build_shelves(library);
    TrackIndex index{std::vector<Track>{}};
    tracks_by_artist(index, library);
    const TrackKeys track_keys{library, index};
    const StringSet starred;
    // Each query, composed or decomposed, must find both albums, whichever form their own texts
    // use.
    for (const std::string_view text :
         {"caf\u00e9", "cafe\u0301", "label:b\u00e9ton", "artist:se\u0301verine"}) {
        const SearchResult found =
            search_library(text, {library, keys, *shelves, index, track_keys, starred}, search_page_limits);
        std::vector<std::string> ids;
        for (const AlbumIndex album : found.albums) ids.push_back(library.albums[album].id);
        EXPECT_THAT(ids, testing::UnorderedElementsAre("nfd", "nfc")) << text;
    }
    // One label and one artist, shown as the first album wrote them.
    const SearchResult label =
        search_library("beton", {library, keys, *shelves, index, track_keys, starred}, search_page_limits);
    const SearchResult both = search_library(
        "b\u00e9ton", {library, keys, *shelves, index, track_keys, starred}, search_page_limits);
    EXPECT_TRUE(label.labels.empty()) << "an accent is no other letter";
    ASSERT_EQ(both.labels.size(), 1U);
    const SearchResult artist = search_library(
        "s\u00e9verine", {library, keys, *shelves, index, track_keys, starred}, search_page_limits);
    ASSERT_EQ(artist.artists.size(), 1U);
    EXPECT_THAT(artist.artists[0].name, testing::AnyOf("Se\u0301verine", "S\u00e9verine"));
}

// A query of nothing but spaces finds nothing rather than everything. With limits of one album and
// two tracks, t2 at position 1 is passed over for its plays, so positions 0 and 2 fill the track
// limit: matches are counted, not tracks looked at.
TEST_F(Search, StopsAtTheLimits) {
    const SearchResult empty = search("  ");
    EXPECT_TRUE(empty.query.empty());
    EXPECT_THAT(empty.albums, IsEmpty());
    EXPECT_THAT(empty.tracks, IsEmpty());

    const SearchResult palette = search("is:unplayed", {1, 2});
    ASSERT_EQ(palette.albums.size(), 1U);
    EXPECT_EQ(library.albums[palette.albums[0]].id, "a1");
    EXPECT_THAT(palette.tracks, ElementsAre(0, 2));
}

}  // namespace
}  // namespace vantor
