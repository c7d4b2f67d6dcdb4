#pragma once

#include "app/library_store.hpp"
#include "app/list_file.hpp"
#include "app/notices.hpp"
#include "app/playlists.hpp"
#include "app/save_slot.hpp"
#include "app/session.hpp"
#include "app/task_runner.hpp"
#include "base/json.hpp"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantor {

enum class PinKind : std::uint8_t { Label, Artist, Playlist };

constexpr auto json_names(json::Tag<PinKind>) {
    return std::array{"label", "artist", "playlist"};
}

/// A label, artist or playlist in the sidebar, for one account. One file holds the pins of every
/// account the player has been used with.
struct Pin {
    /// `Config::account_key` when it was made; empty while no server was configured.
    std::string account;
    PinKind kind = PinKind::Label;
    std::string id;

    friend bool operator==(const Pin&, const Pin&) = default;
};

constexpr auto json_fields(json::Tag<Pin>) {
    return json::fields("Pin", json::required("account", &Pin::account), json::required("kind", &Pin::kind),
                        json::required("id", &Pin::id));
}

/// A pin of the current account that can be named, as the sidebar shows it.
struct PinnedEntry {
    PinKind kind = PinKind::Label;
    std::string id;
    std::string name;

    friend bool operator==(const PinnedEntry&, const PinnedEntry&) = default;
};

Path pins_path();

/// Each element an object of the three keys; others are dropped.
std::vector<Pin> read_pins(ListFile& file);
std::string pins_text(const std::vector<Pin>& pins);

/// The pins of every account, and what the current account sees of them. A toggle shows its toast
/// at once and writes the whole list in the background, the newest write winning. Main thread only.
class Pins : public QObject {
    Q_OBJECT
    /// The current account's nameable pins, each a map of `kind` (int), `id` and `name`.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

  public:
    Pins(Session& session, LibraryStore& library, Playlists& playlists, Notices& notices, TaskRunner& runner,
         Path file = pins_path(), QObject* parent = nullptr);
    /// Waits for a write under way.
    ~Pins() override;

    const std::vector<Pin>& pins() const { return pins_; }
    std::vector<PinnedEntry> pinned_entries() const;
    std::optional<std::string> display_name(PinKind kind, std::string_view id) const;
    QVariantList entries() const;

    Q_INVOKABLE void toggle_pin(int kind, const QString& id);
    /// "Unpin" when the current account has that pin, else "Pin".
    Q_INVOKABLE QString menu_label(int kind, const QString& id) const;

  signals:
    void changed();

  private:
    struct Writer;

    std::string account() const;
    bool is_pinned(const Pin& pin) const;

    Session& session_;
    LibraryStore& library_;
    Playlists& playlists_;
    Notices& notices_;
    TaskRunner& runner_;
    std::shared_ptr<Writer> writer_;
    std::vector<Pin> pins_;
};

}  // namespace vantor
