/*
 * Pins down the text rules for tag values with plain function calls on literal input, with no
 * audio file and no state shared between the tests. A typed value is split into its parts, a typed
 * date is fitted to the dates already stored, and stored values are thinned out and joined for
 * display. The last two tests cover which key names mean the release type and which keys a format
 * can hold.
 */
#include "metadata/tag_keys.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Texts = std::vector<std::string>;

TEST(TagKeys, SplitsTypedValuesAtSemicolons) {
    EXPECT_THAT(split_values("A; B;;C"), ElementsAre("A", "B", "C"));
    EXPECT_THAT(split_values("  Solo Act "), ElementsAre("Solo Act"));
    EXPECT_THAT(split_values(";"), IsEmpty());
    EXPECT_THAT(split_values("  "), IsEmpty());
}

TEST(TagKeys, ANewDateKeepsThePrecisionOfEachOldOne) {
    // A typed date is cut or filled to the shape of each old one: 2021-05-01 over 2019-03 gives
    // 2021-05, and 2021 over 2019-03-08 borrows the month and day. Where either side is free text,
    // such as "March 2019", the typed text replaces the old value whole.
    const struct {
        std::string typed;
        Texts old;
        Texts rewritten;
    } cases[] = {
        {"2021", {"2019-03-08"}, {"2021-03-08"}},
        {"2021", {"March 2019"}, {"2021"}},
        {"2021-05-01", {"2019"}, {"2021"}},
        {"2021-05-01", {"2019-03"}, {"2021-05"}},
        {"2021-05-01", {"2019-03-08", " 2019 "}, {"2021-05-01", "2021"}},
        {"May 2021", {"2019"}, {"May 2021"}},
    };
    for (const auto& [typed, old, rewritten] : cases)
        EXPECT_EQ(rewrite_dates(typed, old), rewritten) << typed;
}

TEST(TagKeys, OriginalDatesLoseRepeatsAndRedundantYears) {
    EXPECT_THAT(unique_original_dates({"2019", "2019-03-08"}), ElementsAre("2019-03-08"));
    EXPECT_THAT(unique_original_dates({"2019-03-08", "2019-03-08"}), ElementsAre("2019-03-08"));
    EXPECT_THAT(unique_original_dates({"2018", "2019-03-08"}), ElementsAre("2018", "2019-03-08"));
    EXPECT_THAT(unique_original_dates({"2019"}), ElementsAre("2019"));
}

TEST(TagKeys, ShowsTheFullestDateOfTheEarliestKey) {
    EXPECT_EQ(shown_date({"2019", "2019-03-08", "", ""}), "2019-03-08");
    // The later key is fuller but of another year, so it can't add precision to 2018 and is passed
    // over.
    EXPECT_EQ(shown_date({"2018", "2019-03-08", "", ""}), "2018");
    EXPECT_EQ(shown_date({"", "", "2019-05-01", "2019"}), "2019-05-01");
    EXPECT_EQ(shown_date({"", "", "", ""}), "");
}

TEST(TagKeys, KnowsEverySpellingOfTheReleaseType) {
    for (const char* key : {"RELEASETYPE", "releasetype", "MUSICBRAINZ_ALBUMTYPE", "MusicBrainz Album Type",
                            "----:com.apple.iTunes:MusicBrainz Album Type"}) {
        EXPECT_TRUE(is_release_type_key(key)) << key;
    }
    EXPECT_FALSE(is_release_type_key("RELEASE TYPE"));
    // Repeats are found without regard to case or outer spaces, and the first spelling wins.
    EXPECT_EQ(join_distinct_values({"A", " a ", "", "B", "b"}), "A; B");
}

TEST(TagKeys, EveryFormatWeWriteHoldsTheFieldsOfTheEditor) {
    for (const TagFormat format : {TagFormat::Id3v2, TagFormat::Xiph, TagFormat::Mp4, TagFormat::Ape}) {
        for (const TagKey key :
             {TagKey::Title, TagKey::Artist, TagKey::Album, TagKey::AlbumArtist, TagKey::TrackNumber,
              TagKey::DiscNumber, TagKey::RecordingDate, TagKey::Label, TagKey::CatalogNumber, TagKey::Genre,
              TagKey::Remixer, TagKey::Comment}) {
            EXPECT_TRUE(holds(format, key)) << static_cast<int>(format) << " " << static_cast<int>(key);
        }
        // Formats differ in whether the tempo is kept as text or as an integer, so either key will
        // do.
        EXPECT_TRUE(holds(format, TagKey::TextBpm) || holds(format, TagKey::IntegerBpm));
    }
}

}  // namespace
}  // namespace vantor
