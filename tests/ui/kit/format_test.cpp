/*
 * Checks the formatters for times, byte sizes, years, audio quality, album lines and release types
 * against literal strings, so a changed separator, rounding or padding fails here. Missing input
 * goes in as std::nullopt, and an empty text is told apart from no value.
 */
#include "ui/kit/format.hpp"

#include <gmock/gmock.h>

namespace vantor::ui {
namespace {

TEST(Format, Durations) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "0:00"}, {59, "0:59"}, {245, "4:05"}, {3599, "59:59"}, {3600, "1:00:00"}, {3723, "1:02:03"}};
    // Minutes are padded to two digits only behind an hour: 245 is 4:05, while 3723 = 3600 + 2 *
    // 60 + 3 is 1:02:03.
    for (const auto& [seconds, text] : cases) EXPECT_EQ(format_duration(seconds), text) << seconds;
}

TEST(Format, ARowsLengthCountsMinutesOnly) {
    const std::pair<std::optional<std::uint32_t>, const char*> cases[] = {
        {std::nullopt, ""}, {0, "0:00"}, {3600, "60:00"}, {4503, "75:03"}};
    // An unknown length gives an empty text, a length of zero still shows; 4503 = 75 * 60 + 3.
    for (const auto& [seconds, text] : cases) EXPECT_EQ(format_track_length(seconds), text);
}

TEST(Format, RemainingTimeCountsMinutesOnlyAndNeverGoesBelowZero) {
    EXPECT_EQ(format_remaining_time(0, 3700), "-61:40");
    EXPECT_EQ(format_remaining_time(10, 5), "-0:00");
    // 58.5 seconds remain, and the half is not rounded up to 0:59.
    EXPECT_EQ(format_remaining_time(1.5, 60), "-0:58");
    // C++ defines no integer result for NaN or infinity, so both must be caught before any
    // conversion.
    EXPECT_EQ(format_remaining_time(0, std::numeric_limits<double>::quiet_NaN()), "-0:00");
    EXPECT_EQ(format_remaining_time(0, std::numeric_limits<double>::infinity()), "-0:00");
}

TEST(Format, ByteSizesRoundTiesToEven) {
    // 1536 and 2560 bytes are 1.5 and 2.5 KB, and both go to the even 2. The unit is chosen before
    // rounding, so 1048575 stays in KB and reads 1024. GB is the largest unit: 3 * 2^39 bytes make
    // 1536 of them.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 B"},           {1023, "1023 B"},
        {1536, "2 KB"},       {2560, "2 KB"},
        {1048575, "1024 KB"}, {1048576, "1.0 MB"},
        {1 << 30, "1.00 GB"}, {3ULL << 39, "1536.00 GB"},
        {1153433, "1.1 MB"},  {UINT64_MAX, "17179869184.00 GB"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(format_byte_size(bytes), text) << bytes;
}

TEST(Format, YearRanges) {
    EXPECT_EQ(format_year_range(1971, 1979), "1971\u20131979");
    EXPECT_EQ(format_year_range(1999, 1999), "1999");
    EXPECT_EQ(format_year_range(1999, std::nullopt), "");
    EXPECT_EQ(format_year_range(std::nullopt, 1999), "");
}

TEST(Format, AudioQuality) {
    using Q = std::optional<std::string>;
    EXPECT_EQ(format_audio_quality("flac", 24, 96000), Q("FLAC \u00b7 24/96k"));
    EXPECT_EQ(format_audio_quality("mp3", std::nullopt, 44100), Q("MP3 \u00b7 44.1k"));
    EXPECT_EQ(format_audio_quality("mp3", 0, 44100), Q("MP3 \u00b7 44.1k"))
        << "lossy files come with depth 0";
    EXPECT_EQ(format_audio_quality("mp3", 0, 0), Q("MP3"));
    EXPECT_EQ(format_audio_quality("flac", 16, std::nullopt), Q("FLAC"));
    EXPECT_EQ(format_audio_quality(std::nullopt, 16, 44100), Q("16/44.1k"));
    EXPECT_EQ(format_audio_quality(std::nullopt, std::nullopt, 22050), Q("22.0k"));
    // A depth shows only beside a rate; alone it gives no value rather than an empty string.
    EXPECT_EQ(format_audio_quality(std::nullopt, 24, std::nullopt), std::nullopt);
}

TEST(Format, StreamQualityMarksWhatTheServerTranscodes) {
    using Q = std::optional<std::string>;
    // The arrow appears only where the codec changes: flac goes as it is, and an unknown codec
    // gets none.
    EXPECT_EQ(format_stream_quality("opus", std::nullopt, 48000), Q("OPUS \u2192 MP3 \u00b7 48k"));
    EXPECT_EQ(format_stream_quality("WV", 24, 96000), Q("WV \u2192 FLAC \u00b7 24/96k"));
    EXPECT_EQ(format_stream_quality("flac", 16, 44100), Q("FLAC \u00b7 16/44.1k"));
    EXPECT_EQ(format_stream_quality(std::nullopt, 16, 44100), Q("16/44.1k"));
}

TEST(Format, AlbumInfo) {
    Album album{.name = "Title", .artist = "Artist"};
    EXPECT_EQ(format_album_info(album), "Artist \u2014 Title");
    album.labels = {"Label", "Other"};
    album.catalog_num = "CAT 001";
    album.date = " 1999-04-12 ";
    // Only the first label is shown, and the date loses its outer spaces.
    EXPECT_EQ(format_album_info(album), "Artist \u2014 Title (Label \u00b7 CAT 001 \u00b7 1999-04-12)");
    // A fresh album drops the label, number and date set above, leaving the year to fill the
    // brackets.
    album = Album{.name = "Title", .artist = "Artist", .year = 1984};
    EXPECT_EQ(format_album_info(album), "Artist \u2014 Title (1984)");
}

// The pages name a release type as the album pages do, whatever case the tags wrote it in.
TEST(ReleaseTypeName, SpellsTheUsualTypesTheirOwnWay) {
    // Case and outer spaces do not matter to the lookup; Bootleg and the empty name come back
    // unchanged.
    for (const auto& [written, shown] :
         std::vector<std::pair<std::string, std::string>>{{"ep", "EP"},
                                                          {"EP", "EP"},
                                                          {"album", "Album"},
                                                          {" Compilation ", "Compilation"},
                                                          {"dj-mix", "DJ-mix"},
                                                          {"spokenword", "Spoken Word"},
                                                          {"Bootleg", "Bootleg"},
                                                          {"", ""}}) {
        EXPECT_EQ(release_type_name(written), shown) << written;
    }
}

}  // namespace
}  // namespace vantor::ui
