/*
 * Builds palette rows from a small in-memory library and checks their order, kinds, descriptions
 * and actions for various queries. The three albums and three tracks refer to each other by album
 * id, so one word such as a label or an artist reaches several kinds of row. The fixture's helpers
 * all go through build, which collects the sources afresh on each call; a test can therefore
 * change a member and ask again. The last test leaves the fixture aside and calls the track scan
 * directly, because it looks at the cache kept with the tracks.
 */
#include "ui/palette/palette_entries.hpp"

#include "ui/palette/palette_score.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace vantor::ui {
namespace {

using testing::ElementsAre;

Album album(std::string id, std::string name, std::string artist, std::string label, std::string catno) {
    Album made;
    made.id = std::move(id);
    made.name = std::move(name);
    made.artist = std::move(artist);
    made.labels = {std::move(label)};
    made.catalog_num = std::move(catno);
    // Fixed for all albums made here; it comes back as the last part of an album row's
    // description.
    made.year = 1994;
    return made;
}

Track track(std::string id, std::string title, std::string artist, std::string album_id, std::string album) {
    Track made;
    made.id = std::move(id);
    made.title = std::move(title);
    made.artist = std::move(artist);
    made.albumId = std::move(album_id);
    made.album = std::move(album);
    return made;
}

// GoogleTest makes a new fixture object for each test, so a library added in one test is gone in
// the next.
class PaletteEntries : public testing::Test {
  protected:
    std::vector<PaletteEntry> build(std::string_view query) {
        return build_palette_entries(query, PaletteSources{library, libraries, selected, std::nullopt});
    }
    std::vector<std::string> titles(std::string_view query) {
        std::vector<std::string> out;
        for (const PaletteEntry& entry : build(query)) out.push_back(entry.title);
        return out;
    }
    std::vector<std::string_view> kinds(std::string_view query) {
        std::vector<std::string_view> out;
        for (const PaletteEntry& entry : build(query)) out.push_back(entry.kind);
        return out;
    }

    // Two albums share the label Warp and the third has another, so a search for that label must
    // give two releases and leave Portishead out. Each track's fourth argument must be the id of
    // an album above, since rows take their cover id from it.
    LoadedLibrary library =
        build_loaded_library({album("a1", "Selected Ambient Works", "Aphex Twin", "Warp", "WARP 21"),
                              album("a2", "Music Has the Right", "Boards of Canada", "Warp", "WARP 55"),
                              album("a3", "Dummy", "Portishead", "Go! Beat", "828 522")},
                             {track("t1", "Xtal", "Aphex Twin", "a1", "Selected Ambient Works"),
                              track("t2", "Roygbiv", "Boards of Canada", "a2", "Music Has the Right"),
                              track("t3", "Roses", "Portishead", "a3", "Dummy")});
    std::vector<LibraryRef> libraries{{"Main", 1}};
    // Left empty, which means no single library is chosen; the "All libraries" row then describes
    // itself as active.
    std::optional<std::uint32_t> selected;
};

// With one library the list ends at its eighteenth row, "View: Grid". The library rows that a
// second library brings rank above it, so it falls off the end instead of the list growing.
TEST_F(PaletteEntries, AnEmptyQueryListsTheCommandsByRankThenTitle) {
    EXPECT_THAT(titles(""),
                ElementsAre("Settings", "Now Playing View", "Mini Player", "Unplayed Albums", "Random Album",
                            "Play Random Album", "Play Similar Tracks", "Cycle ReplayGain Mode",
                            "New Playlist…", "Equalizer", "Save Queue as Playlist…", "Toggle Equalizer",
                            "Reset Playback Speed", "Toggle Light / Dark Mode", "Toggle Queue Drawer",
                            "Toggle Dynamic Accent", "Keyboard Shortcuts", "View: Grid"));
    libraries.push_back({"Second", 2});
    const auto rows = titles("");
    EXPECT_THAT(rows, testing::Contains("Library: All libraries"));
    EXPECT_THAT(rows, testing::Not(testing::Contains("View: Grid")));
    const auto all = build("all librar");
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].description, "Active · show every music library");
}

TEST_F(PaletteEntries, ATypedTextFindsCommandsThemesLabelsArtistsAlbumsAndTracks) {
    // A description match ranks 60 below a title match of the same score.
    const auto bypass = build("bypass");
    ASSERT_FALSE(bypass.empty());
    EXPECT_EQ(bypass[0].title, "Toggle Equalizer");
    // The title has no "b", so only the description can match. The optional is dereferenced, so
    // the description must score for this expectation to be computed at all.
    EXPECT_EQ(bypass[0].rank,
              *palette_match_score("bypass", "Switch the equalizer on or bypass it") - 60 + 9);

    const auto light = build("light");
    std::vector<std::string> themes;
    for (const PaletteEntry& entry : light) {
        // Commands such as "Toggle Light / Dark Mode" match the same word, so only rows of kind
        // THEME are kept. Their order isn't checked.
        if (entry.kind == "THEME") themes.push_back(entry.title);
    }
    EXPECT_THAT(themes, testing::UnorderedElementsAre("Theme: Plain Light", "Theme: Gruvbox Light",
                                                      "Theme: Solarized Light"));
    const auto nord = build("nord");
    ASSERT_FALSE(nord.empty());
    EXPECT_EQ(nord[0].kind, "THEME");
    // The swatch is optional; the assertion stops the test before the next lines dereference it.
    ASSERT_TRUE(nord[0].swatch);
    EXPECT_EQ((*nord[0].swatch)[0], 0x2E3440U);
    EXPECT_EQ((*nord[0].swatch)[3], 0x88C0D0U);

    EXPECT_THAT(kinds("warp"), testing::IsSupersetOf({"LABEL", "ALBUM"}));
    const auto warp = build("warp");
    const auto label = std::ranges::find(warp, std::string_view("LABEL"), &PaletteEntry::kind);
    EXPECT_EQ(label->description, "2 releases");
    // std::get throws when the row holds another kind of action or target, so these two lines also
    // check that the row navigates to a browse page.
    const auto& target = std::get<palette::Go>(label->action).target;
    // The scope carries the label in lower case, although the album spells it "Warp".
    EXPECT_EQ(std::get<BrowseState>(target).scope, BrowseScope::of(BrowseScope::Kind::Label, "warp"));

    // No title contains "aphex": the album and the track are found through their artist.
    const auto aphex = build("aphex");
    EXPECT_THAT(kinds("aphex"), testing::IsSupersetOf({"ARTIST", "ALBUM", "TRACK"}));
    const auto album_hit = std::ranges::find(aphex, std::string_view("ALBUM"), &PaletteEntry::kind);
    EXPECT_EQ(album_hit->description, "Aphex Twin · Warp · WARP 21 · 1994");
    EXPECT_EQ(album_hit->album_id, "a1");
    const auto track_hit = std::ranges::find(aphex, std::string_view("TRACK"), &PaletteEntry::kind);
    EXPECT_EQ(track_hit->description, "Aphex Twin · Selected Ambient Works");
    // A track row takes its picture from its album, hence the album's id and not "t1".
    EXPECT_EQ(track_hit->art_id, "a1");
}

TEST_F(PaletteEntries, ASearchTermListsOnlyAlbumsThenTracks) {
    // Two albums carry the label and each has one track, which gives four rows. The tracks hold no
    // label themselves; they are listed through their album.
    EXPECT_THAT(kinds("label:warp"), ElementsAre("ALBUM", "ALBUM", "TRACK", "TRACK"));
    // Free words, a minus or quotes alone stay commands.
    EXPECT_THAT(kinds("-\"settings\""), testing::Each(testing::Ne("ALBUM")));
    EXPECT_THAT(titles("settings"), testing::Contains("Settings"));
}

TEST_F(PaletteEntries, TheTrackScanKeepsTheBestFortyAndIsReusedForTheSameText) {
    std::vector<Track> tracks;
    for (int i = 0; i < 60; ++i) {
        // Title i ends in i % 7 letters "x", so lengths vary from none to six extra while the
        // query matches the same first word in all of them.
        tracks.push_back(track(fmt::format("t{}", i), fmt::format("Loop {:02}{}", i, std::string(i % 7, 'x')),
                               "Someone", "a", "Album"));
    }
    const LoadedLibrary many = build_loaded_library({}, std::move(tracks));
    const auto hits = palette_track_hits("loop", many.tracks);
    ASSERT_EQ(hits.size(), palette_track_limit);
    // A hit is a pair of score and position in the track list. Higher scores come first, and equal
    // scores keep the order of the library.
    EXPECT_TRUE(std::ranges::is_sorted(hits, [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    }));
    // Shorter texts score higher: every track without "x" is among the best.
    EXPECT_EQ(std::ranges::count_if(hits, [](const auto& hit) { return hit.second % 7 == 0; }), 9);
    ASSERT_TRUE(many.tracks.palette_cache.get());
    EXPECT_EQ(many.tracks.palette_cache.get()->first, "loop");
    // Called only for its effect on the cache, so the hits are dropped. The key is the text as
    // typed: "Loop" replaces "loop" even though both match the same tracks.
    palette_track_hits("Loop", many.tracks);
    EXPECT_EQ(many.tracks.palette_cache.get()->first, "Loop") << "a change of case scans again";
}

}  // namespace
}  // namespace vantor::ui
