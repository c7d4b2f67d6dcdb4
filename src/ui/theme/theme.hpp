#pragma once

#include "ui/theme/color_scheme.hpp"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vantor::ui {

/// The installed look: colour roles, font families and sizes, read by every view at draw time.
/// The one singleton of the views. Main thread only.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(int scheme READ scheme NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor raised READ raised NOTIFY changed)
    Q_PROPERTY(QColor hover READ hover NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    Q_PROPERTY(QColor text READ text NOTIFY changed)
    Q_PROPERTY(QColor muted READ muted NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor on_accent READ on_accent NOTIFY changed)
    Q_PROPERTY(QColor second_accent READ second_accent NOTIFY changed)
    Q_PROPERTY(QColor accent_tint READ accent_tint NOTIFY changed)
    Q_PROPERTY(QColor selection READ selection NOTIFY changed)
    Q_PROPERTY(QColor overlay READ overlay NOTIFY changed)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY changed)
    // Roles that the pages name and the schemes have no slot of their own for, on the nearest slot.
    Q_PROPERTY(QColor card READ raised NOTIFY changed)
    Q_PROPERTY(QColor muted_background READ surface NOTIFY changed)
    Q_PROPERTY(QColor list_hover READ hover NOTIFY changed)
    Q_PROPERTY(QColor status_background READ surface NOTIFY changed)
    Q_PROPERTY(QColor status_foreground READ text NOTIFY changed)
    Q_PROPERTY(QString text_family READ text_family NOTIFY changed)
    Q_PROPERTY(QString mono_family READ mono_family NOTIFY changed)
    Q_PROPERTY(QString display_family READ display_family NOTIFY changed)
    Q_PROPERTY(QString serif_family READ serif_family NOTIFY changed)
    Q_PROPERTY(QString compact_family READ compact_family NOTIFY changed)
    Q_PROPERTY(QString heading_family READ heading_family NOTIFY changed)
    Q_PROPERTY(double rem_size READ rem_px CONSTANT)

  public:
    /// 1 rem, for every scheme.
    static constexpr double rem_size_px = 13.5;

    /// The process's theme, installed with Plain Dark until the first `apply`. Made on first use,
    /// which must come after the application object, since it asks for the installed fonts.
    static Theme& instance();
    static Theme* create(QQmlEngine* engine, QJSEngine* script_engine);

    /// Installs a scheme, resolving the font stacks first if they are not yet resolved.
    void apply(ColorScheme scheme, std::optional<Rgb> custom_accent, std::optional<AccentPair> cover_accent);

    const ThemeColors& colors() const { return colors_; }

    /// `rem` rem in px, unrounded, for lengths.
    Q_INVOKABLE double rem(double rem) const { return rem * rem_size_px; }

    /// A font size in whole pixels: the one place where sizes are rounded, so that drawing and
    /// measuring agree.
    Q_INVOKABLE int font_px(double size) const;

    /// The width `text` takes in `font` once cut with "…" to fit `room` px: where a cut text ends.
    Q_INVOKABLE double cut_text_width(const QString& text, const QFont& font, double room) const;

    /// Colour with its alpha multiplied by `fraction`.
    Q_INVOKABLE QColor alpha(const QColor& colour, double fraction) const;

    /// A track table's row height at a density, for the table and for a page that keeps the
    /// table's room before the table is made.
    Q_INVOKABLE double track_row_height(int density) const;

    bool dark() const { return colors_.dark; }
    int scheme() const { return static_cast<int>(scheme_); }
    QColor background() const { return colour(colors_.background); }
    QColor surface() const { return colour(colors_.surface); }
    QColor raised() const { return colour(colors_.raised); }
    QColor hover() const { return colour(colors_.hover); }
    QColor border() const { return colour(colors_.border); }
    QColor text() const { return colour(colors_.text); }
    QColor muted() const { return colour(colors_.muted); }
    QColor accent() const { return colour(colors_.accent); }
    QColor on_accent() const { return colour(colors_.on_accent); }
    QColor second_accent() const { return colour(colors_.second_accent); }
    QColor accent_tint() const { return colour(colors_.accent_tint); }
    QColor selection() const { return colour(colors_.selection, colors_.selection_alpha); }
    QColor overlay() const { return colour(colors_.overlay, colors_.overlay_alpha); }
    QColor shadow() const { return colour(0x000000, colors_.shadow_alpha); }
    QString text_family() const { return families_[0]; }
    QString mono_family() const { return families_[1]; }
    QString display_family() const { return families_[2]; }
    QString serif_family() const { return families_[3]; }
    QString compact_family() const { return families_[4]; }
    QString heading_family() const { return families_[5]; }
    double rem_px() const { return rem_size_px; }

    static QColor colour(Rgb rgb, float alpha = 1.0F);

  signals:
    void changed();

  private:
    Theme();

    ColorScheme scheme_ = ColorScheme::PlainDark;
    ThemeColors colors_;
    QString families_[6];
};

}  // namespace vantor::ui
