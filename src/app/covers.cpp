#include "app/covers.hpp"

#include "server/art/cover_checks.hpp"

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
        shown_before_.clear();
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
        known->second.asked = ++asks_;
        check_later(known->first, known->second);
        return known->second.path;
    }
    if (auto cached = cache_.cached_file(cover_id, size)) {
        const auto known = paths_.emplace(std::move(key), Known{.path = *cached, .asked = ++asks_}).first;
        check_later(known->first, known->second);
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
    paths_.insert_or_assign(key, Known{.path = *std::move(path), .checked = synced_, .asked = ++asks_});
    if (replaces) emit cover_changed(QString::fromStdString(key.first), shown);
    emit cover_ready(QString::fromStdString(key.first), static_cast<int>(key.second));
}

void Covers::ask_again() {
    for (auto& [key, ask] : std::exchange(unasked_, {})) {
        // Another program may have fetched it meanwhile; the asker still waits for word of it.
        if (cover_art(key.first, key.second))
            emit cover_ready(QString::fromStdString(key.first), static_cast<int>(key.second));
    }
    check_shown();
}

void Covers::check_later(const Key& key, Known& known) {
    // Before the first sync there is nothing to ask the server about.
    if (known.checked == synced_ || !session_.subsonic_client()) return;
    known.checked = synced_;
    // Vouched for by its record, or found current since the sync that named this round, in this
    // run or an earlier one.
    if (art_.vouched->contains(key.first) || cache_.checked_in(key.first, key.second, art_.round)) return;
    checks_.push_back(key);
    if (checks_.size() > waiting_checks) {
        // Scrolled past long ago: asked about when it is asked for again.
        if (const auto dropped = paths_.find(checks_.front()); dropped != paths_.end())
            dropped->second.checked = 0;
        checks_.pop_front();
    }
    start_checks();
}

std::vector<Covers::Key> Covers::last_shown() const {
    return newest_asked(paths_, shown_checks);
}

void Covers::check_shown() {
    // What the window showed before the sync, and what it asked for since.
    std::vector<Key> shown = last_shown();
    shown.insert(shown.end(), shown_before_.begin(), shown_before_.end());
    // Oldest first into the queue, so that the newest are asked about first.
    for (auto key = shown.rbegin(); key != shown.rend(); ++key) {
        auto known = paths_.find(*key);
        if (known == paths_.end()) {
            auto cached = cache_.cached_file(key->first, key->second);
            if (!cached) continue;
            known = paths_.emplace(*key, Known{.path = *std::move(cached)}).first;
        }
        check_later(known->first, known->second);
    }
}

void Covers::start_checks() {
    const auto& client = session_.subsonic_client();
    while (client && checks_running_ < checks_in_flight && !checks_.empty()) {
        // What was asked for last is what the window shows now.
        Key key = std::move(checks_.back());
        checks_.pop_back();
        ++checks_running_;
        const std::uint64_t generation = session_.connection_generation();
        runner_.run([self = QPointer<Covers>(this), client = *client, key, generation, how = art_.check,
                     round = art_.round, &cache = cache_] {
            const Revalidation outcome = cache.revalidate(client, key.first, key.second, how, round);
            if (self.isNull()) return;
            QMetaObject::invokeMethod(
                self.data(),
                [self, key, generation, outcome] {
                    if (!self) return;
                    --self->checks_running_;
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
    // Every cover kept is doubted once more, when it is next asked for.
    ++synced_;
    art_ = art;
    cache_.set_round(art.round);
    art_.changed.clear();
    checks_.clear();
    forget_covers(art.changed);
    // The window shows these already, and asks for them again only when its albums change.
    check_shown();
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
        std::erase_if(checks_, [&](const Key& key) { return key.first == id; });
    }
    // Those known now come again at once, and the old image stays on screen until the new one is there.
    if (session_.subsonic_client()) {
        for (const Key& key : shown) fetch(key, true);
    }
}

void Covers::forget_all() {
    if (!paths_.empty()) shown_before_ = last_shown();
    paths_.clear();
    requests_.clear();
    checks_.clear();
}

}  // namespace vantor
