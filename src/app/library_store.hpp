#pragma once

#include "app/task_runner.hpp"
#include "base/files.hpp"

#include <QObject>

#ifndef Q_MOC_RUN
#include "library/library_load.hpp"
#endif

#include <memory>

namespace vantor {

/// The library every page shows: one immutable snapshot behind a shared pointer, built off the
/// main thread and swapped in whole. Builds run one after another, each from the one before, so
/// albums and tracks that arrive close together are both kept. Main thread only.
class LibraryStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint64 revision READ revision NOTIFY library_changed)

  public:
    explicit LibraryStore(QObject* parent = nullptr);
    ~LibraryStore() override;

    /// Never null; empty until the caches are read.
    const std::shared_ptr<const LoadedLibrary>& library() const { return library_; }
    std::uint64_t revision() const { return revision_; }

    /// Reads both caches in the background and shows what they hold.
    void load_caches(Path library_cache, Path tracks_cache);
    /// New albums from the server; the tracks shown stay, and lend the albums their artists.
    void install_albums(std::shared_ptr<const std::vector<Album>> albums);
    /// New tracks from the server, with the albums shown.
    void install_tracks(std::shared_ptr<const std::vector<Track>> tracks);
    /// Drops everything, for a switch to another server.
    void clear();

  signals:
    void library_changed();

  private:
    struct Chain;

    void rebuild(std::function<LoadedLibrary(const LoadedLibrary&)> build);

    std::shared_ptr<Chain> chain_;
    std::shared_ptr<const LoadedLibrary> library_ = std::make_shared<const LoadedLibrary>();
    std::uint64_t revision_ = 0;
    std::uint64_t builds_requested_ = 0;
    /// One thread: the builds run in the order asked.
    TaskRunner builder_{1};
};

}  // namespace vantor
