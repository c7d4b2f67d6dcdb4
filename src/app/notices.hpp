#pragma once

#include "base/clock.hpp"

#include <QObject>
#include <QString>

#include <optional>
#include <string>

namespace vantor {

/// The one transient message of the window, and the lasting line of the status strip beside
/// the server button. Main thread only.
class Notices : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString toast READ toast NOTIFY toast_changed)
    /// Whether a toast is up: an empty text still shows the pill with its dot.
    Q_PROPERTY(bool toast_shown READ toast_shown NOTIFY toast_changed)
    Q_PROPERTY(QString server_status READ server_status NOTIFY server_status_changed)
    /// Whether the line is about the connection, which the server dialog mends; a track that
    /// couldn't play is not.
    Q_PROPERTY(bool status_names_server READ status_names_server NOTIFY server_status_changed)

  public:
    static constexpr std::chrono::milliseconds toast_lifetime{2400};

    explicit Notices(const Clock& clock, QObject* parent = nullptr);

    /// Replaces any toast still shown; it goes `toast_lifetime` from now.
    void show_toast(std::string text, std::chrono::milliseconds lifetime = toast_lifetime);
    /// The tick's step: drops an expired toast.
    void expire_toast();

    QString toast() const;
    bool toast_shown() const { return toast_.has_value(); }
    const std::optional<std::string>& toast_text() const { return toast_; }

    /// A lasting line, or one that goes `lifetime` from now.
    void set_server_status(std::optional<std::string> text,
                           std::optional<std::chrono::milliseconds> lifetime = std::nullopt);
    /// A lasting line that says why a track couldn't play; the connection itself is fine.
    void set_playback_error(std::string text);
    bool status_names_server() const { return server_status_ && names_server_; }
    /// The tick's step: drops a passing line whose time is up.
    void expire_server_status();
    /// Clears the line unless it is a passing one, which goes in its own time.
    void clear_lasting_server_status();
    /// Clears the status line only while it begins with `prefix`.
    void clear_server_status_starting(std::string_view prefix);
    QString server_status() const;
    const std::optional<std::string>& server_status_text() const { return server_status_; }

  signals:
    void toast_changed();
    void server_status_changed();

  private:
    const Clock& clock_;
    std::optional<std::string> toast_;
    Instant toast_expiry_{};
    std::optional<std::string> server_status_;
    std::optional<Instant> server_status_expiry_;
    bool names_server_ = true;
};

}  // namespace vantor
