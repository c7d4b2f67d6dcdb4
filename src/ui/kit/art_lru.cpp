#include "ui/kit/art_lru.hpp"

#include "app/covers.hpp"
#include "base/image_header.hpp"
#include "ui/kit/cover_image.hpp"

#include <QFileInfo>
#include <QImageReader>
#include <QQuickWindow>
#include <QRunnable>

#include <algorithm>

namespace vantor::ui {
namespace {

/// Sizes step by this many device pixels, so that a box a few pixels larger or smaller shares the decode.
constexpr int size_step = 16;

std::uint64_t key_of(const QString& path, QSize size) {
    // The kind of source comes first, as a file path, so that a path and a URL never share a key.
    const QByteArray bytes = "file:" + QByteArray::number(size.width()) + 'x' +
                             QByteArray::number(size.height()) + ':' + path.toUtf8();
    return siphash13(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QImage decode_file(const QString& path, QSize size) {
    // Cover files carry no extension and may be any of the formats the server hands out.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // The painter stretches the image over its box all the same, so a file larger than the box is
    // read at the box's size: the JPEG decoder then scales as it decodes, the others scale smoothly.
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) size.transpose();
    const QSize file = reader.size();
    // Nor is a decompression bomb decoded that an older cache kept.
    if (file.isValid() && is_beyond_any_cover({static_cast<std::uint32_t>(file.width()),
                                               static_cast<std::uint32_t>(file.height())})) {
        return {};
    }
    if (file.isValid() && (size.width() < file.width() || size.height() < file.height()))
        reader.setScaledSize(size.boundedTo(file));
    return reader.read();
}

}  // namespace

ArtLru::ArtLru(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(2);
}

ArtLru::~ArtLru() {
    pool_.clear();
    pool_.waitForDone();
}

void ArtLru::attach(QQuickWindow& window) {
    connect(&window, &QQuickWindow::afterAnimating, this, &ArtLru::tick);
}

QSize ArtLru::decode_size(QSize drawn) {
    const auto step_up = [](int px) { return std::max(1, (px + size_step - 1) / size_step) * size_step; };
    return {step_up(drawn.width()), step_up(drawn.height())};
}

std::shared_ptr<const CoverDecode> ArtLru::load(const QString& path, QSize drawn, CoverImage* asker) {
    const QSize size = decode_size(drawn);
    const std::uint64_t key = key_of(path, size);
    if (std::shared_ptr<CoverDecode>* found = entries_.find(key)) {
        if (!(*found)->done && asker != nullptr) (*found)->waiting.emplace_back(asker);
        return *found;
    }
    auto decode = std::make_shared<CoverDecode>();
    decode->path = path;
    if (asker != nullptr) decode->waiting.emplace_back(asker);
    // The pool's threads are joined before this goes, so a decode may always reach it.
    pool_.start([this, key, weak = std::weak_ptr<CoverDecode>(decode), path, size] {
        QImage image = decode_file(path, size);
        const bool file_gone = image.isNull() && !QFileInfo::exists(path);
        {
            const QMutexLocker lock(&decoded_mutex_);
            decoded_.push_back({key, weak, std::move(image), file_gone});
        }
        // For when no frame is coming: a frame that begins first hands it out itself.
        QMetaObject::invokeMethod(this, &ArtLru::finish_decoded, Qt::QueuedConnection);
    });
    entries_.insert(key, decode);  // evicted decodes simply go: their textures belong to the items
    return decode;
}

void ArtLru::finish_decoded() {
    std::vector<Decoded> decoded;
    {
        const QMutexLocker lock(&decoded_mutex_);
        decoded.swap(decoded_);
    }
    for (Decoded& done : decoded) {
        if (const auto decode = done.decode.lock())
            finish(done.key, decode, std::move(done.image), done.file_gone);
    }
}

void ArtLru::finish(std::uint64_t key, const std::shared_ptr<CoverDecode>& decode, QImage image,
                    bool file_gone) {
    decode->done = true;
    decode->image = std::move(image);
    if (file_gone) {
        // The next load reads the file anew. Those waiting are not told: they show no image yet,
        // and asking again now would only find the file gone once more.
        if (const auto* entry = entries_.find(key); entry != nullptr && *entry == decode) entries_.erase(key);
        decode->waiting.clear();
        return;
    }
    for (const QPointer<CoverImage>& item : std::exchange(decode->waiting, {})) {
        if (item != nullptr) item->refresh();
    }
}

void ArtLru::tick() {
    entries_.tick();
    finish_decoded();
}

void ArtLru::clear() {
    entries_.clear();
}

void ArtLru::follow(const Covers& covers) {
    connect(&covers, &Covers::cover_changed, this,
            [this](const QString&, const QString& path) { forget(path); });
}

void ArtLru::forget(const QString& path) {
    entries_.erase_if([&](const std::shared_ptr<CoverDecode>& decode) { return decode->path == path; });
    emit forgotten(path);
}

}  // namespace vantor::ui
