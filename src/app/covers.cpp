#include "app/covers.hpp"

#include <QPointer>

#include <algorithm>

namespace vantor {

Covers::Covers(const Clock& clock, Session& session, const Path& home, QObject* parent)
    : QObject(parent), clock_(clock), session_(session), cache_(home, clock) {
    // Another server's pictures are not this one's, on disk either.
    connect(&session_, &Session::connection_changed, this, [this] {
        forget_all();
        unasked_.clear();
        forgotten_.clear();
        checks_.clear();
        cache_.clear();
    });
    connect(&session_, &Session::client_set, this, &Covers::ask_again);
}

Covers::~Covers() {
    runner_.wait_for_idle();
}

std::optional<Path> Covers::cover_art(const std::string& cover_id, std::uint32_t size) {
    Key key{cover_id, size};
    if (const auto known = paths_.find(key); known != paths_.end()) {
        checks_.asked_for(key);
        start_checks();
        return known->second.path;
    }
    if (auto cached = cache_.cached_file(cover_id, size)) {
        checks_.asked_for(key);
        paths_.emplace(std::move(key), Known{.path = *cached});
        start_checks();
        return cached;
    }
    // The record says there is no image: the server would send its placeholder, not to be kept.
    if (art_.absent->contains(cover_id)) return std::nullopt;
    const auto& client = session_.subsonic_client();
    if (!client) {
        unasked_[std::move(key)] = ++asks_;
        if (unasked_.size() > remembered_asks)
            unasked_.erase(
                std::ranges::min_element(unasked_, {}, [](const auto& ask) { return ask.second; }));
        return std::nullopt;
    }
    if (const auto asked = requests_.find(key); asked != requests_.end()) {
        if (!asked->second || clock_.now() - *asked->second < retry_after) return std::nullopt;
    }
    fetch(key, forgotten_.contains(key.first));
    return std::nullopt;
}

QString Covers::cover_path(const QString& cover_id, int size) {
    if (cover_id.isEmpty() || size <= 0) return {};
    const auto path = cover_art(cover_id.toStdString(), static_cast<std::uint32_t>(size));
    return path ? QString::fromStdString(path->string()) : QString();
}

void Covers::fetch(const Key& key, bool replaces) {
    requests_[key] = std::nullopt;
    const std::uint64_t generation = session_.connection_generation();
    runner_.run([self = QPointer<Covers>(this), client = *session_.subsonic_client(), key, generation,
                 replaces, &cache = cache_] {
        auto path = fetch_cover_art_task(client, key.first, key.second, cache);
        if (self.isNull()) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, key, generation, replaces, path = std::move(path)] {
                // A cover of a server left behind is no cover of this one.
                if (self && self->session_.connection_generation() == generation)
                    self->apply_fetch(key, path, replaces);
            },
            Qt::QueuedConnection);
    });
}

void Covers::apply_fetch(const Key& key, std::optional<Path> path, bool replaces) {
    if (!path) {
        requests_[key] = clock_.now();
        return;
    }
    requests_.erase(key);
    const QString shown = QString::fromStdString(path->string());
    paths_.insert_or_assign(key, Known{.path = *std::move(path)});
    checks_.fetched(key);
    if (replaces) emit cover_changed(QString::fromStdString(key.first), shown);
    emit cover_ready(QString::fromStdString(key.first), static_cast<int>(key.second));
}

void Covers::ask_again() {
    for (auto& [key, ask] : std::exchange(unasked_, {})) {
        // Another program may have fetched it meanwhile; the asker still waits for word of it.
        if (cover_art(key.first, key.second))
            emit cover_ready(QString::fromStdString(key.first), static_cast<int>(key.second));
    }
    start_checks();
}

void Covers::start_checks() {
    const auto& client = session_.subsonic_client();
    if (!client) return;
    while (auto question = checks_.take()) {
        const std::uint64_t generation = session_.connection_generation();
        runner_.run([self = QPointer<Covers>(this), client = *client, question = std::move(*question),
                     generation, &cache = cache_] {
            const auto& [id, size] = question.key;
            const Revalidation outcome = cache.revalidate(client, id, size, question.how, question.round);
            if (self.isNull()) return;
            QMetaObject::invokeMethod(
                self.data(),
                [self, key = question.key, generation, outcome] {
                    if (!self) return;
                    self->checks_.done();
                    if (self->session_.connection_generation() == generation) self->apply_check(key, outcome);
                    self->start_checks();
                },
                Qt::QueuedConnection);
        });
    }
}

void Covers::apply_check(const Key& key, Revalidation outcome) {
    if (outcome != Revalidation::Replaced) return;
    const auto known = paths_.find(key);
    const Path path = known != paths_.end() ? known->second.path : cache_.file_path(key.first, key.second);
    emit cover_changed(QString::fromStdString(key.first), QString::fromStdString(path.string()));
    emit cover_ready(QString::fromStdString(key.first), static_cast<int>(key.second));
}

void Covers::art_synced(const SyncedArt& art) {
    art_ = art;
    art_.changed.clear();
    cache_.set_round(art.round);
    forget_covers(art.changed);
    // Every kept cover is doubted once more, when it is next asked for; the window shows those asked
    // for last already, and asks for them again only when its albums change.
    checks_.ask_about(checks_.synced(art_));
    start_checks();
}

void Covers::clear_art_paths() {
    paths_.clear();
}

void Covers::forget_covers(const std::vector<std::string>& cover_ids) {
    if (cover_ids.empty()) return;
    cache_.forget_keys(cover_ids);
    forgotten_.insert(cover_ids.begin(), cover_ids.end());
    std::vector<Key> shown;
    for (const std::string& id : cover_ids) {
        const auto of_id = [&](const auto& entry) { return entry.first.first == id; };
        for (auto at = paths_.lower_bound(Key{id, 0}); at != paths_.end() && of_id(*at);) {
            shown.push_back(at->first);
            at = paths_.erase(at);
        }
        std::erase_if(requests_, of_id);
    }
    checks_.forget(cover_ids);
    // Those known now come again at once, and the old image stays on screen until the new one is there.
    if (session_.subsonic_client()) {
        for (const Key& key : shown) fetch(key, true);
    }
}

void Covers::forget_all() {
    // What was shown stays known to the checks, which ask about it after the sync.
    paths_.clear();
    requests_.clear();
}

}  // namespace vantor
