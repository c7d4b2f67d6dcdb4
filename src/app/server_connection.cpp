#include "app/server_connection.hpp"

#include "base/files.hpp"
#include "base/system_words.hpp"
#include "server/library_sync.hpp"

namespace vantor {

namespace {

SaveOutcome failed(std::string text) {
    return {SaveOutcome::Failed{std::move(text)}};
}

}  // namespace

SaveOutcome save_server_connection(const ConnectRequest& request, PasswordStore& passwords,
                                   const Path& config_file) {
    Config config = request.config;
    std::string password;
    if (request.password) {
        password = *request.password;
    } else if (auto stored = passwords.password(config.username)) {
        password = *std::move(stored);
    } else {
        return failed(
            fmt::format("No saved {} password found — enter your password", system_words::password_store));
    }

    auto session = navidrome_login(config.server_url, config.username, password, request.cancel);
    if (request.cancel.cancelled()) return {SaveOutcome::Cancelled{}};
    if (!session) {
        if (session.error().kind == ServerError::Kind::SignInRejected) {
            return failed("Sign-in failed. Check your username and password.");
        }
        return failed(unreached_text(session.error()));
    }
    // A server that moved the sign-in from http to https is kept at its https address, so that no
    // later sign-in sends the password in the clear first.
    if (session->base_url.starts_with("https:") && !config.server_url.starts_with("https:")) {
        config.server_url = session->base_url;
    }
    // A release older than the player reads is refused before anything is stored.
    const auto identity = session->subsonic_client().server_release();
    if (!identity) return failed(unreached_text(identity.error()));
    if (auto supported = check_supported(*identity); !supported) return failed(supported.error().text());
    if (request.cancel.cancelled()) return {SaveOutcome::Cancelled{}};

    // The password that signed in before, so that an attempt given up from here leaves it.
    std::optional<std::string> previous;
    const auto restore = [&] {
        if (!request.password) return;
        if (previous) static_cast<void>(passwords.store_password(config.username, *previous));
    };
    if (request.password) {
        if (auto before = passwords.password(config.username)) previous = *std::move(before);
        if (auto stored = passwords.store_password(config.username, password); !stored) {
            return failed(stored.error());
        }
    }
    if (request.cancel.cancelled()) {
        restore();
        return {SaveOutcome::Cancelled{}};
    }
    if (auto folder = create_folders(config_file.parent_path()); !folder) {
        restore();
        return failed(fmt::format("can't create config dir: {}", folder.error()));
    }
    if (auto saved = atomic_write(config_file, config_text(config)); !saved) {
        restore();
        return failed(fmt::format("can't save {}: {}", path_text(config_file), saved.error()));
    }
    return {SaveOutcome::Saved{config, *std::move(session)}};
}

}  // namespace vantor
