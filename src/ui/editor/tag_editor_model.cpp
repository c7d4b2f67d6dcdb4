#include "ui/editor/tag_editor_model.hpp"

#include "app/qt_text.hpp"
#include "base/paths.hpp"
#include "base/system_words.hpp"
#include "ui/editor/editor_texts.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace vantor::ui {

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

/// Decoded no larger than this on its longer side: the box is under 100 px, on a screen of up to
/// three device pixels each.
constexpr int preview_px = 300;

QImage decode_preview(const vantor::CoverImage& image) {
    QByteArray bytes =
        QByteArray::fromRawData(image.bytes.data(), static_cast<qsizetype>(image.bytes.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > preview_px)
        reader.setScaledSize(size.scaled(preview_px, preview_px, Qt::KeepAspectRatio));
    return reader.read();
}

}  // namespace

TagEditorModel::TagEditorModel(QObject* parent) : QObject(parent) {}

void TagEditorModel::set_editor(TagEditor* editor) {
    if (editor_ == editor) return;
    if (editor_) disconnect(editor_, nullptr, this, nullptr);
    editor_ = editor;
    if (editor_) {
        connect(editor_, &TagEditor::changed, this, [this] {
            update_cover();
            emit changed();
        });
    }
    update_cover();
    emit editorChanged();
    emit changed();
}

const EditorForm* TagEditorModel::form() const {
    if (!editor_ || !editor_->state()) return nullptr;
    return editor_->state()->form.get();
}

const FormField* TagEditorModel::field(const QString& name) const {
    const EditorForm* shown = form();
    const auto key = form_key_named(name.toStdString());
    return shown && key ? shown->field(*key) : nullptr;
}

QString TagEditorModel::header() const {
    if (!editor_ || !editor_->state()) return {};
    const auto& state = *editor_->state();
    return text(editor_header(state.target.is_album(), state.files.size(), state.skipped));
}

QString TagEditorModel::path_line() const {
    if (!editor_ || !editor_->state()) return {};
    return text(editor_path_line(editor_->state()->target.is_album(), editor_->state()->files));
}

bool TagEditorModel::has_files() const {
    return editor_ && editor_->state() && !editor_->state()->files.empty();
}

QString TagEditorModel::reveal_label() {
    return qt(system_words::reveal_file);
}

QString TagEditorModel::save_label() const {
    if (!editor_ || !editor_->state()) return {};
    if (editor_->state()->saving) return QStringLiteral("Saving…");
    return editor_->state()->load == TagEditor::Ready ? QStringLiteral("Save Tags") : QString();
}

QString TagEditorModel::cover_caption() const {
    const EditorForm* shown = form();
    return shown ? text(ui::cover_caption(*shown)) : QString();
}

bool TagEditorModel::has_cover() const {
    const EditorForm* shown = form();
    return shown && shown->cover_preview;
}

bool TagEditorModel::cover_removable() const {
    const EditorForm* shown = form();
    return shown && shown->cover_preview && !shown->cover_from_folder;
}

QString TagEditorModel::field_text(const QString& name) const {
    const FormField* found = field(name);
    return found ? text(found->text) : QString();
}

QString TagEditorModel::field_placeholder(const QString& name) const {
    const FormField* found = field(name);
    return found ? text(found->placeholder) : QString();
}

bool TagEditorModel::field_mixed(const QString& name) const {
    const FormField* found = field(name);
    return found && found->mixed;
}

QUrl TagEditorModel::chooser_folder() const {
    const Path folder = has_files() ? Path(editor_->state()->files.front()).parent_path() : home_folder();
    return QUrl::fromLocalFile(QString::fromStdString(folder.string()));
}

QString TagEditorModel::local_path(const QUrl& url) const {
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

void TagEditorModel::update_cover() {
    const EditorForm* shown = form();
    const std::optional<vantor::CoverImage> wanted =
        shown && shown->cover_preview ? std::optional(shown->cover_preview->image) : std::nullopt;
    if (wanted == decoded_) return;
    decoded_ = wanted;
    cover_ = wanted ? decode_preview(*wanted) : QImage();
    emit coverChanged();
}

CroppedImage::CroppedImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void CroppedImage::set_image(const QImage& image) {
    image_ = image;
    update();
    emit imageChanged();
}

void CroppedImage::paint(QPainter* painter) {
    if (image_.isNull() || width() <= 0 || height() <= 0) return;
    // The largest part of the image with the box's shape, from its middle.
    const QSizeF box(width(), height());
    const QSizeF part = box.scaled(image_.size(), Qt::KeepAspectRatio);
    const QRectF source(QPointF((image_.width() - part.width()) / 2, (image_.height() - part.height()) / 2),
                        part);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(QPointF(0, 0), box), image_, source);
}

}  // namespace vantor::ui
