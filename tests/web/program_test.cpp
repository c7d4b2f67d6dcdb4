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

/// A port of this machine that another socket holds, which the program's start ends on.
class TakenPort {
  public:
    TakenPort() : taken_(context_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {}
    std::string address() const { return fmt::format("127.0.0.1:{}", taken_.local_endpoint().port()); }

  private:
    boost::asio::io_context context_;
    boost::asio::ip::tcp::acceptor taken_;
};

const char* const config_file = "Library/Application Support/vantor/config.json";
const char* const config_text = R"({"server_url": "http://127.0.0.1:9", "username": "demo"})";

TEST(Program, SaysWhyItCantListen) {
    const test::TempDir home;
    test::put_file(home / config_file, config_text);
    const TakenPort taken;
    const Ended run = run_program(home, taken.address());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              fmt::format("vantor-web: can't listen on {}: Address already in use\n", taken.address()));
}

// A run ended while it saved its sessions leaves the state file whole and a staging copy beside it,
// credentials and all; one ended while its sync wrote the caches or a cover leaves theirs. The next
// start removes the copies, and nothing else.
TEST(Program, RemovesTheStagingCopiesThatAnEndedRunLeft) {
    const int gone = test::ended_process_id();
    const test::TempDir home;
    test::put_file(home / config_file, config_text);
    const Path folder = home / "Library/Application Support/vantor";
    const Path caches = home / "Library/Caches/vantor";
    test::put_file(folder / "web-state.json", R"({"sessions": {}, "subsonic": null})");
    test::put_file(caches / "art/al-1-300", "a whole cover");
    std::vector<Path> staged;
    for (const Path& target : {folder / "web-state.json", caches / "library.json", caches / "tracks.json",
                               caches / "art-stamps.json", caches / "art/al-1-300"}) {
        staged.push_back(Path(target) += fmt::format(".{}-3.tmp", gone));
        test::put_file(staged.back(), R"({"half": [)");
    }
    const TakenPort taken;
    run_program(home, taken.address());
    for (const Path& copy : staged) EXPECT_FALSE(std::filesystem::exists(copy)) << copy;
    EXPECT_TRUE(std::filesystem::exists(folder / "web-state.json"));
    EXPECT_TRUE(std::filesystem::exists(caches / "art/al-1-300"));
    EXPECT_TRUE(std::filesystem::exists(home / config_file));
}

}  // namespace
}  // namespace vantor::web
