/*
 * Pins the normal form that parsing gives a URL, then how form pairs and path segments are escaped
 * and read back.
 */
#include "base/url.hpp"

#include <gtest/gtest.h>

namespace vantor {
namespace {

TEST(Url, HasOneSpelling) {
    // The last @ ends the user part, so an earlier one becomes %40. In 0x7f.1 the last number
    // fills the remaining three bytes, giving 127.0.0.1. Of two equally long runs of zeros, the
    // first is shortened to ::.
    const std::pair<const char*, const char*> cases[] = {
        {" HTTPS://Music.Example:443", "https://music.example/"},
        {"http://host:4533/a/../b/./c d/%2E%2e", "http://host:4533/b/"},
        {"http:\\\\host\\x?a b#c", "http://host/x?a%20b#c"},
        {"http://@host:/?", "http://host/?"},
        {"http://a@b:c@host", "http://a%40b:c@host/"},
        {"http://Bücher.example", "http://xn--bcher-kva.example/"},
        {"http://0x7f.1", "http://127.0.0.1/"},
        {"http://[0:0:0:0:0:0:0:1]:80", "http://[::1]/"},
        {"http://[1:0:2:0:0:3:0:0]", "http://[1:0:2::3:0:0]/"},
        {"NAS:4533", "nas:4533"},
        {"file:///a b", "file:///a%20b"},
    };
    for (const auto& [text, normal] : cases) EXPECT_EQ(Url::parse(text).value().text(), normal);
    for (const auto* text : {"", "host", "10.0.0.2:4533", "http://", "http://a b", "http://host:65536",
                             "http://1.2.3.256", "http://[::1"}) {
        EXPECT_FALSE(Url::parse(text)) << text;
    }
}

TEST(Url, FormsCarryAnyText) {
    const FormPairs pairs{{"q", "R&B + ü=~*"}, {"empty", ""}};
    EXPECT_EQ(form_encode_pairs(pairs), "q=R%26B+%2B+%C3%BC%3D%7E*&empty=");
    EXPECT_EQ(form_decode_pairs(form_encode_pairs(pairs)), pairs);
    // The empty piece before the first & makes no pair. The byte ff is not UTF-8 and becomes
    // U+FFFD, while the incomplete escapes stay as written.
    EXPECT_EQ(form_decode_pairs("&a&b=%ff%4%"), (FormPairs{{"a", ""}, {"b", "\uFFFD%4%"}}));
    EXPECT_EQ(encode_path_segment("../a b?"), "..%2Fa%20b%3F");
}

}  // namespace
}  // namespace vantor
