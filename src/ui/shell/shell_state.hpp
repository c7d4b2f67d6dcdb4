#pragma once

#include "app/vantor_view.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <span>
#include <string>
#include <vector>

namespace vantor::ui {

/// The sidebar is as wide as its widest label, scaled a little and padded, within 140 to 224 px.
/// Only the 24 longest labels are measured. `measure` gives a label's width in px.
double sidebar_width_for(std::span<const std::string> labels,
                         const std::function<double(const std::string&)>& measure);

/// What the frame of the window shows around the page: the navigation bar's crumbs and title, the
/// sidebar's width and its footer line. Derived from the controllers whenever they change.
/// Main thread only.
class ShellState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed)
    /// The crumb labels; a click goes through `open_crumb`.
    Q_PROPERTY(QStringList crumbs READ crumbs NOTIFY bar_changed)
    Q_PROPERTY(QString title READ title NOTIFY bar_changed)
    Q_PROPERTY(bool title_visible READ title_visible NOTIFY bar_changed)
    Q_PROPERTY(double sidebar_width READ sidebar_width NOTIFY changed)
    /// The sidebar's status line, empty for none; `footer_accent` marks it as work under way.
    Q_PROPERTY(QString footer_text READ footer_text NOTIFY changed)
    Q_PROPERTY(bool footer_accent READ footer_accent NOTIFY changed)
    /// The server's libraries as the picker lists them: each a map of `label`, `checked` for the
    /// chosen one, `id` and `one` (false for "All libraries"). Empty when there is one or none.
    Q_PROPERTY(QVariantList library_choices READ library_choices NOTIFY changed)
    Q_PROPERTY(QString library_label READ library_label NOTIFY changed)
    /// One library is asked for, whether or not the server still has it.
    Q_PROPERTY(bool library_chosen READ library_chosen NOTIFY changed)

  public:
    explicit ShellState(QObject* parent = nullptr);

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);

    QStringList crumbs() const { return crumbs_; }
    QString title() const { return title_; }
    bool title_visible() const { return title_visible_; }
    double sidebar_width() const { return sidebar_width_; }
    QString footer_text() const { return footer_text_; }
    bool footer_accent() const { return footer_accent_; }
    QVariantList library_choices() const { return library_choices_; }
    QString library_label() const { return library_label_; }
    bool library_chosen() const { return library_chosen_; }

    Q_INVOKABLE void open_crumb(int index);
    /// A key hint of the reference in this system's words.
    Q_INVOKABLE QString key_hint(const QString& hint) const;
    /// One column of the keyboard reference, each row a pair of its keys (as the Mac writes them)
    /// and what they do: 0 for navigation, 1 for playback and appearance.
    Q_INVOKABLE QVariantList key_reference(int section) const;

  signals:
    void view_changed();
    /// The crumbs or the title.
    void bar_changed();
    /// Anything else.
    void changed();

  private:
    void refresh();
    /// The page changed, which only the bar shows: told only when it shows something else.
    void follow_page();
    void refresh_bar();
    void refresh_sidebar();
    void refresh_library_picker();

    QPointer<VantorView> view_;
    QStringList crumbs_;
    std::vector<NavTarget> crumb_targets_;
    QString title_;
    bool title_visible_ = true;
    double sidebar_width_ = 140;
    QString footer_text_;
    bool footer_accent_ = false;
    QVariantList library_choices_;
    QString library_label_;
    bool library_chosen_ = false;
};

}  // namespace vantor::ui
