#pragma once

#include "app/vantor_view.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

// What a page says while the library itself holds nothing, before any filter could be to blame.

namespace vantor::ui {

/// Where the library stands.
struct LibraryStanding {
    bool has_albums = false;
    /// A server is named in the configuration.
    bool configured = false;
    /// The latest sign-in and album stage went through.
    bool signed_in = false;
    /// A sign-in with its album stage, or the track stage, is under way.
    bool syncing = false;
    /// How the last sign-in with its album stage failed, when it did.
    std::optional<ServerError::Kind> failure = std::nullopt;
};

LibraryStanding library_standing(VantorView& view);

struct EmptyTexts {
    std::string title;
    std::string text;
};

/// None while the library has albums: the page's own reasons apply then. A configured library that
/// no sync is filling says why it is empty, so a failed sign-in never reads as a sync.
std::optional<EmptyTexts> empty_library_texts(const LibraryStanding& standing);

/// The same for a view: empty texts while the library has albums. Main thread only.
class EmptyLibrary : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

  public:
    explicit EmptyLibrary(QObject* parent = nullptr) : QObject(parent) {}

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);
    QString title() const;
    QString text() const;

  signals:
    void changed();

  private:
    std::optional<EmptyTexts> texts() const;

    QPointer<VantorView> view_;
};

}  // namespace vantor::ui
