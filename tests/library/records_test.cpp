/*
 * Checks how library records are read from JSON and written back. Most checks go through
 * rewritten(), which parses a text as a record and writes it out again, so one string comparison
 * covers both directions. They pin the order and names of written members, the defaults for absent
 * ones, and the wording of the errors for input that does not fit.
 */
#include "library/album.hpp"
#include "library/queue_item.hpp"

#include <gmock/gmock.h>

#include <cmath>

namespace vantor {
namespace {

using testing::HasSubstr;

// Returns the error text in place of a record when parsing fails, so the refusal tests can use the
// same helper and look for their message in its result.
template <class T>
std::string rewritten(std::string_view text) {
    const auto record = json::parse<T>(text);
    return record ? json::to_text(*record) : record.error();
}

TEST(Records, ATrackWritesEveryMemberButAnAbsentLibrary) {
    // `sampleRate` is read as another name for `samplingRate` and written under the latter. The
    // unknown `extra` is skipped however deeply it nests, and an empty title is accepted where a
    // missing one is refused.
    EXPECT_EQ(rewritten<Track>(R"({"id":"t1","title":"","sampleRate":44100,"extra":[{"a":{}}]})"),
              R"({"id":"t1","title":"","artist":"","artists":[],"album":null,"albumId":null,"track":null,)"
              R"("discNumber":null,"duration":null,"suffix":null,"starred":null,"bpm":null,"bitDepth":null,)"
              R"("samplingRate":44100,"bitRate":null,"playCount":0,"lastPlayed":0,"rating":0,)"
              R"("replayGain":{"trackGain":null,"albumGain":null,"trackPeak":null,"albumPeak":null},)"
              R"("remixer":null,"comment":null,"path":null,"size":null})");
    // A record may also be an array, its values taken in member order. Ten values reach as far as
    // the suffix, and the members after it take their defaults; nine are refused in the test
    // below.
    const auto track = json::parse<Track>(R"(["a","b","c",[],null,null,1,2,3,"flac"])");
    ASSERT_TRUE(track);
    EXPECT_EQ(track->suffix, "flac");
    EXPECT_EQ(json::parse<Track>(R"({"id":"a","title":"b","userRating":4})")->rating, 4);
    // A whole number is accepted for a gain, and unknown members are skipped inside the nested
    // object as well.
    const auto gained = json::parse<Track>(R"({"id":"a","title":"b","replayGain":{"trackGain":-7,"x":[1]}})");
    ASSERT_TRUE(gained);
    EXPECT_EQ(gained->replayGain, (ReplayGain{.trackGain = -7.0F}));
    EXPECT_EQ(json::parse<PlaylistSummary>(R"({"id":"p","name":"n"})"), (PlaylistSummary{"p", "n"}));

    // Beyond a float's range is an infinity, which is written as null and so reads back as absent.
    const auto huge = json::parse<Track>(
        R"({"id":"a","title":"b","replayGain":{"trackGain":-1e300,"albumGain":3.4028235e38,"trackPeak":1e39}})");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->replayGain.albumGain, std::numeric_limits<float>::max());
    EXPECT_THAT(json::to_text(*huge),
                HasSubstr(R"("replayGain":{"trackGain":null,"albumGain":3.4028235e+38,"trackPeak":null,)"));
}

TEST(Records, RefuseWhatDoesNotFit) {
    // Names are case-sensitive, so `Title` does not supply the title, and two names for one member
    // count as a duplicate. Whole-number members refuse 215.0 and 1e3 whatever their value, and
    // numbers past their width: 65536 for `bpm`, 256 for `bitDepth`. Null is refused for members
    // that have a plain default, such as `playCount`, though `album` accepts it. The long array
    // has 25 values, one more than the 24 members.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"title":"x"})", "missing field `id`"},
        {R"({"id":"x"})", "missing field `title`"},
        {R"({"id":"x","Title":"y"})", "missing field `title`"},
        {R"({"id":"x","title":"y","samplingRate":1,"sampleRate":1})", "duplicate field `samplingRate`"},
        {R"({"id":"x","title":"y","duration":215.0})", "invalid type: floating point"},
        {R"({"id":"x","title":"y","bpm":65536})", "invalid value: integer `65536`"},
        {R"({"id":"x","title":"y","replayGain":null})", "invalid type: null"},
        {R"({"id":"x","title":"y","artists":[{"id":"a"}]})", "missing field `name`"},
        {R"(["a","b","c",[],null,null,1,2,3])", "invalid length 9, expected struct Track with 24 elements"},
        {R"(["a","b","c",[],null,null,1,2,3,"s",null,null,null,null,null,0,0,0,{},null,null,null,null,null,1])",
         "trailing characters"},
        {R"({"id":"x","title":"y","artist":null})", "invalid type: null, expected a string"},
        {R"({"id":"x","title":"y","artists":null})", "invalid type: null, expected a sequence"},
        {R"({"id":"x","title":"y","playCount":null})", "invalid type: null"},
        {R"({"id":"x","title":"y","bitDepth":256})", "invalid value: integer `256`"},
        {R"({"id":"x","title":"y","track":-1})", "invalid value: integer `-1`"},
        {R"({"id":"x","title":"y","duration":"215"})", "invalid type: string \"215\""},
        {R"({"id":"x","title":"y","duration":1e3})", "invalid type: floating point `1e3`"},
    };
    for (const auto& [text, message] : cases) EXPECT_THAT(rewritten<Track>(text), HasSubstr(message)) << text;
    // The number 1 is not taken for a true flag.
    EXPECT_THAT(rewritten<PlaylistSummary>(R"({"id":"p","name":"n","readonly":1})"),
                HasSubstr("invalid type"));
}

TEST(Records, AnAlbumKeepsItsFormAndNeverWritesWhatItCannotRead) {
    const std::string minimal =
        R"({"id":"a","name":"n","artist":"x","artist_id":"","artists":[],"collaborators":[],"labels":[],)"
        R"("catalog_num":null,"release_type":null,"genres":[],"year":null,"date":null,"created_at":"",)"
        R"("added":0,"song_count":1,"duration_secs":12.5,"starred":false,"play_count":0,"last_played":0,)"
        R"("rating":0,"rg_album_gain":null,"rg_album_peak":null})";
    // The text must come back unchanged. Disc titles and the library's id and name are left out
    // when absent, while members such as `year` are written as null.
    EXPECT_EQ(rewritten<Album>(minimal), minimal);
    // Disc titles come back in disc order, a repeated disc with its later title; an empty text
    // stays apart from an absent one.
    const std::string given =
        rewritten<Album>(R"({"id":"a","name":"n","artist":"x","artist_id":"","labels":[],"genres":[],)"
                         R"("catalog_num":"","created_at":"","song_count":1,"duration_secs":1,)"
                         R"("starred":false,"disc_titles":{"2":"B","1":"A","2":"C"},"library_id":3,)"
                         R"("library_name":""})");
    EXPECT_THAT(given, HasSubstr(R"("catalog_num":"","release_type":null,)"));
    EXPECT_THAT(given, HasSubstr(R"("disc_titles":{"1":"A","2":"C"},"library_id":3,"library_name":""})"));

    // JSON has no way to write a NaN. The record must still give text that can be read again, and
    // the duration comes back as 0.
    Album broken{.duration_secs = NAN};
    const auto read_back = json::parse<Album>(json::to_text(broken));
    ASSERT_TRUE(read_back) << read_back.error();
    EXPECT_EQ(read_back->duration_secs, 0.0F);
}

// A missing label list is an error here, unlike a track's missing `artists`, which reads as an
// empty list.
TEST(Records, AQueueItemNeedsItsLabels) {
    EXPECT_THAT(
        rewritten<QueueItem>(R"({"track_id":"t","title":"","artist":"","album_id":"","album_name":"",)"
                             R"("album_artist":"","album_artist_id":""})"),
        HasSubstr("missing field `labels`"));
}

}  // namespace
}  // namespace vantor
