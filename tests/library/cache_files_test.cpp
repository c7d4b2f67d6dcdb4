/*
 * Checks that the album and track caches are read strictly, written back byte for byte and turned
 * into an indexed library. One album record and one track record, kept as JSON text, are joined
 * into whole cache files that several tests parse, cut, rewrite or store. Tests that touch the
 * disk first make a temporary home or folder and work inside it. One test changes the locale of
 * the whole process through a guard object, whose lifetime bounds the change.
 */
#include "library/cache_files.hpp"

#include "library/library_load.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

#include <clocale>
#include <cstdlib>
#include <future>
#include <limits>
#include <locale>

namespace vantor {
namespace {

// The text has to be exactly what the writer gives, since the rewrite test compares it whole.
// Letters beyond ASCII stand as they are, while the quotes and the control character are escaped.
const std::string album =
    R"({"id":"aé","name":"Café \"Nights\"\u0001","artist":"Ø","artist_id":"","artists":[],"collaborators":[],)"
    R"("labels":["Nova"],"catalog_num":null,"release_type":null,"genres":[],"year":1994,"date":null,)"
    R"("created_at":"","added":0,"song_count":1,"duration_secs":0.98,"starred":false,"play_count":0,)"
    R"("last_played":-7,"rating":0,"rg_album_gain":-6.52,"rg_album_peak":null,"disc_titles":{"1":"Ünë"}})";

// The two album values in replayGain pin both ways a float is written: 100000.0 in full with its
// ".0", and 1e-07 with an exponent of two digits.
const std::string track =
    R"({"id":"t1","title":"Σοφία \\ tab\t","artist":"Björk","artists":[{"id":"","name":"Björk"}],)"
    R"("album":null,"albumId":"aé","track":1,"discNumber":null,"duration":215,"suffix":"flac","starred":"",)"
    R"("bpm":null,"bitDepth":24,"samplingRate":96000,"bitRate":null,"playCount":3,"lastPlayed":-1,"rating":5,)"
    R"("replayGain":{"trackGain":-7.0,"albumGain":100000.0,"trackPeak":0.98,"albumPeak":1e-07},)"
    R"("remixer":null,"comment":"\u001f","path":null,"size":18446744073709551614,"libraryId":2})";

// The same album twice gives two records with equal label lists, which the sharing test needs.
// These strings are built at start-up from the ones above them, so the definitions have to keep
// this order.
const std::string albums_text = R"({"version":5,"albums":[)" + album + "," + album + "]}";
// Works on a copy of the track. The text `"path":null` has to stay in the record: without it
// `find` gives npos and `replace` throws.
std::string track_in_post(std::string_view file) {
    std::string text = track;
    const std::string_view no_path = R"("path":null)";
    return text.replace(text.find(no_path), no_path.size(),
                        fmt::format(R"("path":"/music/Björk/Post/{}")", file));
}

// All three tracks carry the id t1. The first has no path, and the other two lie in one folder, so
// that the sharing of folders can be checked.
const std::string tracks_text = R"({"version":3,"tracks":[)" + track + "," +
                                track_in_post("01 Army of Me.flac") + "," +
                                track_in_post("02 Hyperballad.flac") + "]}";

/// Makes numbers read and print with a decimal comma while it lives, as a German desktop does.
class CommaLocale {
  public:
    // A null name asks for the current locale without changing it. The answer is copied into a
    // string because a later setlocale call may overwrite it.
    CommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
        // Gives null and changes nothing when the locale is not installed. The std::locale
        // constructor below would throw in that case, so it is reached only after this succeeds.
        ok_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (ok_) std::locale::global(std::locale("de_DE.UTF-8"));
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, previous_.c_str());
        std::locale::global(std::locale::classic());
    }
    // A copy would reset the locale when it was destroyed, while the other object still counted on
    // it.
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool ok() const { return ok_; }

  private:
    std::string previous_;
    bool ok_ = false;
};

// One fault anywhere refuses the whole file: a wrong or quoted version, text after the end, a
// record without its fields, a repeated or missing list. An unknown key, another key order and the
// array form are accepted.
TEST(CacheFiles, ReadOnlyWholeFilesOfTheirVersion) {
    // The cases with 100,000 brackets must be refused without exhausting the stack, both inside
    // the album list and inside a key that is otherwise skipped. The second of them is balanced,
    // so it is its depth that refuses it.
    const std::pair<std::string, bool> cases[] = {
        {R"({"version":5,"albums":[]})", true},
        {R"({"extra":{"a":[1]},"albums":[],"version":5})", true},
        {R"([5,[]])", true},
        {R"({"version":4,"albums":[]})", false},
        {R"({"version":"5","albums":[]})", false},
        {R"({"version":5,"albums":[]} {})", false},
        {R"({"version":5,"albums":[)" + album + R"(,{"id":"x"}]})", false},
        {R"({"version":5,"albums":[)" + album + R"(],"albums":[]})", false},
        {R"({"version":5,"albums":null})", false},
        {R"({"version":5})", false},
        {R"({"version":5,"albums":[)" + std::string(100'000, '['), false},
        {R"({"version":5,"deep":)" + std::string(100'000, '[') + std::string(100'000, ']') +
             R"(,"albums":[]})",
         false},
        {"", false},
    };
    // The message shows only the first 120 bytes, as some texts run to 100,000 and more.
    for (const auto& [text, loads] : cases) {
        EXPECT_EQ(parse_library_cache(text).has_value(), loads) << text.substr(0, 120);
    }
    EXPECT_FALSE(parse_tracks_cache(R"({"version":3,"tracks":[)" + track + R"(,{"id":"x"}]})"));
}

// Tries each proper prefix, from the empty text to the one that lacks just the last brace, so a
// half-written file can't pass for a shorter list.
TEST(CacheFiles, ACutFileLoadsAsNothing) {
    for (std::size_t length = 0; length < albums_text.size(); ++length) {
        ASSERT_FALSE(parse_library_cache(albums_text.substr(0, length))) << length;
    }
    for (std::size_t length = 0; length < tracks_text.size(); ++length) {
        ASSERT_FALSE(parse_tracks_cache(tracks_text.substr(0, length))) << length;
    }
}

TEST(CacheFiles, RewriteWhatTheyReadByteForByteInAnyLocale) {
    // An ASSERT that fails in here leaves only the lambda, and the test goes on after the call.
    const auto round_trip = [] {
        const auto albums = parse_library_cache(albums_text);
        const auto tracks = parse_tracks_cache(tracks_text);
        ASSERT_TRUE(albums && tracks);
        EXPECT_EQ(library_cache_text(*albums), albums_text);
        EXPECT_EQ(tracks_cache_text(*tracks), tracks_text);
        // Read into the records that the files were written from.
        const Track& first = tracks->at(0);
        // Compared exactly with float literals, so the text has to be read as the nearest float.
        EXPECT_EQ(first.replayGain.trackPeak, 0.98F);
        EXPECT_EQ(first.replayGain.albumGain, 100000.0F);
        EXPECT_EQ(first.track, 1U);
        EXPECT_EQ(first.discNumber, std::nullopt);
        EXPECT_EQ(first.samplingRate, 96000U);
        // The size in the text is 18446744073709551614. A reader that went through a double would
        // round it to 2^64 and lose it.
        EXPECT_EQ(first.size, std::numeric_limits<std::uint64_t>::max() - 1);
        EXPECT_EQ(first.path, std::nullopt);
        EXPECT_EQ(tracks->at(2).path, "/music/Björk/Post/02 Hyperballad.flac");
    };
    round_trip();
    // Lives to the end of the test, so the checks of the empty lists below run with the decimal
    // comma too.
    const CommaLocale comma;
    ASSERT_TRUE(comma.ok()) << "the locale de_DE.UTF-8 is missing: ./dev test generates it";
    // Proves that the comma is in force. Otherwise the second round trip would show no more than
    // the first.
    ASSERT_EQ(fmt::format("{:L}", 0.5), "0,5") << "the locale writes a decimal comma";
    round_trip();
    EXPECT_EQ(library_cache_text({}), R"({"version":5,"albums":[]})");
    EXPECT_EQ(tracks_cache_text({}), R"({"version":3,"tracks":[]})");
}

TEST(CacheFiles, AlbumsReadTogetherHoldTheirEqualLabelListsOnce) {
    const auto albums = parse_library_cache(albums_text);
    ASSERT_TRUE(albums);
    EXPECT_TRUE((*albums)[0].labels.shares_with((*albums)[1].labels));
    EXPECT_EQ((*albums)[1].labels, (std::vector<std::string>{"Nova"}));
    // The copy starts out with the shared list, so giving it another one must not reach the album
    // that shares it.
    Album changed = (*albums)[1];
    changed.labels = {"Other"};
    EXPECT_EQ((*albums)[0].labels, (std::vector<std::string>{"Nova"}));
}

TEST(CacheFiles, TracksReadTogetherHoldWhatTheirAlbumRepeatsOnce) {
    const auto tracks = parse_tracks_cache(tracks_text);
    ASSERT_TRUE(tracks);
    const Track& first = (*tracks)[0];
    const Track& second = (*tracks)[1];
    EXPECT_TRUE(first.albumId.shares_with(second.albumId));
    EXPECT_TRUE(first.suffix.shares_with(second.suffix));
    EXPECT_TRUE(first.artists.shares_with(second.artists));
    EXPECT_TRUE(first.artist.shares_with(second.artist));
    // The file names differ, and only the folder /music/Björk/Post is held in common.
    EXPECT_TRUE(second.path.shares_folder_with((*tracks)[2].path));
    EXPECT_EQ(first.albumId, "aé");
    EXPECT_EQ(first.artists, (std::vector<ArtistRef>{{"", "Björk"}}));

    // A change to one track's copy leaves the other's as it was read.
    Track changed = second;
    changed.albumId = "other";
    changed.artists = {{"x", "Someone"}};
    changed.artist = "Someone";
    EXPECT_EQ(second.albumId, "aé");
    EXPECT_EQ(second.artist, first.artist);
    EXPECT_EQ(second.artists, first.artists);
}

TEST(CacheFiles, AreWrittenUnderTheHomeFolderWithTheirFolders) {
    const test::TempHome home;
    ASSERT_TRUE(write_tracks_cache(tracks_cache_path(), {Track{.id = "t", .title = "x"}}));
    // The path is spelled out here, while the write above asked `tracks_cache_path` for it, so
    // this also checks where that function points. The folders did not exist before the write.
    const auto tracks = load_tracks_cache(home / "Library/Caches/vantor/tracks.json");
    ASSERT_TRUE(tracks);
    EXPECT_EQ(tracks->at(0).title, "x");
    ASSERT_TRUE(write_library_cache(library_cache_path(), {}));
    // An empty list that was stored loads as a list with nothing in it, which differs from the
    // absent file below, where no list is given.
    EXPECT_THAT(load_library_cache(library_cache_path()), testing::Optional(testing::IsEmpty()));
    EXPECT_FALSE(load_library_cache(home / "absent.json"));

    test::put_file(home / "blocked", "a file where a folder should be");
    // A folder can't be made beneath a plain file, so the write has to report the system's error
    // and leave nothing new in the home.
    const auto refused = write_library_cache(home / "blocked/inner/library.json", {});
    ASSERT_FALSE(refused);
    EXPECT_THAT(refused.error(), testing::HasSubstr("Not a directory"));
    EXPECT_THAT(test::file_names(home.path()), testing::ElementsAre("Library", "blocked"));
}

TEST(CacheFiles, LoadTheWholeLibraryWithItsIndexes) {
    const test::TempDir dir;
    test::put_file(dir / "library.json", albums_text);
    test::put_file(dir / "tracks.json", tracks_text);
    const LoadedLibrary loaded = load_library(dir / "library.json", dir / "tracks.json");
    EXPECT_EQ(loaded.library.albums.size(), 2U);
    EXPECT_EQ(loaded.tracks.tracks.size(), 3U);
    EXPECT_TRUE(loaded.tracks.artists_indexed);
    // The lookup takes the lower-case key and gives positions in the track list, not ids.
    EXPECT_THAT(loaded.tracks.by_artist->find("bj\u00f6rk"), testing::ElementsAre(0, 1, 2));
    // An empty "starred" text counts as a favourite. The three tracks share one id, so the set
    // holds it once.
    EXPECT_THAT(loaded.starred_tracks, testing::ElementsAre("t1"));
    ASSERT_TRUE(loaded.shelves);

    // Neither an absent file nor one of the wrong kind is an error here: each just leaves its part
    // empty.
    const LoadedLibrary empty = load_library(dir / "absent.json", dir / "library.json");
    EXPECT_TRUE(empty.library.albums.empty());
    EXPECT_TRUE(empty.tracks.tracks.empty()) << "a cache of the other kind is no track cache";
}

// A quit must not wait for a large tracks cache to be read, nor see a part of it.
TEST(CacheFiles, AReadOfTheTracksStoppedAtAnyPointGivesNothing) {
    const test::TempDir dir;
    // The list is this long so that the read is still going when the cancel below comes. A read
    // that had already ended would give the tracks.
    std::vector<Track> many(30'000,
                            Track{.title = "A title long enough to take a moment", .artist = "Artist"});
    for (std::size_t i = 0; i < many.size(); ++i) many[i].id = fmt::format("t{}", i);
    ASSERT_TRUE(write_tracks_cache(dir / "tracks.json", many));

    const CancelFlag never;
    EXPECT_THAT(load_tracks_cache(dir / "tracks.json", never),
                testing::Optional(testing::SizeIs(many.size())));
    const CancelFlag before;
    before.cancel();
    EXPECT_EQ(load_tracks_cache(dir / "tracks.json", before), std::nullopt);
    const CancelFlag partway;
    // The lambda holds `dir` and `partway` by reference. `get` waits for the read to end, so both
    // outlive it.
    auto read =
        std::async(std::launch::async, [&] { return load_tracks_cache(dir / "tracks.json", partway); });
    partway.cancel();
    EXPECT_EQ(read.get(), std::nullopt);
}

TEST(CacheFiles, WithoutAHomeThePathsAreRelative) {
    const test::TempHome home;
    ::unsetenv("HOME");
    EXPECT_EQ(library_cache_path(), "Library/Caches/vantor/library.json");
    EXPECT_EQ(tracks_cache_path(), "Library/Caches/vantor/tracks.json");
}

}  // namespace
}  // namespace vantor
