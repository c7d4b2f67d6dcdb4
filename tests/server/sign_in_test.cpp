#include "base/files.hpp"
#include "server/art/art_cache.hpp"
#include "server/library_sync.hpp"
#include "server/nd_session.hpp"
#include "support/server/printers.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>
#include <stdlib.h>

namespace vantor {
namespace {

using testing::HasSubstr;
using testing::Not;

class SignIn : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = new test::StandIn({"--reference", "4:8:1", "--login-limit", "100"});
    }
    static void TearDownTestSuite() { delete server; }
    // Tests count requests and read the log from index 0, so each must start from a reset server
    // even though the server itself lives for the whole suite.
    void SetUp() override { server->reset(); }

    static inline test::StandIn* server = nullptr;
};

TEST_F(SignIn, GivesBothInterfacesTheirCredentials) {
    // The two slashes added here must be gone from base_url, which is compared with the bare URL
    // below.
    const auto session = navidrome_login(server->url() + "//", "demo", "demo");
    ASSERT_TRUE(session) << session.error().text();
    EXPECT_EQ(session->base_url, server->url());
    EXPECT_EQ(session->username, "demo");
    EXPECT_EQ(session->subsonic_salt.size(), 6U);
    // Comparing strings could not show that salt and token belong together; only the server's
    // answer to a signed call does.
    EXPECT_TRUE(session->subsonic_client().call("ping")) << "the Subsonic token works";

    const auto request = server->requests_to("/auth/login").at(0);
    // The whole text is compared, so the order of the two fields and the lack of spaces count too.
    EXPECT_EQ(request.body, R"({"username":"demo","password":"demo"})");
    EXPECT_EQ(request.headers.at("content-type"), "application/json");
}

TEST_F(SignIn, SendsAnyPasswordAsJsonText) {
    // Read as JSON, this password is a, quote, b, backslash, c, space, é. The sign-in has to
    // escape the quote and the backslash again, while é travels unescaped.
    server->set_users(R"({"quoted": {"password": "a\"b\\c é", "admin": false}})");
    ASSERT_TRUE(navidrome_login(server->url(), "quoted", "a\"b\\c é"));
    EXPECT_EQ(server->log().at(0).body, R"({"username":"quoted","password":"a\"b\\c é"})");
}

TEST_F(SignIn, TellsARefusalFromAFailure) {
    struct Case {
        std::string fault;
        std::string text;
    };
    // The body goes unescaped into a JSON string, so the cases must write their inner quotes as
    // \". The doubled braces are fmt's way to print a single one.
    const auto reply = [](std::string_view body) {
        return fmt::format(
            R"({{"action": "status", "status": 200, "type": "application/json", "body": "{}"}})", body);
    };
    // The token is looked for before the salt: {} lacks both and is reported for its token. A
    // token of the wrong type, such as 5, counts as none, and so does a reply that is no object.
    const Case cases[] = {
        {R"({"action": "status", "status": 403})", "sign-in rejected"},
        {R"({"action": "status", "status": 500})", "server returned HTTP 500"},
        {reply(R"({\"token\":\"x\",\"subsonicToken\":\"t\"})"),
         "unexpected response: login response has no subsonicSalt"},
        {reply("{}"), "unexpected response: login response has no token"},
        {reply(R"({\"token\":5,\"subsonicSalt\":\"s\",\"subsonicToken\":\"t\"})"),
         "unexpected response: login response has no token"},
        {reply("[1]"), "unexpected response: login response has no token"},
    };
    for (const Case& item : cases) {
        // A fault serves one sign-in, so it is set anew for each case.
        server->fault(item.fault);
        const auto session = navidrome_login(server->url(), "demo", "demo");
        ASSERT_FALSE(session) << item.fault;
        EXPECT_EQ(session.error().text(), item.text);
    }
    // The loop has used up its last fault, so here the server itself judges the password.
    const auto wrong = navidrome_login(server->url(), "demo", "hunter2");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), ServerError::sign_in_rejected());

    // A page in place of JSON is an unexpected reply, not a refusal, and the message made from it
    // must not repeat the password that was sent.
    server->fault(R"({"action": "html"})");
    const auto html = navidrome_login(server->url(), "demo", "hunter2");
    ASSERT_FALSE(html);
    EXPECT_EQ(html.error().kind, ServerError::Unexpected);
    EXPECT_THAT(html.error().text(), Not(HasSubstr("hunter2")));

    const auto empty = reply(R"({\"token\":\"\",\"subsonicSalt\":\"\",\"subsonicToken\":\"\"})");
    server->fault(empty);
    EXPECT_TRUE(navidrome_login(server->url(), "demo", "demo"));
}

// A proxy in front of the server may move its clients from http to https. The sign-in follows it there
// with the same request, and its password goes to no other host and never from https back to http.
TEST_F(SignIn, FollowsTheServerFromHttpToHttpsOnItsOwnHostOnly) {
    struct Case {
        const char* base;
        std::uint16_t status;
        const char* location;
        std::optional<std::string> secure;
    };
    const Case cases[] = {
        {"http://nas:4533", 301, "https://nas/auth/login", "https://nas"},
        {"http://nas/music", 308, "https://nas:8443/music/auth/login", "https://nas:8443/music"},
        {"http://nas", 302, "https://nas/auth/login", "https://nas"},
        {"http://nas", 307, "https://NAS/auth/login#top", "https://nas"},
        // Another resource, another host, still in the clear, or back into it.
        {"http://nas", 303, "https://nas/auth/login", std::nullopt},
        {"http://nas", 301, "https://nas.example/auth/login", std::nullopt},
        {"http://nas", 301, "http://nas:8080/auth/login", std::nullopt},
        {"https://nas", 301, "http://nas/auth/login", std::nullopt},
        // Not the sign-in, or with credentials of its own.
        {"http://nas", 301, "https://nas/login", std::nullopt},
        {"http://nas", 301, "https://nas/auth/login?next=/", std::nullopt},
        {"http://nas", 301, "https://me:pw@nas/auth/login", std::nullopt},
        {"http://nas", 301, "/auth/login", std::nullopt},
        {"http://nas", 200, "https://nas/auth/login", std::nullopt},
    };
    for (const Case& item : cases) {
        http::Response moved{.status = item.status};
        moved.headers.add("Location", item.location);
        EXPECT_EQ(secure_sign_in_base(item.base, moved), item.secure) << item.base << " → " << item.location;
    }

    // Followed to https: the stand-in's certificate is its own, which is what turns the sign-in down.
    const test::TempDir dir;
    // The certificate and key must exist before the server starts, since its command line names
    // both files.
    test::make_certificate(dir.path());
    const test::StandIn secure({"--reference", "2:4:1", "--tls", dir / "cert.pem", dir / "key.pem"});
    server->fault(fmt::format(R"({{"path": "/auth/login", "action": "redirect", "status": 301,
                                   "location": "{}/auth/login"}})",
                              secure.url()));
    const auto upgraded = navidrome_login(server->url(), "demo", "demo");
    ASSERT_FALSE(upgraded);
    // A network error in place of HTTP 301 shows that the redirect was followed as far as the TLS
    // handshake.
    EXPECT_EQ(upgraded.error().kind, ServerError::Network);
    EXPECT_THAT(upgraded.error().text(), HasSubstr("certificate"));

    // Moved to another http server, the password stays here.
    const test::StandIn other({"--reference", "2:4:1"});
    server->fault(fmt::format(R"({{"path": "/auth/login", "action": "redirect", "status": 301,
                                   "location": "{}/auth/login"}})",
                              other.url()));
    const auto moved = navidrome_login(server->url(), "demo", "demo");
    ASSERT_FALSE(moved);
    // A redirect that is not followed comes back as the plain HTTP status it was.
    EXPECT_EQ(moved.error(), ServerError::http(301));
    EXPECT_TRUE(other.log().empty());
    // One request for each of the two sign-ins: neither was tried again on the http server.
    EXPECT_EQ(server->requests_to("/auth/login").size(), 2U);
}

/// Trusts the authorities in `file` in place of the system's, as OpenSSL's variable says, while
/// it lives.
class TrustedAuthority {
  public:
    // The variable belongs to the whole process, and the destructor removes it instead of putting
    // an earlier value back. Two of these must therefore not overlap: the first to end would take
    // the setting from the other.
    explicit TrustedAuthority(const std::string& file) { ::setenv("SSL_CERT_FILE", file.c_str(), 1); }
    ~TrustedAuthority() { ::unsetenv("SSL_CERT_FILE"); }
    // A copy's destructor would clear the variable while the first object still relies on it.
    TrustedAuthority(const TrustedAuthority&) = delete;
    TrustedAuthority& operator=(const TrustedAuthority&) = delete;
};

// A household's server behind its own authority: where the system is told to trust that authority,
// the player signs in, lists, streams and draws covers over https as over http; a certificate that
// no trusted authority signed is turned down in words that say so.
TEST(SecureSignIn, WorksEndToEndWithAnAuthorityTrustedAndRefusesACertificateOfNone) {
    const test::TempDir dir;
    test::make_certificate_authority(dir.path());
    const test::StandIn server({"--reference", "2:4:1", "--tls", dir / "cert.pem", dir / "key.pem"});
    // Without this check the test could pass over plain http and prove nothing about certificates.
    ASSERT_TRUE(server.url().starts_with("https://"));

    {
        // The inner block ends this trust before the second half of the test sets its own.
        const TrustedAuthority trusted(dir / "ca.pem");
        auto session = navidrome_login(server.url(), "demo", "demo");
        ASSERT_TRUE(session) << session.error().text();
        const auto albums = fetch_library_albums(*session, CancelFlag{});
        ASSERT_TRUE(albums && *albums) << albums.error().text();
        ASSERT_EQ((*albums)->size(), 2U);
        // The result can fail, and what it holds can be missing, so both layers are tested before
        // the list is read.
        const auto tracks = fetch_library_tracks(*session, CancelFlag{});
        ASSERT_TRUE(tracks && *tracks && !(*tracks)->empty());

        const SubsonicClient client = session->subsonic_client();
        const std::string song((*tracks)->front().id);
        // The client runs without a limit on the total time, as a stream may take as long as its
        // song.
        const auto stream =
            http::Client({.total_timeout = std::nullopt})
                .send({.url = client.method_url("stream", {{"id", song}, {"format", "raw"}})});
        ASSERT_TRUE(stream) << stream.error().message;
        EXPECT_EQ(stream->status, 200);
        // Subsonic servers report errors as a JSON document with HTTP status 200, so the status
        // alone would not prove that audio came back.
        EXPECT_THAT(stream->headers.find("Content-Type").value_or(""), Not(HasSubstr("json")));
        EXPECT_FALSE(stream->body.empty());

        // The cache starts in an empty folder, so the cover has to come over https.
        const test::TempDir home;
        ArtCache cache(home.path());
        const auto cover = fetch_cover_art_task(client, "al-" + (*albums)->front().id, 300, cache);
        ASSERT_TRUE(cover);
        EXPECT_GT(read_file(*cover).value().size(), 0U);
    }

    const test::TempDir other;
    test::make_certificate(other.path());
    const test::StandIn stranger({"--reference", "2:4:1", "--tls", other / "cert.pem", other / "key.pem"});
    // The trusted authority is the first server's. The stranger's certificate is signed by itself,
    // so no chain leads from it to that authority.
    const TrustedAuthority trusted(dir / "ca.pem");
    const auto refused = navidrome_login(stranger.url(), "demo", "demo");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ServerError::Network);
    // The search runs from the end because the scheme has a colon too: a URL ending in :5000 gives
    // 5000.
    const std::string port = stranger.url().substr(stranger.url().rfind(':') + 1);
    EXPECT_EQ(
        refused.error().text(),
        fmt::format("network error: the certificate of 127.0.0.1:{} is not trusted: self-signed certificate",
                    port));
}

}  // namespace
}  // namespace vantor
