// vantor-web: the companion server. It reads the desktop program's config and caches, signs its
// browsers in against the music server, and serves the player, its API, audio and covers.

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/memory.hpp"
#include "base/unicode.hpp"
#include "server/nd_session.hpp"
#include "web/routes.hpp"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace {

using namespace vantor;
using namespace vantor::web;

/// A variable that is set and valid UTF-8.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !is_utf8(value)) return std::nullopt;
    return std::string(value);
}

int run_server() {
    const Path home = environment("HOME").value_or("");
    const Path config_file = home / "Library/Application Support/vantor/config.json";
    auto config = load_config(config_file);
    if (!config) {
        std::cerr << fmt::format("vantor-web: {}\nRun the vantor app once to create its config first.\n",
                                 config.error());
        return 1;
    }
    const auto state_variable = environment("VANTOR_WEB_STATE");
    const Path state_file = state_variable && !state_variable->empty()
                                ? Path(*state_variable)
                                : home / "Library/Application Support/vantor/web-state.json";
    // A save cut short by the end of an earlier run left its staging copy, which holds the
    // credentials; the state file itself is whole, old or new.
    remove_stale_staging_files_of(state_file);
    // So did a sync's caches and covers: their staging copies, some of them tens of megabytes, are
    // cleared beside the library's load.
    std::jthread clearing([caches = home / "Library/Caches/vantor"] { remove_stale_staging_files(caches); });
    const auto trusted = [](const char* name) { return environment(name) == "1"; };

    std::shared_ptr<AppState> state;
    try {
        state = load_app_state(AppStateInputs{
            .home = home,
            .config_file = config_file,
            .config = std::move(*config),
            .state_file = state_file,
            .persisted = load_persisted_state(state_file),
            .library_file = home / "Library/Caches/vantor/library.json",
            .tracks_file = home / "Library/Caches/vantor/tracks.json",
            .login = [](std::string_view url, std::string_view user,
                        std::string_view password) { return navidrome_login(url, user, password); },
            .trust = {.trust_cf_ip = trusted("VANTOR_WEB_TRUST_CF_IP"),
                      .trust_proxy = trusted("VANTOR_WEB_TRUST_PROXY")},
        });
    } catch (const std::exception& error) {
        std::cerr << "vantor-web: failed loading library: " << error.what() << "\n";
        return 2;
    }
    clearing.join();

    const std::string address = environment("VANTOR_WEB_ADDR").value_or("127.0.0.1:4590");
    asio::io_context binding;
    auto listener = bind_listener(binding, address);
    if (!listener) {
        std::cerr << fmt::format("vantor-web: can't listen on {}: {}\n", address, listener.error());
        return 1;
    }
    // The bound port, so that an address ending in ":0" tells where it landed.
    const auto bound = listener->local_endpoint();
    std::cout << fmt::format("vantor-web listening on http://{}:{}\n", bound.address().to_string(),
                             bound.port())
              << std::flush;

    // Debian starts a program with a soft limit of 1,024 descriptors, which silent connections
    // would exhaust; the hard limit is what the system allows us.
    // Behind a proxy every user shares its address: the caps per client count by the one it forwards.
    const ClientTrust trust = state->trust;
    ClientsOf clients{
        .forwards = [trust](const asio::ip::address& peer) { return forwards_for_clients(peer, trust); },
        .request = [trust](const Request& request) { return client_address(request, trust); }};
    HttpServer server(std::move(*listener), build_router(state),
                      limits_for_open_files(raise_open_file_limit()), std::move(clients));
    const unsigned threads = std::max(2U, std::thread::hardware_concurrency());
    server.start(threads - 1);
    server.run();
    return 0;
}

}  // namespace

int main() {
    // A write to a peer that has gone fails on that connection instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Replies of megabytes are built on many threads at once: mapped on their own, they go back to
    // the system as soon as they are sent, where each thread's arena would keep their memory.
    vantor::map_large_blocks_apart();
    return run_server();
}
