/*
 * Checks how the server's JSON records of songs and albums are parsed, and how the parsed records
 * become the program's own Album and Track. Parsing decides what is forgiven: absent fields take
 * defaults and whole numbers that don't fit read as 0, while wrong types and missing required
 * fields fail with a message. Conversion then tidies the values, such as dates, credits, tags and
 * paths, and turns unusable ones into empty optionals. The tests need no server and share no
 * state.
 */
#include "server/native_conversion.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

TEST(NativeSong, ASongOfOnlyAnIdTakesEveryDefault) {
    const auto song = json::parse<NdSong>(R"({"id":"s1"})");
    ASSERT_TRUE(song) << song.error();
    EXPECT_EQ(*song, NdSong{.id = "s1"});

    // An array is read by position, id first and title second. It may stop early, and the
    // remaining fields keep their defaults.
    const auto short_array = json::parse<NdSong>(R"(["s1","Title"])");
    ASSERT_TRUE(short_array);
    EXPECT_EQ(short_array->title, "Title");
}

TEST(NativeSong, ReadsTheServersFatRecord) {
    // One record with many hard cases: escapes, explicit nulls, nested values to be skipped, a
    // repeated key, and a size of 6,000,000,000, which is more than 32 bits can hold.
    const auto song = json::parse<NdSong>(R"({
        "id":"s1","title":"A \u0026 B","trackNumber":3,"duration":245.7,"starred":true,"starredAt":null,
        "samplingRate":44100,"rgTrackGain":null,"rgAlbumPeak":0.98,"size":6000000000,"libraryId":null,
        "lyrics":"la la","tags":{"genre":["x"]},"extra":[{"deep":{"a":[1,2]}}],
        "participants":{"artist":[{"id":"a1","name":"A","subRole":"x"}],"artist":[{"id":"a2","name":"B"}]}})");
    ASSERT_TRUE(song) << song.error();
    EXPECT_EQ(song->title, "A & B");
    EXPECT_FLOAT_EQ(song->duration, 245.7F);
    // samplingRate is read as a second name of sampleRate.
    EXPECT_EQ(song->sampleRate, 44100U);
    EXPECT_EQ(song->size, 6'000'000'000U);
    EXPECT_EQ(song->starredAt, std::nullopt);
    // A role given twice keeps its last list.
    EXPECT_THAT(song->participants, ElementsAre(Pair("artist", ElementsAre(NdParticipant{"a2", "B"}))));
}

TEST(NativeSong, AMistaggedNumberReadsAsAbsentButABrokenRecordStillFails) {
    // A bpm too large, a negative track number and a disc number beyond 32 bits each read as 0,
    // and the rest of the record is kept.
    const auto mistagged =
        json::parse<NdSong>(R"({"id":"s","bpm":250000,"trackNumber":-1,"discNumber":99999999999})");
    ASSERT_TRUE(mistagged) << mistagged.error();
    EXPECT_EQ(mistagged->bpm, 0);
    EXPECT_EQ(mistagged->trackNumber, 0U);
    EXPECT_EQ(mistagged->discNumber, 0U);
    // Another client may have stored any whole number as a rating.
    for (const auto& [rating, read] : {std::pair("-1", 0), {"9", 0}, {"256", 0}, {"5", 5}, {"0", 0}}) {
        // A rating outside 0 to 5 is dropped and not clamped, so 9 reads as 0 and not as 5. Songs
        // and albums follow the same rule.
        const auto rated = json::parse<NdSong>(fmt::format(R"({{"id":"s","rating":{}}})", rating));
        ASSERT_TRUE(rated) << rated.error();
        EXPECT_EQ(rated->rating, read) << rating;
        EXPECT_EQ(json::parse<NdAlbum>(fmt::format(R"({{"id":"a","name":"n","rating":{}}})", rating))->rating,
                  read);
    }

    // Just whole numbers that don't fit are forgiven. A fraction fails, and so does 3.0, since it
    // is written as a floating point number. Giving one field under both of its names counts as a
    // duplicate.
    const std::pair<std::string_view, std::string_view> failures[] = {
        {R"({"title":"x"})", "missing field `id`"},
        {R"({"id":"s","title":null})", "invalid type: null, expected a string"},
        {R"({"id":"s","trackNumber":3.0})", "invalid type: floating point `3.0`"},
        {R"({"id":"s","rating":2.5})", "invalid type: floating point `2.5`"},
        {R"({"id":"s","sampleRate":1,"samplingRate":2})", "duplicate field `sampleRate`"},
        {R"({"id":"s","participants":null})", "expected a map"},
        {R"({"id":"s","participants":{"artist":null}})", "expected a sequence"},
        {"[]", "invalid length 0, expected struct NdSong with 28 elements"},
    };
    for (const auto& [text, message] : failures) {
        const auto song = json::parse<NdSong>(text);
        ASSERT_FALSE(song) << text;
        EXPECT_THAT(song.error(), HasSubstr(message));
    }
}

TEST(NativeAlbum, NeedsItsIdAndNameAndKeepsItsDiscsAsText) {
    EXPECT_THAT(json::parse<NdAlbum>(R"({"name":"x"})").error(), HasSubstr("missing field `id`"));
    // With both required fields missing, the id is the one reported.
    EXPECT_THAT(json::parse<NdAlbum>(R"({})").error(), HasSubstr("missing field `id`"));
    EXPECT_THAT(json::parse<NdAlbum>(R"({"id":"a"})").error(), HasSubstr("missing field `name`"));
    EXPECT_THAT(json::parse<NdAlbum>(R"(["a"])").error(),
                HasSubstr("invalid length 1, expected struct NdAlbum"));
    EXPECT_THAT(json::parse<NdAlbum>(R"({"id":"a","name":"n","tags":{"genre":"x"}})").error(),
                HasSubstr("expected a sequence"));

    const auto album =
        json::parse<NdAlbum>(R"({"id":"a","name":"n","discs":{"1":"","2":"B"},"libraryName":null})");
    ASSERT_TRUE(album) << album.error();
    // Disc numbers stay text and an empty title is kept at this stage; the conversion sorts them
    // out later.
    EXPECT_THAT(*album->discs, ElementsAre(Pair("1", ""), Pair("2", "B")));
    // A null here reads as absent, while a null for a song's participants is an error.
    EXPECT_EQ(json::parse<NdAlbum>(R"({"id":"a","name":"n","discs":null})")->discs, std::nullopt);
}

// Builds an otherwise minimal album with the three dates that the choice is made from. An empty
// string means that the date isn't given.
NdAlbum album_with(std::string original, std::string date, std::string release) {
    return {.id = "a",
            .name = "n",
            .date = std::move(date),
            .originalDate = std::move(original),
            .releaseDate = std::move(release)};
}

TEST(NativeConversion, ChoosesTheMostExactDateAndItsYear) {
    // With no original date, the full release date wins over the bare year.
    EXPECT_EQ(choose_album_date(album_with("", "2004", "2004-05-17")), "2004-05-17");
    // An original date comes first even when it is less exact than the others.
    EXPECT_EQ(choose_album_date(album_with("1999", "2004", "2004-05-17")), "1999");
    // A zero with blanks around it counts as no date.
    EXPECT_EQ(choose_album_date(album_with(" 0 ", "", "")), std::nullopt);

    EXPECT_EQ(album_from_native(album_with("", "1987-03", "")).year, 1987);
    // The year 0000 means unknown, so no year is set.
    EXPECT_EQ(album_from_native(album_with("", "0000-01-01", "")).year, std::nullopt);
    auto dated = album_with("", "1987-03", "");
    dated.maxYear = 1990;
    // maxYear goes before the year in the date: 1990, not 1987.
    EXPECT_EQ(album_from_native(dated).year, 1990);
}

TEST(NativeConversion, CreditsEachArtistOnce) {
    NdAlbum album{.id = "a", .name = "n"};
    album.participants = {{"artist", {{"a1", "A"}, {"", "B"}, {"", "  "}}}, {"remixer", {{"a1", "A"}}}};
    auto converted = album_from_native(album);
    // "B" is kept though it has no id, and the blank name is dropped. The remixer a1 is credited
    // as an artist already, so it isn't listed again as a collaborator.
    EXPECT_THAT(converted.artists, ElementsAre(ArtistRef{"a1", "A"}, ArtistRef{"", "B"}));
    EXPECT_TRUE(converted.collaborators.empty());

    album.participants = {{"albumartist", {{"x", "X"}}}, {"artist", {{"x", "X"}, {"y", "Y"}}}};
    converted = album_from_native(album);
    EXPECT_THAT(converted.artists, ElementsAre(ArtistRef{"x", "X"}));
    // Where album artists are given, they alone are the album's artists. A track artist who isn't
    // among them, here y, becomes a collaborator.
    EXPECT_THAT(converted.collaborators, ElementsAre(ArtistRef{"y", "Y"}));

    // Without ids, names are compared with no regard to case or repeated blanks, and the first
    // spelling is kept.
    EXPECT_THAT(artist_refs_from_participants({{"", "The Band"}, {"", "the  band"}}),
                ElementsAre(ArtistRef{"", "The Band"}));
}

TEST(NativeConversion, TakesTagsDiscsAndLoudnessAsTheyAreMeant) {
    const NdAlbum album{
        .id = "a",
        .name = "n",
        .catalogNum = " WARP 1 ",
        .rating = 9,
        .rgAlbumGain = std::numeric_limits<float>::infinity(),
        .rgAlbumPeak = 0,
        .tags = {{"recordlabel", {" Warp ", "", "Rephlex"}}, {"releasetype", {"", "ep", "single"}}},
        .discs = std::map<std::string, std::string>{{"1", " Side A "}, {"2", "  "}, {"x", "Bonus"}},
        .libraryId = 0,
        .libraryName = " ",
    };
    const Album converted = album_from_native(album);
    EXPECT_THAT(converted.labels.items(), ElementsAre("Warp", "Rephlex"));
    // The first release type that isn't blank is taken, so "ep" wins over "single".
    EXPECT_EQ(converted.release_type, "ep");
    EXPECT_EQ(converted.catalog_num, "WARP 1");
    // One of three discs is left: "2" has a blank title and "x" isn't a number. The key changes
    // from text to a number.
    EXPECT_THAT(converted.disc_titles, ElementsAre(Pair(1U, "Side A")));
    // The conversion caps at 5. The 9 was set directly here; the parser would have read it as 0.
    EXPECT_EQ(converted.rating, 5);
    // An infinite gain, a peak of 0, a library id of 0 and a blank library name all mean unknown,
    // so they become empty.
    EXPECT_EQ(converted.rg_album_gain, std::nullopt);
    EXPECT_EQ(converted.rg_album_peak, std::nullopt);
    EXPECT_EQ(converted.library_id, std::nullopt);
    EXPECT_EQ(converted.library_name, std::nullopt);
}

TEST(NativeConversion, MakesATrackOfASong) {
    NdSong song{.id = "s",
                .title = "t",
                .duration = 215.5F,
                .starred = true,
                .path = "Artist/Album/01.flac",
                .libraryPath = "/Volumes/Music"};
    song.participants = {{"remixer", {{"", " DJ One "}, {"", ""}, {"", "DJ Two"}}}};
    Track track = track_from_native(song);
    // Half a second rounds up: 215.5 gives 216, while 215.49 below gives 215.
    EXPECT_EQ(track.duration, 216U);
    // A starred song without a date gives an empty string, which still means starred; nullopt
    // would mean not starred.
    EXPECT_EQ(track.starred(), "");
    EXPECT_EQ(track.path, "/Volumes/Music/Artist/Album/01.flac");
    // The names are trimmed and joined with commas, and the blank one leaves no gap.
    EXPECT_EQ(track.remixer(), "DJ One, DJ Two");
    EXPECT_EQ(track.album, std::nullopt);
    EXPECT_EQ(track.track, std::nullopt);

    // A negative length and NaN give 0, and a huge one stops one below the largest 32-bit value.
    // Casting such floats to an integer directly would be undefined behaviour.
    const std::pair<float, std::uint32_t> durations[] = {
        {215.49F, 215}, {-3, 0}, {NAN, 0}, {1e30F, UINT32_MAX - 1}};
    for (const auto& [seconds, whole] : durations) {
        EXPECT_EQ(track_from_native({.id = "s", .duration = seconds}).duration, whole) << seconds;
    }
    // An absolute path is kept as it is; the library's path goes in front of relative ones.
    EXPECT_EQ(track_from_native({.id = "s", .path = "/abs/01.flac", .libraryPath = "/x"}).path,
              "/abs/01.flac");
    EXPECT_EQ(track_from_native({.id = "s", .path = " ", .libraryPath = "/x"}).path, std::nullopt);
    // The flag decides, so a date without it doesn't make the song starred.
    EXPECT_EQ(track_from_native({.id = "s", .starred = false, .starredAt = "2024-01-01T00:00:00Z"}).starred(),
              std::nullopt);
}

}  // namespace
}  // namespace vantor
