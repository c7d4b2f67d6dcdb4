#pragma once

#include "server/http/client.hpp"
#include "server/nd_session.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"
#include "web/routes.hpp"

#include <gmock/gmock.h>

namespace vantor::web::test {

using vantor::test::StandIn;
using vantor::test::TempHome;

/// The real server object on a free loopback port, over the desktop's files in a temporary home,
/// in front of the stand-in music server.
class WebServerTest : public testing::Test {
  public:
    struct Reply {
        std::uint16_t status = 0;
        http::Headers headers;
        std::string body;
        std::string header(std::string_view name) const {
            return std::string(headers.find(name).value_or(""));
        }
    };

  protected:
    explicit WebServerTest(std::vector<std::string> standin = {"--reference", "30:200:7"});
    ~WebServerTest() override;

    /// Builds the state from the files and starts serving; a second call is a restart.
    void start(ClientTrust trust = {});
    void stop();

    Reply get(std::string_view target, std::vector<http::Header> headers = {}) const;
    Reply post(std::string_view target, std::string body, std::vector<http::Header> headers = {}) const;
    /// A request as this page's own script sends it, with the session.
    Reply get_signed_in(std::string_view target) const { return get(target, {cookie()}); }
    Reply post_json(std::string_view target, std::string body) const;

    /// Signs in as the configured user; returns the session cookie's value.
    std::string sign_in(std::string_view password = "demo");
    http::Header cookie() const { return {"Cookie", "vantor_session=" + session}; }

    void write_config(std::string_view user = "demo") const;
    Path state_file() const { return home / "Library/Application Support/vantor/web-state.json"; }

    TempHome home;
    StandIn server;
    /// How `start` has the state check a password; a test may wrap it.
    LoginFunction login = [](std::string_view url, std::string_view user, std::string_view password) {
        return navidrome_login(url, user, password);
    };
    /// The stand-in's "--login-limit", when a test asks for a kinder server.
    std::size_t server_login_limit = sign_ins_allowed;
    std::shared_ptr<AppState> state;
    std::unique_ptr<HttpServer> http_server;
    std::string session;

    /// Sends these bytes as they stand on a new connection and gives the whole answer, up to the
    /// close: for what a client library would tidy up first, such as "/a/../b".
    std::string raw(std::string_view bytes) const;
    /// The status of a GET of the raw target, with these header lines.
    std::uint16_t raw_status(std::string_view target, std::string_view headers = "") const;

    /// `request.url` is the target on this server.
    Reply send(http::Request request) const;
};

}  // namespace vantor::web::test
