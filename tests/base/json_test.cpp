/*
 * Checks reading and writing of JSON, mostly through one sample struct whose field table gives its
 * members different rules. Texts are parsed and written back through one helper that returns
 * either the new text or the error, so good and bad input are both compared as strings. Malformed
 * values must be refused even where their content would be ignored.
 */
#include "base/json.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <map>

namespace vantor {
namespace {

using testing::HasSubstr;

enum class Side { A, B };

// Names go by position, so their order must follow the enumerators.
constexpr auto json_names(json::Tag<Side>) {
    return std::array{"a", "b"};
}

struct Disc {
    std::string id;
    std::optional<std::uint8_t> depth;
    float gain = 0;
    // This default and the next differ from zero, so a field that falls back to its default can be
    // told from one that was merely cleared.
    Side side = Side::B;
    std::array<int, 2> pair{7, 7};
    std::map<std::uint32_t, std::string> titles;
};

// The order here is that of the written members and of the array form. There, ["x",8] is enough
// but ["x"] is not, since depth must be present even though it has a default.
constexpr auto json_fields(json::Tag<Disc>) {
    return json::fields("Disc", json::required("id", &Disc::id),
                        json::defaulted("depth", &Disc::depth).alias("bits").needed_in_array(),
                        json::defaulted("gain", &Disc::gain), json::defaulted("side", &Disc::side).tolerant(),
                        json::defaulted("pair", &Disc::pair).tolerant(),
                        json::defaulted("titles", &Disc::titles).omit_empty());
}

std::string rewritten(std::string_view text) {
    const auto disc = json::parse<Disc>(text);
    return disc ? json::to_text(*disc) : disc.error();
}

TEST(Json, WritesBackWhatItRead) {
    // Already in the writer's own form, with fields in table order and no spaces, or it could not
    // come back unchanged.
    const std::string text =
        R"({"id":"Röy \"\\\n\u001f","depth":null,"gain":-6.52,"side":"a","pair":[-1,2],"titles":{"2":"x"}})";
    EXPECT_EQ(rewritten(text), text);
    // Whole floats keep a ".0", and NaN, which JSON can't hold, becomes null.
    EXPECT_EQ(json::to_text(std::vector<float>{-7, 100000, NAN}), "[-7.0,100000.0,null]");
}

TEST(Json, ReadsAliasesArrayFormsAndUnusableTolerantFields) {
    // The alias is read but never written, and the empty titles are left out.
    const std::string plain = R"({"id":"x","depth":8,"gain":0.0,"side":"b","pair":[7,7]})";
    // A tolerant field falls back as a whole: in [1,{"deep":[2]}] the 1 is readable, yet the pair
    // stays [7,7].
    for (const auto* text : {R"( {"bits":8 , "other":[{"a":-1.5e3},null], "id":"x"} )", R"(["x",8])",
                             R"({"id":"x","depth":8,"side":"c","pair":[1,{"deep":[2]} ] })",
                             R"({"id":"x","depth":8,"side":{"b":null},"pair":[1]})"}) {
        EXPECT_EQ(rewritten(text), plain) << text;
    }
}

TEST(Json, SaysWhatIsWrongAndWhere) {
    // Columns count from 1 within the line: after two spaces, "id", a colon and a space, the 5
    // stands at column 9. The last case nests 100,000 arrays and must end in an error, not exhaust
    // the stack.
    const std::pair<std::string, std::string> cases[] = {
        {"{\n  \"id\": 5}", "invalid type: integer `5`, expected a string at line 2 column 9"},
        {"{}", "missing field `id`"},
        {R"({"id":"x","bits":1,"depth":1})", "duplicate field `depth`"},
        {R"({"id":"x","depth":256})", "invalid value: integer `256`, expected u8"},
        {R"({"id":"x","depth":-1})", "invalid value: integer `-1`"},
        {R"({"id":"x","depth":3.0})", "invalid type: floating point `3.0`"},
        {R"({"id":"x","gain":null})", "invalid type: null"},
        {R"({"id":"x","titles":{"01":""}})", "invalid number"},
        {R"(["x"])", "invalid length 1, expected struct Disc with 6 elements"},
        {R"(["x",1,1,"a",[],{},1])", "trailing characters"},
        {R"("x")", R"(invalid type: string "x", expected struct Disc)"},
        {R"({"id":"x"} {})", "trailing characters"},
        {R"({"id":"x"}])", "trailing characters"},
        {R"({"id":"x","other":[1,)", "EOF while parsing"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {R"({"id":"x","other":)" + std::string(100'000, '['), "recursion limit exceeded"},
    };
    for (const auto& [text, message] : cases) EXPECT_THAT(rewritten(text), HasSubstr(message));
}

TEST(Json, ChecksWhatItSkips) {
    for (const std::string value :
         {"tru", "nul", "01", "1.", "-", "[1,]", "[1 2]", "{\"a\"}", "{1:2}", "[}", "\"\\x\"", "\"\xff\""}) {
        // One key is unknown and the other tolerant: both forgive a value of the wrong kind, but
        // not broken JSON.
        for (const std::string key : {"other", "side"}) {
            EXPECT_FALSE(json::parse<Disc>(R"({"id":"x",")" + key + "\":" + value + "}")) << value;
        }
    }
}

TEST(Json, IndentsByTwoSpaces) {
    // The empty list must stay on one line as [].
    const std::map<std::string, std::vector<int>> value{{"a", {1, 2}}, {"b", {}}};
    EXPECT_EQ(json::to_text(value, json::Layout::Pretty),
              "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": []\n}");
}

}  // namespace
}  // namespace vantor
