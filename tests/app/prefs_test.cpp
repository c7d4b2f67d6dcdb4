/*
 * Takes preferences through their JSON text and their file and checks what survives. The text
 * tests go from prefs_text to prefs_from_text, mostly by way of read(), which turns a parse error
 * into a failed expectation and default preferences. Two kinds of bad input are kept apart: some
 * values cost just their own field, while others make the whole text unusable. The last test adds
 * load_prefs and save_prefs in a temporary home, where unusable text also leaves a backup.
 */
#include "app/prefs.hpp"

#include "app/eq_presets.hpp"
#include "support/temp_home.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace vantor {
namespace {

using test::file_bytes;
using test::put_file;

Prefs read(std::string_view text) {
    auto prefs = prefs_from_text(text);
    // prefs.error() is evaluated only when the expectation fails, because a passing gtest check
    // skips its streamed message; a good result has no error to read.
    EXPECT_TRUE(prefs) << text << ": " << prefs.error();
    return prefs ? *prefs : Prefs{};
}

TEST(Prefs, WritesEveryFieldAndReadsItBack) {
    Prefs prefs;
    prefs.scheme = ColorScheme::Nord;
    prefs.flip_back = ColorScheme::SolarizedLight;
    prefs.custom_accent = 0xFF8234;
    prefs.rg_preamp_db = -6;
    prefs.eq.enabled = true;
    prefs.eq.preamp_db = -3;
    prefs.eq.bands_db[9] = -6.52F;
    prefs.output_device = "Speakers";
    prefs.mini_place = MiniPlace{"0A1B2C3D-0000-0000-0000-000000000000", -40, 12};
    prefs.selected_libraries = {{"ann@https://music.example", 2}};

    const std::string text = prefs_text(prefs);
    EXPECT_THAT(text,
                testing::StartsWith("{\n  \"scheme\": \"nord\",\n  \"flip_back\": \"solarizedlight\","));
    // Colours are written as decimal numbers: 0xFF8234 is 255 * 65536 + 33332 = 16745012.
    EXPECT_THAT(text, testing::HasSubstr("\"custom_accent\": 16745012,"));
    // A whole float keeps its ".0", and the band below comes out as the short -6.52 rather than
    // the long digits of the nearest float.
    EXPECT_THAT(text, testing::HasSubstr("    \"preamp_db\": -3.0,"));
    EXPECT_THAT(text, testing::HasSubstr("      -6.52\n    ]"));
    EXPECT_THAT(text, testing::EndsWith("\"ann@https://music.example\": 2\n  }\n}"));
    EXPECT_EQ(read(text), prefs);
    EXPECT_THAT(prefs_text(Prefs{}),
                testing::HasSubstr("\"mini_place\": null,\n  \"selected_libraries\": {}\n}"));
}

TEST(Prefs, AFieldThatCantBeUsedCostsOnlyItself) {
    struct Case {
        std::string_view text;
        Prefs expected;
    };
    // Builds an expected value from the defaults plus one change, so a case also proves that the
    // other fields stayed at their defaults.
    const auto with = [](auto change) {
        Prefs prefs;
        change(prefs);
        return prefs;
    };
    // Nine bands instead of ten drop the eq as a whole, its "enabled" included, and a mini_place
    // without y is dropped too. 4294967295 is the largest unsigned 32-bit number and is kept,
    // whereas -1 leaves custom_accent unset.
    const Case cases[] = {
        {R"({"scheme":"vesper"})", {}},
        {R"({"scheme":"newsprint"})", with([](Prefs& p) { p.scheme = ColorScheme::PlainLight; })},
        {R"({"scheme":"mauve","density":"compact"})", with([](Prefs& p) { p.density = Density::Compact; })},
        {R"({"scheme":{"nord":null}})", with([](Prefs& p) { p.scheme = ColorScheme::Nord; })},
        {R"({"scheme":{"nord":1}})", {}},
        {R"({"scheme":3,"flip_back":"ink"})", with([](Prefs& p) { p.flip_back = ColorScheme::PlainDark; })},
        {R"({"custom_accent":-1,"output_device":7})", {}},
        {R"({"custom_accent":4294967295})", with([](Prefs& p) { p.custom_accent = 0xFFFFFFFF; })},
        {R"({"eq":{"enabled":true,"bands":[1,1,1,1,1,1,1,1,1]}})", {}},
        {R"({"eq":[true,2.5]})", with([](Prefs& p) {
             // An array fills the fields in their order, and the bands it doesn't reach keep their
             // defaults.
             p.eq.enabled = true;
             p.eq.preamp_db = 2.5F;
         })},
        {R"({"eq":{"preamp_db":1,"preamp_db":-1,"extra":0}})", with([](Prefs& p) { p.eq.preamp_db = -1; })},
        {R"({"mini_place":{"display":"d","x":1}})", {}},
        {R"({"mini_place":["d",1,2]})", with([](Prefs& p) {
             p.mini_place = MiniPlace{"d", 1, 2};
         })},
        {R"({"selected_libraries":{"a":1,"b":-1}})", {}},
        {R"({"selected_libraries":{"a":1,"a":3}})", with([](Prefs& p) {
             // The later of two equal keys wins, while one value that can't be used, as the -1
             // above, empties the whole map.
             p.selected_libraries = {{"a", 3}};
         })},
        {R"({"unknown":[1,{"x":null}],"seek_step_secs":10})", with([](Prefs& p) { p.seek_step_secs = 10; })},
        {R"(["plainlight",null,"spacious"])", with([](Prefs& p) {
             // The whole text may be an array as well; null in the second place leaves flip_back
             // at its default.
             p.scheme = ColorScheme::PlainLight;
             p.density = Density::Spacious;
         })},
    };
    for (const Case& each : cases) EXPECT_EQ(read(each.text), each.expected) << each.text;
}

// A preset applied before the presets lowered their pre-amp was stored at 0 dB: it reads as that
// preset, with its headroom. Anything else the user set stays as it was.
TEST(Prefs, APresetStoredBeforeItsPreampWasLoweredReadsAsThatPreset) {
    const auto stored = [](std::string_view bands, std::string_view preamp) {
        // fmt needs the literal braces of the JSON doubled; the two single pairs take the pre-amp
        // and the bands.
        return read(fmt::format(R"({{"eq":{{"enabled":true,"preamp_db":{},"bands":[{}]}}}})", preamp, bands))
            .eq;
    };
    constexpr std::string_view bass = "7.0,6.0,5.0,3.0,1.0,0.0,0.0,0.0,0.0,0.0";
    const EqSettings old_bass = stored(bass, "0.0");
    // The expected pre-amp is read from the preset table, so reordering eq_presets changes what is
    // compared here.
    EXPECT_FLOAT_EQ(old_bass.preamp_db, eq_presets[3].preamp_db);
    EXPECT_EQ(eq_summary(old_bass), "Bass Boost");
    EXPECT_EQ(eq_summary(stored(bass, "-8.5")), "Bass Boost");
    // The user's own pre-amp, bands off the preset, and the presets whose pre-amp is 0 stay.
    EXPECT_FLOAT_EQ(stored(bass, "2.0").preamp_db, 2.0F);
    // One band differs, 1.5 for 1.0, and that is enough to keep the stored 0 dB.
    EXPECT_FLOAT_EQ(stored("7.0,6.0,5.0,3.0,1.5,0.0,0.0,0.0,0.0,0.0", "0.0").preamp_db, 0.0F);
    EXPECT_EQ(eq_summary(stored("-5.0,-4.0,-3.0,-1.0,0.0,0.0,0.0,0.0,-1.0,-2.0", "0.0")), "Late Night");
    EXPECT_EQ(eq_summary(stored("0,0,0,0,0,0,0,0,0,0", "0.0")), "Flat");
}

TEST(Prefs, AWrongStrictValueOrBrokenTextSpoilsTheFile) {
    // The last 1 is the twenty-second entry, one past the {} that stands for selected_libraries,
    // the last field written.
    constexpr std::string_view twenty_two_fields =
        "[\"plaindark\",null,\"normal\",true,false,null,\"album\",0,0,null,null,true,"
        "\"stop\",5,35,true,true,\"labels\",\"grid\",null,{},1]";
    // 128 is one more than a signed 8-bit number holds. A repeated top-level field is refused
    // here, although a repeated key inside eq is accepted.
    for (const std::string_view text : std::initializer_list<std::string_view>{
             "", "null", "{} x", "{\"show_catno\":1}", "{\"seek_step_secs\":5.0}", "{\"rg_preamp_db\":128}",
             "{\"preview_start_pct\":-1}", "{\"density\":\"normal\",\"density\":\"compact\"}",
             "{\"scheme\":nord}", twenty_two_fields}) {
        EXPECT_FALSE(prefs_from_text(text)) << text;
    }
}

TEST(Prefs, LoadingBacksUpAnUnusableFileAndLeavesAMissingOneAlone) {
    const test::TempHome home;
    const Path path = prefs_path();
    EXPECT_EQ(load_prefs(path), Prefs{});
    EXPECT_THAT(test::file_names(home.path()), testing::IsEmpty());

    put_file(path, "{\"density\":\"compact\"} trailing");
    // The density could be read, but the text after the object makes the file unusable, so the
    // defaults come back and the old bytes go to the backup.
    EXPECT_EQ(load_prefs(path), Prefs{});
    EXPECT_EQ(file_bytes(Path(path) += ".bak"), "{\"density\":\"compact\"} trailing");

    Prefs changed;
    changed.queue_end = QueueEnd::Stop;
    save_prefs(path, changed);
    EXPECT_EQ(load_prefs(path), changed);
    EXPECT_EQ(changed.selected_library(""), std::nullopt);
}

}  // namespace
}  // namespace vantor
