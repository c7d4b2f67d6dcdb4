/*
 * Runs the text helpers and the date readers on fixed inputs, setting the accepted spellings
 * beside near misses that must give no value.
 */
#include "base/text.hpp"

#include "base/date.hpp"
#include "base/unicode.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

TEST(Text, KnowsUnicodeCaseAndWhiteSpace) {
    EXPECT_EQ(to_lower("ΟΔΟΣ ΣΟΦΙΑ"), "οδος σοφια");
    EXPECT_EQ(to_upper("Straße"), "STRASSE");
    EXPECT_EQ(trim("\u3000 à\u00a0\n"), "à");
    EXPECT_THAT(split_words(" a\u00a0b  c"), testing::ElementsAre("a", "b", "c"));
    // Counts characters, not bytes: the three kept take four bytes, since ö takes two.
    EXPECT_EQ(first_chars("größe", 3), "grö");
}

TEST(Text, ParsesOnlyWholeNumbersInRange) {
    EXPECT_EQ(parse_integer<std::uint8_t>("+255"), 255);
    for (const auto* text : {"", "+", "256", "-1", "+-0", " 1", "1.0"}) {
        EXPECT_FALSE(parse_integer<std::uint8_t>(text)) << text;
    }
}

TEST(Dates, ReadsTheServersTimestamps) {
    // One day is 86,400 seconds; the +01:00 offset takes off 3,600, leaving 82,800. The fraction
    // is dropped.
    EXPECT_EQ(parse_rfc3339("1970-01-02t00:00:00.123456789+01:00"), 82'800);
    // A day past the month's end runs on into the next: February 30 reads as March 1, 86,400
    // seconds after the leap day. Month 13 and hour 24 below are refused.
    EXPECT_EQ(parse_rfc3339("2024-02-30 00:00:00z"), 1'709'251'200);
    for (const auto* text : {"", "2024-13-01T00:00:00Z", "2024-01-01T24:00:00Z", "2024-01-01T00:00:00",
                             "2024-01-01T00:00:00.Z", "2024-01-01T00:00:00+0100"}) {
        EXPECT_FALSE(parse_rfc3339(text)) << text;
    }
}

TEST(Dates, ReadsTheDatesOfHttpHeaders) {
    EXPECT_EQ(parse_http_date("Sun, 06 Nov 1994 08:49:37 GMT"), 784'111'777);
    // As some servers write a time held in UTC.
    EXPECT_EQ(parse_http_date("Thu, 29 Feb 2024 00:00:00 UTC"), 1'709'164'800);
    for (const auto* text :
         {"", "Sun, 06 Nov 1994 08:49:37 CET", "Sun, 06 Nov 1994 08:49:37", "Sun, 06 Foo 1994 08:49:37 GMT",
          "Sunday, 06-Nov-94 08:49:37 GMT", "Sun, 06 Nov 1994 25:49:37 GMT"}) {
        EXPECT_FALSE(parse_http_date(text)) << text;
    }
}

TEST(Dates, CountsElapsedDays) {
    constexpr std::int64_t leap_day = 1'709'164'800;
    // The second argument is the present. One a second before the time itself still gives "Today",
    // and seven days (604,800 seconds) give the date instead of a count.
    const std::pair<std::int64_t, const char*> cases[] = {
        {-1, "Today"}, {86'400, "Yesterday"}, {172'800, "2 days ago"}, {604'800, "2024-02-29"}};
    for (const auto& [elapsed, text] : cases)
        EXPECT_EQ(relative_day_text(leap_day, leap_day + elapsed), text);
    EXPECT_EQ(relative_day_text(0, leap_day), "");
}

}  // namespace
}  // namespace vantor
