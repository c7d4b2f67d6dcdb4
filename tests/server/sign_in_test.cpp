#include "server/nd_session.hpp"
#include "support/server/printers.hpp"
#include "support/server/standin.hpp"

#include <gmock/gmock.h>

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
    void SetUp() override { server->reset(); }

    static inline test::StandIn* server = nullptr;
};

TEST_F(SignIn, GivesBothInterfacesTheirCredentials) {
    const auto session = navidrome_login(server->url() + "//", "demo", "demo");
    ASSERT_TRUE(session) << session.error().text();
    EXPECT_EQ(session->base_url, server->url());
    EXPECT_EQ(session->username, "demo");
    EXPECT_EQ(session->subsonic_salt.size(), 6U);
    EXPECT_TRUE(session->subsonic_client().call("ping")) << "the Subsonic token works";

    const auto request = server->requests_to("/auth/login").at(0);
    EXPECT_EQ(request.body, R"({"username":"demo","password":"demo"})");
    EXPECT_EQ(request.headers.at("content-type"), "application/json");
}

TEST_F(SignIn, SendsAnyPasswordAsJsonText) {
    server->set_users(R"({"quoted": {"password": "a\"b\\c é", "admin": false}})");
    ASSERT_TRUE(navidrome_login(server->url(), "quoted", "a\"b\\c é"));
    EXPECT_EQ(server->log().at(0).body, R"({"username":"quoted","password":"a\"b\\c é"})");
}

TEST_F(SignIn, TellsARefusalFromAFailure) {
    struct Case {
        std::string fault;
        std::string text;
    };
    const auto reply = [](std::string_view body) {
        return fmt::format(
            R"({{"action": "status", "status": 200, "type": "application/json", "body": "{}"}})", body);
    };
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
        server->fault(item.fault);
        const auto session = navidrome_login(server->url(), "demo", "demo");
        ASSERT_FALSE(session) << item.fault;
        EXPECT_EQ(session.error().text(), item.text);
    }
    const auto wrong = navidrome_login(server->url(), "demo", "hunter2");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), ServerError::sign_in_rejected());

    server->fault(R"({"action": "html"})");
    const auto html = navidrome_login(server->url(), "demo", "hunter2");
    ASSERT_FALSE(html);
    EXPECT_EQ(html.error().kind, ServerError::Unexpected);
    EXPECT_THAT(html.error().text(), Not(HasSubstr("hunter2")));

    const auto empty = reply(R"({\"token\":\"\",\"subsonicSalt\":\"\",\"subsonicToken\":\"\"})");
    server->fault(empty);
    EXPECT_TRUE(navidrome_login(server->url(), "demo", "demo"));
}

}  // namespace
}  // namespace vantor
