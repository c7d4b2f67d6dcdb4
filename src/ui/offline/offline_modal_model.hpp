/*
 * Presents one optional set of texts to QML; its presence is also what opens the modal, so the
 * open state and the wording share a single change signal.
 */
#pragma once

#include "app/vantor_view.hpp"
#include "ui/offline/offline_texts.hpp"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// The texts of the offline confirm modal for the question that is pending. Main thread only.
class OfflineModalModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString confirm_label READ confirm_label NOTIFY changed)
    Q_PROPERTY(bool danger READ danger NOTIFY changed)

  public:
    using QObject::QObject;

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);

    bool open() const { return texts_.has_value(); }
    QString caption() const;
    QString title() const;
    QString summary() const;
    QString description() const;
    QString confirm_label() const;
    bool danger() const { return texts_ && texts_->danger; }

  signals:
    void view_changed();
    void changed();

  private:
    void refresh();

    // A view destroyed elsewhere reads as null here instead of dangling.
    QPointer<VantorView> view_;
    // Empty while no question is pending, which makes open() and danger() false.
    std::optional<ConfirmTexts> texts_;
    // Kept apart from the fixed texts because it also depends on the sync state.
    std::string summary_;
};

}  // namespace vantor::ui
