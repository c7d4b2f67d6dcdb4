/*
 * Checks how a typed server address is brought to one form, which complaint a bad one gets, and
 * when two configs mean the same account. Addresses are compared in their normalized form, user
 * names letter by letter.
 */
#include "app/server_url.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

constexpr std::string_view invalid = "Enter a valid http:// or https:// Server URL";
constexpr std::string_view scheme = "Server URL must start with http:// or https:// and include a host";
constexpr std::string_view user = "Server URL must not include a username or password";
constexpr std::string_view query = "Server URL must not include a query string or fragment";

TEST(ServerUrl, TypedAddressesValidateToOneFormOrSayWhatIsWrong) {
    // The default port 443, the closing slash and an empty user part disappear.
    // "music.example:4533" reads as a scheme named music.example, hence its message, but a scheme
    // can't begin with a digit, so "1music:4533" is invalid. The scheme is judged before the user
    // part, and that before the query.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"https://10.0.0.2/music/", "https://10.0.0.2/music"},
        {" HTTPS://10.0.0.2:443/ ", "https://10.0.0.2"},
        {"http://10.0.0.2:4533", "http://10.0.0.2:4533"},
        {"https://@music.example", "https://music.example"},
        {"", invalid},
        {"   ", invalid},
        {"///", invalid},
        {"1music:4533", invalid},
        {"music.example:4533", scheme},
        {"ftp://music.example", scheme},
        {"file:///srv/music", scheme},
        {"mailto:ann@music.example?x=1", scheme},
        {"https://ann@music.example?x=1", user},
        {"https://:secret@music.example", user},
        {"https://10.0.0.2/?", query},
        {"https://10.0.0.2/#/", query},
    };
    for (const auto& [typed, expected] : cases) {
        const auto result = validate_server_url(typed);
        // Address and complaint share one column, since a case has one or the other.
        EXPECT_EQ(result ? *result : result.error(), expected) << typed;
    }
    EXPECT_EQ(normalize_server_url(" https://10.0.0.2/ "), "https://10.0.0.2");
    // Normalizing refuses nothing: text that would not validate just loses its closing slashes and
    // keeps its capitals.
    EXPECT_EQ(normalize_server_url("1Music:4533//"), "1Music:4533");
}

TEST(ServerUrl, AnAccountIsTheSameOnlyForTheSameAddressAndExactUserName) {
    const Config stored{"https://10.0.0.2/", "ann"};
    EXPECT_EQ(compare_server_identity(std::nullopt, stored), ServerIdentity::NoneStored);
    EXPECT_EQ(compare_server_identity(stored, {"HTTPS://10.0.0.2", "ann"}), ServerIdentity::SameAccount);
    EXPECT_EQ(compare_server_identity(stored, {"https://10.0.0.2", "Ann"}), ServerIdentity::OtherAccount);
    EXPECT_EQ(compare_server_identity(stored, {"https://10.0.0.3", "ann"}), ServerIdentity::OtherAccount);
}

}  // namespace
}  // namespace vantor
