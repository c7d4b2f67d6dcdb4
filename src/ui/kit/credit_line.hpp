#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <span>

// How a credit of several names fits one line: the names that fit whole, then how many more there
// are, as a label cell counts its further labels ("A, B +3").

namespace vantor::ui {

struct CreditFit {
    /// How many names, from the first, the line shows.
    int shown = 0;
    /// The room of the first name, which is cut to it when even it can't be whole.
    double first_room = 0;

    friend bool operator==(const CreditFit&, const CreditFit&) = default;
};

/// Names `natural_px` wide, each after the first behind a separator `separator_px` wide, in `room_px`:
/// all of them where they fit; else the most from the first that fit with the " +N" of the rest
/// after them (`more_px` of N); else the first alone, in what its " +N" leaves.
CreditFit fit_credit_line(std::span<const double> natural_px, double separator_px,
                          const std::function<double(int more)>& more_px, double room_px);

/// " +3": the names the line leaves out.
QString more_names_text(int more);

/// The fit of one credit's line, in its font. Main thread only.
class CreditLine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// How many names the credit holds; a name without a width yet counts as 0 px.
    Q_PROPERTY(int count READ count WRITE set_count NOTIFY changed)
    /// Each name's width as drawn, by index.
    Q_PROPERTY(QVariantList widths READ widths WRITE set_widths NOTIFY changed)
    Q_PROPERTY(double separator READ separator WRITE set_separator NOTIFY changed)
    /// The font of the " +N" text.
    Q_PROPERTY(QFont font READ font WRITE set_font NOTIFY changed)
    Q_PROPERTY(double room READ room WRITE set_room NOTIFY changed)
    Q_PROPERTY(int shown READ shown NOTIFY changed)
    Q_PROPERTY(double first_room READ first_room NOTIFY changed)

  public:
    using QObject::QObject;

    int count() const { return count_; }
    void set_count(int count);
    QVariantList widths() const { return widths_; }
    void set_widths(const QVariantList& widths);
    double separator() const { return separator_; }
    void set_separator(double separator);
    QFont font() const { return font_; }
    void set_font(const QFont& font);
    double room() const { return room_; }
    void set_room(double room);
    int shown() const { return fit_.shown; }
    double first_room() const { return fit_.first_room; }

    Q_INVOKABLE QString more_text(int more) const { return more_names_text(more); }

  signals:
    void changed();

  private:
    void refit();

    int count_ = 0;
    QVariantList widths_;
    double separator_ = 0;
    QFont font_;
    double room_ = 0;
    CreditFit fit_;
};

}  // namespace vantor::ui
