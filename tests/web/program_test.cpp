#include "support/temp_home.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdlib>

namespace vantor::web {
namespace {

struct Ended {
    int status = -1;
    std::string out;
    std::string err;
};

/// The shipped program with this home and listen address, until it ends.
Ended run_program(const test::TempDir& home, const std::string& address) {
    const std::string command =
        fmt::format("env HOME='{0}' VANTOR_WEB_ADDR='{1}' '{2}' >'{0}/out' 2>'{0}/err'", home.path().string(),
                    address, VANTOR_WEB_PROGRAM);
    const int status = std::system(command.c_str());
    return Ended{WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::file_bytes(home / "out"),
                 test::file_bytes(home / "err")};
}

TEST(Program, NeedsTheDesktopsConfig) {
    const test::TempDir home;
    const Ended run = run_program(home, "127.0.0.1:0");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        run.err,
        fmt::format("vantor-web: can't read {}/Library/Application Support/vantor/config.json: No such "
                    "file or directory (os error 2)\nRun the vantor app once to create its config first.\n",
                    home.path().string()));
}

TEST(Program, SaysWhyItCantListen) {
    const test::TempDir home;
    test::put_file(home / "Library/Application Support/vantor/config.json",
                   R"({"server_url": "http://127.0.0.1:9", "username": "demo"})");
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor taken(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const std::string address = fmt::format("127.0.0.1:{}", taken.local_endpoint().port());
    const Ended run = run_program(home, address);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, fmt::format("vantor-web: can't listen on {}: Address already in use\n", address));
}

}  // namespace
}  // namespace vantor::web
