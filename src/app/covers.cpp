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
        cache_.clear();
    });
    connect(&session_, &Session::client_set, this, &Covers::ask_again);
}

Covers::~Covers() {
    runner_.wait_for_idle();
}

std::optional<Path> Covers::cover_art(const std::string& cover_id, std::uint32_t size) {
    Key key{cover_id, size};
    if (const auto known = paths_.find(key); known != paths_.end()) return known->second;
    if (auto cached = cache_.cached_file(cover_id, size)) {
        paths_.emplace(std::move(key), *cached);
        return cached;
    }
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
    requests_[key] = std::nullopt;
    const std::uint64_t generation = session_.connection_generation();
    runner_.run([self = QPointer<Covers>(this), client = *client, key, generation, &cache = cache_] {
        auto path = fetch_cover_art_task(client, key.first, key.second, cache);
        if (self.isNull()) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, key, generation, path = std::move(path)] {
                // A cover of a server left behind is no cover of this one.
                if (self && self->session_.connection_generation() == generation)
                    self->apply_fetch(key, path);
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

QString Covers::cover_path(const QString& cover_id, int size) {
    if (cover_id.isEmpty() || size <= 0) return {};
    const auto path = cover_art(cover_id.toStdString(), static_cast<std::uint32_t>(size));
    return path ? QString::fromStdString(path->string()) : QString();
}

void Covers::apply_fetch(const Key& key, std::optional<Path> path) {
    if (!path) {
        requests_[key] = clock_.now();
        return;
    }
    requests_.erase(key);
    paths_[key] = *std::move(path);
    emit cover_ready(QString::fromStdString(key.first), static_cast<int>(key.second));
}

void Covers::ask_again() {
    for (auto& [key, ask] : std::exchange(unasked_, {})) {
        // Another program may have fetched it meanwhile; the asker still waits for word of it.
        if (cover_art(key.first, key.second))
            emit cover_ready(QString::fromStdString(key.first), static_cast<int>(key.second));
    }
}

void Covers::clear_art_paths() {
    paths_.clear();
}

void Covers::forget_cover(const std::string& cover_id) {
    cache_.forget_key(cover_id);
    std::erase_if(paths_, [&](const auto& entry) { return entry.first.first == cover_id; });
    std::erase_if(requests_, [&](const auto& entry) { return entry.first.first == cover_id; });
}

void Covers::forget_all() {
    paths_.clear();
    requests_.clear();
}

}  // namespace vantor
