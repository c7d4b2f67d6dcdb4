#include "app/library_store.hpp"

#include <QPointer>

#include <mutex>

namespace vantor {

/// What the builds share: the newest snapshot built, and the epoch that a clear ends.
struct LibraryStore::Chain {
    std::mutex lock;
    std::shared_ptr<const LoadedLibrary> latest = std::make_shared<const LoadedLibrary>();
    std::uint64_t epoch = 0;
};

LibraryStore::LibraryStore(QObject* parent) : QObject(parent), chain_(std::make_shared<Chain>()) {}

LibraryStore::~LibraryStore() {
    builder_.wait_for_idle();
}

void LibraryStore::rebuild(std::function<LoadedLibrary(const LoadedLibrary&)> build) {
    const std::uint64_t request = ++builds_requested_;
    std::uint64_t epoch = 0;
    {
        const std::scoped_lock held(chain_->lock);
        epoch = chain_->epoch;
    }
    builder_.run(
        [self = QPointer<LibraryStore>(this), chain = chain_, epoch, request, build = std::move(build)] {
            std::shared_ptr<const LoadedLibrary> from;
            {
                const std::scoped_lock held(chain->lock);
                if (chain->epoch != epoch) return;
                from = chain->latest;
            }
            auto built = std::make_shared<const LoadedLibrary>(build(*from));
            {
                const std::scoped_lock held(chain->lock);
                if (chain->epoch != epoch) return;
                chain->latest = built;
            }
            if (self.isNull()) return;
            QMetaObject::invokeMethod(
                self.data(),
                [self, request, built] {
                    // Only the newest build is shown; it holds every earlier one's change.
                    if (!self || request != self->builds_requested_) return;
                    self->library_ = built;
                    ++self->revision_;
                    emit self->library_changed();
                },
                Qt::QueuedConnection);
        });
}

void LibraryStore::load_caches(Path library_cache, Path tracks_cache) {
    rebuild([library_cache = std::move(library_cache), tracks_cache = std::move(tracks_cache)](
                const LoadedLibrary&) { return load_library(library_cache, tracks_cache); });
}

void LibraryStore::install_albums(std::shared_ptr<const std::vector<Album>> albums) {
    rebuild([albums = std::move(albums)](const LoadedLibrary& from) {
        return build_loaded_library(*albums, from.tracks.tracks);
    });
}

void LibraryStore::install_tracks(std::shared_ptr<const std::vector<Track>> tracks) {
    rebuild([tracks = std::move(tracks)](const LoadedLibrary& from) {
        return build_loaded_library(from.library.albums, *tracks);
    });
}

void LibraryStore::clear() {
    {
        const std::scoped_lock held(chain_->lock);
        chain_->latest = std::make_shared<const LoadedLibrary>();
        ++chain_->epoch;
    }
    ++builds_requested_;
    library_ = std::make_shared<const LoadedLibrary>();
    ++revision_;
    emit library_changed();
}

}  // namespace vantor
