/*
 * Checks how timestamps become seconds since 1970, how an age is told in days, and how album dates
 * that may lack a month or day are shown and ordered. The current time is passed in as a number,
 * so no result depends on the clock.
 */
#include "base/date.hpp"
#include "library/album.hpp"

#include <gtest/gtest.h>

namespace vantor {
namespace {

TEST(Dates, ReadTheServersTimestamps) {
    // An offset is taken off: midnight on 2 January at +01:00 is 86,400 - 3,600 = 82,800.
    // Fractions are dropped but need a digit after the point. 30 February and second 60 roll over
    // into the next day, while month 13 and hour 24 are refused.
    const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"1970-01-02T00:00:00+01:00", 82'800},
        {"1970-01-02t00:00:00+01:00", 82'800},
        {"1970-01-02 00:00:00z", 86'400},
        {"1970-01-01T00:00:00.5Z", 0},
        {"1970-01-01T00:00:00.123456789-00:30", 1'800},
        {"2024-02-30T00:00:00Z", 1'709'251'200},
        {"2024-03-01T00:00:00Z", 1'709'251'200},
        {"1969-12-31T23:59:60Z", 0},
        {"1960-01-01T00:00:00Z", -315'619'200},
        {"1970-01-01T00:00:00.Z", std::nullopt},
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"2024-01-01T24:00:00Z", std::nullopt},
        {"2024-01-01T00:00:00", std::nullopt},
        {"2024-01-01T00:00:00+0100", std::nullopt},
        {"2024-01-01T00:00:00+01", std::nullopt},
        {"2024-01-01T00:00:00Z ", std::nullopt},
        {"2024-1-01T00:00:00Z", std::nullopt},
        {"2024-01-01X00:00:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, secs] : cases) EXPECT_EQ(parse_rfc3339(text), secs) << text;
}

TEST(Dates, TellHowLongAgoByWholeDays) {
    // Days are spans of 86,400 seconds back from `now`, not calendar days, so one second less than
    // a span is still "Today". From seven spans on, the date is shown.
    constexpr std::int64_t now = 1'750'000'000;
    constexpr std::int64_t day = 86'400;
    const std::pair<std::int64_t, std::string> cases[] = {
        {0, ""},
        {-5, ""},
        {now + 1, "Today"},
        {now - day + 1, "Today"},
        {now - day, "Yesterday"},
        {now - 2 * day, "2 days ago"},
        {now - 7 * day + 1, "6 days ago"},
        {now - 7 * day, "2025-06-08"},
        {1, "1970-01-01"},
    };
    for (const auto& [time, text] : cases) EXPECT_EQ(relative_day_text(time, now), text) << time;
}

TEST(Dates, NameDiscsAndShowAlbumDates) {
    // The blank date gives way to the year. Upper case can lengthen a title, as "ß" becomes "SS".
    const Album album{.year = 1999, .date = "  ", .disc_titles = {{2, "Live in Berlin"}, {4, "stra\u00dfe"}}};
    EXPECT_EQ(album.disc_heading(2), "DISC 2 \u00b7 LIVE IN BERLIN");
    EXPECT_EQ(album.disc_heading(4), "DISC 4 \u00b7 STRASSE");
    EXPECT_EQ(album.disc_heading(3), "DISC 3");
    EXPECT_EQ(album.display_date(), "1999");
    EXPECT_EQ((Album{.date = " 1999-05-01 "}).display_date(), "1999-05-01");
    EXPECT_EQ((Album{.year = 0}).display_date(), "0");
    EXPECT_EQ((Album{.date = " "}).display_date(), std::nullopt);
}

TEST(Dates, AnAlbumsReleaseDateComesFromItsDateOrYear) {
    const auto date_of = [](std::optional<std::string> date, std::optional<std::uint16_t> year) {
        return album_year(Album{.year = year, .date = std::move(date)});
    };
    EXPECT_EQ(date_of(" 1999-05-07 ", 1990), (AlbumDate{1999, 5, 7}));
    // What can be read of the date wins over the year field, and an unreadable month leaves zeros.
    // A date with year 0 is passed over for the field.
    EXPECT_EQ(date_of("1999-xx", 1990), (AlbumDate{1999, 0, 0}));
    EXPECT_EQ(date_of("+2001-3", std::nullopt), (AlbumDate{2001, 3, 0}));
    EXPECT_EQ(date_of("0-05-07", 1990), (AlbumDate{1990, 0, 0}));
    EXPECT_EQ(date_of("spring", std::nullopt), std::nullopt);
    // A missing month counts as 0, so a bare year sorts before any month in it.
    EXPECT_LT(*date_of("1999", std::nullopt), *date_of("1999-05", std::nullopt));
}

}  // namespace
}  // namespace vantor
