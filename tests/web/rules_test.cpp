/*
 * Checks the rules the web side applies to a request before doing any work for it: whose request
 * it is, whether a sign-in may go ahead, which session cookies it carries and whether it comes
 * from the same origin. A last test checks how recorded stars are laid over a library snapshot.
 * The rules are called directly, with no server running, on requests built by request_with. Times
 * are passed in as arguments, so a wait of minutes or a whole day is tested at once.
 */
#include "web/auth/sign_in.hpp"
#include "web/auth/throttle.hpp"
#include "web/library_snapshot.hpp"
#include "web/routes.hpp"

#include <gmock/gmock.h>

namespace vantor::web {
namespace {

// The peer is loopback, which the address tests rely on: a forwarding header is believed from
// there, and a test of a remote peer must overwrite it. The default path matters too, since
// is_same_origin treats "/login" differently.
Request request_with(std::vector<std::pair<std::string, std::string>> headers,
                     std::string path = "/api/star") {
    Request request;
    for (auto& [name, value] : headers) request.http.insert(name, value);
    request.path = std::move(path);
    request.peer = asio::ip::make_address("127.0.0.1");
    return request;
}

TEST(ClientKey, GroupsAnIpv6NetworkAndUnmapsIpv4) {
    EXPECT_EQ(client_key("192.0.2.7"), "192.0.2.7");
    // A /64 is the first four groups, so the key keeps 2001:db8:0:1 and drops the rest. Leading
    // zeros, as in the next case, must not make a second key for the same network.
    EXPECT_EQ(client_key("2001:db8:0:1:aaaa::1"), "2001:db8:0:1::/64");
    EXPECT_EQ(client_key("2001:0db8:0000:0001:ffff::9"), "2001:db8:0:1::/64");
    // Grouped as IPv6, every mapped IPv4 address would share one key, because its first 64 bits
    // are all zero.
    EXPECT_EQ(client_key("::ffff:192.0.2.7"), "192.0.2.7");
    EXPECT_EQ(client_key("unknown"), "unknown");
}

TEST(ClientAddress, TrustsATunnelHeaderOnlyWhenItIsAnAddress) {
    const ClientTrust tunnel{.trust_cf_ip = true};
    EXPECT_EQ(client_address(request_with({{"CF-Connecting-IP", " 203.0.113.5 "}}), tunnel), "203.0.113.5");
    EXPECT_EQ(client_address(request_with({{"CF-Connecting-IP", "pick-me"}}), tunnel), "127.0.0.1");
    // The tunnel excludes the proxy header.
    EXPECT_EQ(client_address(request_with({{"X-Forwarded-For", "203.0.113.5"}}), tunnel), "127.0.0.1");
    // The same header that counted from loopback is ignored when the peer is another machine.
    auto remote = request_with({{"CF-Connecting-IP", "203.0.113.5"}});
    remote.peer = asio::ip::make_address("198.51.100.1");
    EXPECT_EQ(client_address(remote, tunnel), "198.51.100.1");
    EXPECT_EQ(client_address(request_with({{"X-Forwarded-For", "203.0.113.5"}}), {}), "127.0.0.1");
}

TEST(Throttle, LimitsAClientAndEveryoneUnknown) {
    LoginThrottle throttle;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(throttle.begin_attempt("a", 1000), LoginThrottle::Verdict::Allowed);
    EXPECT_EQ(throttle.begin_attempt("a", 1000), LoginThrottle::Verdict::TooManyForClient);
    EXPECT_EQ(throttle.begin_attempt("a", 1900), LoginThrottle::Verdict::Allowed) << "900 s later";
    throttle.succeeded("known", 1900);
    for (const char* key : {"b", "c", "d", "e"}) {
        for (int i = 0; i < 5; ++i) throttle.begin_attempt(key, 1900);
    }
    // At 1900 "a" has made one attempt and four other keys five each, 21 in all. "a" is well under
    // its own five, so the total is what stops it. "known" still gets in below, as it has signed
    // in before.
    EXPECT_EQ(throttle.begin_attempt("a", 1900), LoginThrottle::Verdict::TooManyInTotal);
    EXPECT_EQ(throttle.begin_attempt("new", 1900), LoginThrottle::Verdict::TooManyInTotal);
    EXPECT_EQ(throttle.begin_attempt("known", 1900), LoginThrottle::Verdict::Allowed);
}

TEST(ServerSignIns, CountAsTheServersSlidingWindowsDoWhereverTheyStart) {
    using namespace std::chrono_literals;
    const SteadyTime t0 = SteadyTime{} + 1000s;
    const auto sent = [&](std::initializer_list<int> seconds) {
        std::deque<SteadyTime> times;
        for (const int s : seconds) times.push_back(t0 + std::chrono::seconds(s));
        return times;
    };
    EXPECT_EQ(server_sign_in_count({}, t0), 0);
    EXPECT_EQ(server_sign_in_count(sent({0, 1, 2, 3, 4}), t0 + 5s), 5);
    // Half of the previous window is still inside the last 20 s when this one began 10 s ago.
    EXPECT_DOUBLE_EQ(server_sign_in_count(sent({0}), t0 + 30s), 0.5);
    // A 20 s window holding the last sign-in, at 4 s, starts at 4 s at the latest, and it stops
    // weighing as the previous window at 44 s.
    EXPECT_EQ(server_sign_in_count(sent({0, 1, 2, 3, 4}), t0 + 45s), 0);

    EXPECT_EQ(next_server_sign_in_at(sent({0, 1, 2, 3}), t0 + 5s), t0 + 5s);
    // Two mistyped passwords and three sign-ins: the next waits until the five weigh less than 4.5,
    // past the 20 s a count of good sign-ins alone would wait.
    const SteadyTime sixth = next_server_sign_in_at(sent({0, 1, 2, 3, 4}), t0 + 5s);
    // If a window starts at t0, all five fall in it and weigh 5 * (40 - t) / 20 at t seconds. That
    // is exactly 4.5 at 22 s, which is not yet below the limit, and 4.25 at 23 s.
    EXPECT_GT(sixth - t0, 22s);
    EXPECT_LT(sixth - t0, 23s);
    EXPECT_LT(server_sign_in_count(sent({0, 1, 2, 3, 4}), sixth), 4.5);
}

TEST(SessionCookie, FindsEveryOneOfTheExactName) {
    using Values = std::vector<std::string>;
    // Repeated cookies come back in the order sent. An empty value still counts as found, while a
    // non-ASCII value is left out without spoiling its neighbours.
    const std::pair<std::vector<std::pair<std::string, std::string>>, Values> cases[] = {
        {{{"Cookie", "other=1; vantor_session=abc"}}, {"abc"}},
        {{{"Cookie", "other=1"}, {"Cookie", "vantor_session=def"}}, {"def"}},
        {{{"Cookie", "vantor_session=x; other=1; vantor_session=abc"}}, {"x", "abc"}},
        {{{"Cookie", "vantor_session =abc"}}, {}},
        {{{"Cookie", "vantor_session="}}, {""}},
        {{{"Cookie", "Vantor_session=abc"}}, {}},
        {{{"Cookie", "planted=\xC3\xA9; vantor_session=abc"}}, {"abc"}},
        {{{"Cookie", "vantor_session=\xC3\xA9"}}, {}},
    };
    for (const auto& [headers, values] : cases) EXPECT_EQ(session_cookies(request_with(headers)), values);
}

TEST(SameOrigin, DecidesBySecFetchSiteElseByOriginAndHost) {
    EXPECT_TRUE(is_same_origin(request_with({{"Sec-Fetch-Site", "same-origin"}})));
    // Origin and Host agree here, so only the precedence of Sec-Fetch-Site makes this false.
    EXPECT_FALSE(is_same_origin(
        request_with({{"Sec-Fetch-Site", "cross-site"}, {"Origin", "http://h"}, {"Host", "h"}})));
    EXPECT_TRUE(is_same_origin(request_with({{"Origin", "http://h:1"}, {"Host", "h:1"}})));
    EXPECT_FALSE(is_same_origin(request_with({{"Origin", "http://H:1"}, {"Host", "h:1"}})));
    EXPECT_TRUE(is_same_origin(request_with({{"Origin", "https://h:1"}, {"Host", "h:1"}})));
    EXPECT_FALSE(is_same_origin(request_with({{"Origin", "evil://h:1"}, {"Host", "h:1"}})));
    EXPECT_FALSE(is_same_origin(request_with({{"Host", "h:1"}})));
    // With no header to judge by, "/login" is let through; the last case shows that a
    // Sec-Fetch-Site other than same-origin still refuses it.
    EXPECT_TRUE(is_same_origin(request_with({}, "/login")));
    EXPECT_FALSE(is_same_origin(request_with({{"Sec-Fetch-Site", "same-site"}}, "/login")));
}

TEST(StarOverrides, ApplyUntilTheLibraryAgreesOrADayHasPassed) {
    Track starred{.id = "t", .title = "T"};
    starred.set_starred("");
    LibrarySnapshot snapshot = build_library_snapshot({}, {starred});
    StarOverrides overrides;
    overrides.record(StarOverrides::Kind::Track, "t", false, 1000);
    overrides.record(StarOverrides::Kind::Track, "u", true, 1000);
    // One second short of a day, and the library disagrees with both records, so both apply and
    // both are kept.
    snapshot = apply_star_overrides(overrides, std::move(snapshot), 1000 + 86'399);
    EXPECT_FALSE(snapshot.starred_tracks.contains("t"));
    EXPECT_TRUE(snapshot.starred_tracks.contains("u"));
    EXPECT_EQ(overrides.tracks.size(), 2U);
    // The empty library agrees that "t" has no star but still lacks "u", so "u" is dropped by age
    // alone, at exactly 86,400 s.
    const auto later = apply_star_overrides(overrides, build_library_snapshot({}, {}), 1000 + 86'400);
    EXPECT_TRUE(overrides.tracks.empty());
    EXPECT_TRUE(later.starred_tracks.empty());
}

}  // namespace
}  // namespace vantor::web
