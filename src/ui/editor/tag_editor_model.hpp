#pragma once

#include "app/tag_editor.hpp"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// What the tag editor dialog shows of the editor: its texts, the form's inputs and the cover.
/// The dialog calls the editor's operations itself. Main thread only.
class TagEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::TagEditor* editor READ editor WRITE set_editor NOTIFY editorChanged REQUIRED)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(QString path_line READ path_line NOTIFY changed)
    Q_PROPERTY(bool has_files READ has_files NOTIFY changed)
    /// Empty while there is no Save button.
    Q_PROPERTY(QString save_label READ save_label NOTIFY changed)
    /// "Reveal in Finder" on the Mac, what opens the folder elsewhere.
    Q_PROPERTY(QString reveal_label READ reveal_label CONSTANT)
    Q_PROPERTY(QString cover_caption READ cover_caption NOTIFY changed)
    Q_PROPERTY(bool has_cover READ has_cover NOTIFY changed)
    Q_PROPERTY(bool cover_removable READ cover_removable NOTIFY changed)
    /// Where the file chooser starts: the folder of the first file, else the home folder.
    Q_PROPERTY(QUrl chooser_folder READ chooser_folder NOTIFY changed)
    /// The preview, decoded at about the size it shows; null while there is none.
    Q_PROPERTY(QImage cover READ cover NOTIFY coverChanged)

  public:
    explicit TagEditorModel(QObject* parent = nullptr);

    TagEditor* editor() const { return editor_; }
    void set_editor(TagEditor* editor);

    QString header() const;
    QString path_line() const;
    bool has_files() const;
    QString save_label() const;
    static QString reveal_label();
    QString cover_caption() const;
    bool has_cover() const;
    bool cover_removable() const;
    QImage cover() const { return cover_; }
    QUrl chooser_folder() const;

    /// The named field of the form as it was filled, its placeholder, and whether the files
    /// disagree on it.
    Q_INVOKABLE QString field_text(const QString& field) const;
    Q_INVOKABLE QString field_placeholder(const QString& field) const;
    Q_INVOKABLE bool field_mixed(const QString& field) const;

    /// The file that the chooser picked, as a path; empty for anything else.
    Q_INVOKABLE QString local_path(const QUrl& url) const;

    /// Gives the file chooser that Qt draws in `window`, where the system has none of its own, the
    /// theme's colours: call it once the chooser is open, as it is made at its first opening.
    /// Does nothing where the chooser is the system's.
    Q_INVOKABLE void dress_chooser(QQuickWindow* window) const;

  signals:
    void editorChanged();
    void changed();
    void coverChanged();

  private:
    const EditorForm* form() const;
    const FormField* field(const QString& name) const;
    void update_cover();

    QPointer<TagEditor> editor_;
    QImage cover_;
    /// What `cover_` was decoded from. Named in full: inside this namespace the bare name is the
    /// kit's painted cover item wherever its header comes first, as in the type registrations, and
    /// the two layouts of this class would then destroy each other's members.
    std::optional<vantor::CoverImage> decoded_;
};

/// An image that covers its whole box, the overflow cropped.
class CroppedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE set_image NOTIFY imageChanged)

  public:
    explicit CroppedImage(QQuickItem* parent = nullptr);

    QImage image() const { return image_; }
    void set_image(const QImage& image);
    void paint(QPainter* painter) override;

  signals:
    void imageChanged();

  private:
    QImage image_;
};

}  // namespace vantor::ui
