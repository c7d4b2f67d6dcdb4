#include "ui/editor/tag_editor_model.hpp"

#include "app/qt_text.hpp"
#include "base/paths.hpp"
#include "base/system_words.hpp"
#include "ui/editor/editor_texts.hpp"
#include "ui/theme/theme.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QQuickItem>

#include <functional>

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

/// The first item below `item`, itself included, made by the class named.
QQuickItem* find_item(QQuickItem* item, const char* class_name) {
    if (item->inherits(class_name)) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = find_item(child, class_name)) return found;
    }
    return nullptr;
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

void TagEditorModel::dress_chooser(QQuickWindow* window) const {
    // Qt's own chooser is a popup in the window's overlay, found by its path bar.
    QQuickItem* bar = window ? find_item(window->contentItem(), "QQuickFolderBreadcrumbBar") : nullptr;
    QQuickItem* chooser = bar;
    while (chooser != nullptr && !chooser->inherits("QQuickPopupItem")) chooser = chooser->parentItem();
    if (chooser == nullptr) return;
    const Theme& theme = Theme::instance();
    const std::pair<const char*, QColor> roles[] = {
        {"window", theme.raised()},
        {"windowText", theme.text()},
        {"base", theme.background()},
        {"alternateBase", theme.surface()},
        {"text", theme.text()},
        {"placeholderText", theme.muted()},
        {"button", theme.border()},
        {"buttonText", theme.text()},
        {"brightText", theme.text()},
        {"light", theme.surface()},
        {"midlight", theme.hover()},
        {"mid", theme.border()},
        {"dark", theme.border()},
        {"shadow", QColor(0, 0, 0)},
        // The row with the keys is lit by a tint of the highlight under the highlighted text: the
        // accent's tint under the chooser's own text, which reads on it in either scheme.
        {"highlight", theme.accent()},
        {"highlightedText", theme.text()},
        {"link", theme.accent()},
        {"toolTipBase", theme.raised()},
        {"toolTipText", theme.text()},
    };
    // Each of its controls is given the colours itself: one made before a change of the scheme keeps
    // what it took from the chooser then, and one made later takes them from the chooser.
    const std::function<void(QQuickItem*)> dress = [&](QQuickItem* item) {
        if (auto* palette = item->property("palette").value<QObject*>()) {
            for (const auto& [role, colour] : roles) palette->setProperty(role, colour);
        }
        for (QQuickItem* child : item->childItems()) dress(child);
    };
    dress(chooser);
    // The path bar's ground is a plain white of its own, which no palette reaches.
    if (auto* ground = bar->property("background").value<QQuickItem*>())
        ground->setProperty("color", theme.background());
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
