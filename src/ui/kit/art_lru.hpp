#pragma once

#include "ui/kit/frame_lru.hpp"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

class QQuickWindow;

namespace vantor {
class Covers;
}

namespace vantor::ui {

class CoverImage;

/// One decode of a cover file: loading until the pool has read it, then an image or a failure.
struct CoverDecode {
    QString path;
    bool done = false;
    QImage image;  ///< null when the file could not be decoded
    std::vector<QPointer<CoverImage>> waiting;
};

/// The decoded cover images that the window draws, keyed by the cover file's path (which names the
/// cover and its size) and the size it is drawn at, so that a cover scrolled out and back, or shown
/// twice, is decoded once. A file larger than where it is drawn is decoded at that size, rounded up
/// to a step, so that a thumbnail holds no more than its own pixels and a small resize decodes
/// nothing again; a smaller file is decoded whole. Holds at most 128 beyond what was drawn in the
/// last two frames. A file that could not be decoded is remembered like an image until the entry
/// leaves or the cache is cleared; one that was gone by then is forgotten at once, as the disk cache
/// may write it again (after its own eviction, or a clear in the settings) under the same path. Main thread
/// only; decodes run on a small pool of their own, whose threads are joined when this goes. A decode that is
/// done when a frame begins is handed out before the frame is drawn, so that a cover asked for while the
/// frame was being made shows in it with the rest.
class ArtLru : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window's owner")

  public:
    static constexpr std::size_t capacity = 128;

    explicit ArtLru(QObject* parent = nullptr);
    ~ArtLru() override;

    /// Counts the window's frames: each frame begins with a tick.
    void attach(QQuickWindow& window);

    /// The size, in device pixels, that a cover drawn at `drawn` is decoded at, the file allowing.
    static QSize decode_size(QSize drawn);

    /// The decode of `path` for drawing at `drawn` device pixels, started when it is not cached.
    /// `asker` is told when it finishes.
    std::shared_ptr<const CoverDecode> load(const QString& path, QSize drawn, CoverImage* asker);

    /// The start of a frame, once its items have their places and before they are drawn.
    void tick();

    /// Drops everything; decodes still running are forgotten and a later load starts anew.
    void clear();

    /// Drops the decodes of one file, which now holds another image; the items that show it read it
    /// again, and keep the old image until the new one is decoded.
    void forget(const QString& path);
    /// Forgets each file whose image `covers` replaces, for as long as both live.
    void follow(const Covers& covers);

  signals:
    void forgotten(const QString& path);

  public:
    std::size_t size() const { return entries_.size(); }
    std::uint64_t frame() const { return entries_.frame(); }

  private:
    struct Decoded {
        std::uint64_t key;
        std::weak_ptr<CoverDecode> decode;
        QImage image;
        bool file_gone;
    };

    /// Hands out the decodes the pool has done since the last time.
    void finish_decoded();
    void finish(std::uint64_t key, const std::shared_ptr<CoverDecode>& decode, QImage image, bool file_gone);

    FrameLru<std::shared_ptr<CoverDecode>> entries_{capacity};
    QMutex decoded_mutex_;
    std::vector<Decoded> decoded_;  ///< guarded by `decoded_mutex_`
    QThreadPool pool_;
};

}  // namespace vantor::ui
