/*
 * Changes the connection's parts and emits only once the new state is in place.
 */
#include "app/session.hpp"

namespace vantor {

Session::Session(std::optional<Config> config, PasswordStore& passwords, TaskRunner& runner, QObject* parent)
    : QObject(parent), config_(std::move(config)), passwords_(passwords), runner_(runner) {}

Session::~Session() {
    runner_.wait_for_idle();
}

void Session::set_subsonic_client(std::optional<SubsonicClient> client) {
    client_ = std::move(client);
    if (client_) emit client_set();
}

void Session::switch_to(std::optional<Config> config) {
    config_ = std::move(config);
    client_.reset();
    native_sessions_->forget();
    // Raised before the signal, so that work which a slot starts in answer already counts as
    // current.
    ++generation_;
    emit connection_changed();
}

}  // namespace vantor
