/*
 * Holds the sidebar pins in memory and rewrites their file after each toggle. The list is read
 * once at construction and afterwards changed only by toggle_pin. Names are looked up afresh on
 * each read, so a change in the library, the playlists or the session just emits changed. Each
 * write runs as a task on its own copy of the list and shares the Writer with this object: its
 * slot orders the writes, and its busy count lets the destructor wait for them.
 */
#include "app/pins.hpp"

#include "base/paths.hpp"

#include <QPointer>

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>

namespace vantor {

Path pins_path() {
    return support_folder() / "pins.json";
}

std::vector<Pin> read_pins(ListFile& file) {
    std::vector<Pin> pins;
    for (const std::string& element : file.read_elements()) {
        // The array form of a record is no pin.
        if (element.empty() || element.front() != '{') continue;
        if (auto pin = json::parse<Pin>(element)) pins.push_back(*std::move(pin));
    }
    return pins;
}

std::string pins_text(const std::vector<Pin>& pins) {
    return json::to_text(pins, json::Layout::Pretty);
}

/// The file and its write order, shared with the writes under way.
struct Pins::Writer {
    explicit Writer(Path path) : file(std::move(path)) {}

    ListFile file;
    SaveSlot slot;
    std::mutex busy_lock;
    std::condition_variable idle;
    int busy = 0;
};

Pins::Pins(Session& session, LibraryStore& library, Playlists& playlists, Notices& notices,
           TaskRunner& runner, Path file, QObject* parent)
    : QObject(parent),
      session_(session),
      library_(library),
      playlists_(playlists),
      notices_(notices),
      runner_(runner),
      writer_(std::make_shared<Writer>(std::move(file))),
      pins_(read_pins(writer_->file)) {
    // What the sidebar can name, and whose pins it shows, follow the library and the account.
    connect(&library_, &LibraryStore::library_changed, this, &Pins::changed);
    connect(&playlists_, &Playlists::summaries_changed, this, &Pins::changed);
    connect(&session_, &Session::connection_changed, this, &Pins::changed);
}

Pins::~Pins() {
    // The count falls only after a task has queued its failure toast, so the object still exists
    // when the task hands self to invokeMethod.
    std::unique_lock held(writer_->busy_lock);
    writer_->idle.wait(held, [&] { return writer_->busy == 0; });
}

std::string Pins::account() const {
    const auto& config = session_.config();
    return config ? config->account_key() : std::string();
}

bool Pins::is_pinned(const Pin& pin) const {
    return std::ranges::find(pins_, pin) != pins_.end();
}

std::optional<std::string> Pins::display_name(PinKind kind, std::string_view id) const {
    const LoadedLibrary& loaded = *library_.library();
    switch (kind) {
        case PinKind::Label:
            // Without shelves no label can be named.
            if (loaded.shelves) {
                for (const LabelGroup& group : loaded.shelves->label_groups) {
                    if (group.key == id) return group.name;
                }
            }
            return std::nullopt;
        case PinKind::Artist: return loaded.library.artist_name(id);
        case PinKind::Playlist:
            if (auto summary = playlists_.summary(id)) return std::move(summary->name);
            return std::nullopt;
    }
    return std::nullopt;
}

std::vector<PinnedEntry> Pins::pinned_entries() const {
    const std::string current = account();
    std::vector<PinnedEntry> entries;
    for (const Pin& pin : pins_) {
        if (pin.account != current) continue;
        // A pin without a name is left out here but stays in pins_ and in the file, so it shows
        // again once its name can be found.
        if (auto name = display_name(pin.kind, pin.id))
            entries.push_back({pin.kind, pin.id, *std::move(name)});
    }
    return entries;
}

QVariantList Pins::entries() const {
    QVariantList entries;
    for (const PinnedEntry& entry : pinned_entries()) {
        entries.push_back(QVariantMap{{"kind", static_cast<int>(entry.kind)},
                                      {"id", QString::fromStdString(entry.id)},
                                      {"name", QString::fromStdString(entry.name)}});
    }
    return entries;
}

QString Pins::menu_label(int kind, const QString& id) const {
    return is_pinned({account(), static_cast<PinKind>(kind), id.toStdString()}) ? QStringLiteral("Unpin")
                                                                                : QStringLiteral("Pin");
}

void Pins::toggle_pin(int kind_value, const QString& id_text) {
    // Checked before the cast: Playlist is the last kind, so only 0 to 2 pass.
    if (kind_value < 0 || kind_value > static_cast<int>(PinKind::Playlist)) return;
    const Pin pin{account(), static_cast<PinKind>(kind_value), id_text.toStdString()};
    const std::string name = display_name(pin.kind, pin.id).value_or("");
    if (is_pinned(pin)) {
        std::erase(pins_, pin);
        notices_.show_toast(fmt::format("Unpinned \"{}\"", name));
    } else {
        pins_.push_back(pin);
        notices_.show_toast(fmt::format("Pinned \"{}\" to the sidebar", name));
    }

    // Taken on the main thread, so the numbers follow the order of the toggles even when the tasks
    // run in another order.
    const std::uint64_t generation = writer_->slot.request();
    {
        // Counted before the task is handed over, so the destructor can't see zero while a write
        // is still waiting to run.
        const std::scoped_lock held(writer_->busy_lock);
        ++writer_->busy;
    }
    // The task holds the Writer by shared pointer and the list by value, so toggles made meanwhile
    // don't touch what it writes.
    runner_.run([writer = writer_, snapshot = pins_, generation, self = QPointer<Pins>(this)] {
        std::optional<std::string> failure;
        writer->slot.write_if_current(generation, std::nullopt, [&] {
            if (auto written = writer->file.write(pins_text(snapshot)); !written) failure = written.error();
        });
        if (failure) {
            // The toast must be shown on the main thread, so it is queued there; self is tested
            // again because the object may be gone by then. The toggle itself stays in memory.
            QMetaObject::invokeMethod(
                self.data(),
                [self, text = *failure] {
                    if (self) self->notices_.show_toast(fmt::format("Couldn't save pins: {}", text));
                },
                Qt::QueuedConnection);
        }
        const std::scoped_lock held(writer->busy_lock);
        --writer->busy;
        writer->idle.notify_all();
    });
    emit changed();
}

}  // namespace vantor
