/*
 * Holds two texts for the window, a toast and a status line, and times them against the clock
 * passed in. Nothing expires by itself: deadlines are only compared when the expire methods are
 * called, so these have to be called again and again. The status signal goes out only when the
 * text or its kind changes.
 */
#include "app/notices.hpp"

namespace vantor {

namespace {

QString to_qstring(const std::optional<std::string>& text) {
    return text ? QString::fromStdString(*text) : QString();
}

}  // namespace

Notices::Notices(const Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

void Notices::show_toast(std::string text, std::chrono::milliseconds lifetime) {
    toast_ = std::move(text);
    toast_expiry_ = clock_.now() + lifetime;
    emit toast_changed();
}

void Notices::expire_toast() {
    // The deadline itself counts as expired: a toast shown at 1000 ms for 2400 ms is still up at
    // 3399 and goes at 3400.
    if (!toast_ || toast_expiry_ > clock_.now()) return;
    toast_.reset();
    emit toast_changed();
}

QString Notices::toast() const {
    return to_qstring(toast_);
}

void Notices::set_server_status(std::optional<std::string> text,
                                std::optional<std::chrono::milliseconds> lifetime) {
    // Renewed before the early return below, so repeating the same text with a lifetime extends
    // it, and repeating it without one makes it lasting, both without a signal.
    server_status_expiry_.reset();
    if (lifetime && text) server_status_expiry_ = clock_.now() + *lifetime;
    if (text == server_status_ && names_server_) return;
    server_status_ = std::move(text);
    names_server_ = true;
    emit server_status_changed();
}

void Notices::set_playback_error(std::string text) {
    server_status_expiry_.reset();
    if (text == server_status_ && !names_server_) return;
    server_status_ = std::move(text);
    names_server_ = false;
    emit server_status_changed();
}

void Notices::expire_server_status() {
    if (server_status_expiry_ && *server_status_expiry_ <= clock_.now()) set_server_status(std::nullopt);
}

void Notices::clear_lasting_server_status() {
    if (!server_status_expiry_) set_server_status(std::nullopt);
}

void Notices::clear_server_status_starting(std::string_view prefix) {
    if (server_status_ && server_status_->starts_with(prefix)) set_server_status(std::nullopt);
}

QString Notices::server_status() const {
    return to_qstring(server_status_);
}

}  // namespace vantor
