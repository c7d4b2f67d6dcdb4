/*
 * Hands the Settings page its texts and values as QML properties, worked out from the VantorView
 * that QML must supply as `view`. The inline getters go through prefs() on each call and keep no
 * copy, so a read gives the preference as it stands at that moment. Apart from `view` and the five
 * constant texts, every property shares the one `changed` signal, so a single emission makes QML
 * read them afresh. The free functions above the class build their texts from plain arguments and
 * need neither a model nor a view.
 */
#pragma once

#include "app/vantor_view.hpp"
#include "ui/theme/color.hpp"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vantor::ui {

/// "+3 dB", "+0 dB", "-2 dB" (`signed_plus`), or "0 dB", "-3 dB".
std::string gain_step_text(int db, bool signed_plus);

/// "CONFIGURATION · Nord · DARK".
std::string settings_caption(ColorScheme scheme);

/// "#1A2B3C on Plain themes · …", or the line for no custom accent.
std::string custom_accent_description(std::optional<Rgb> accent);

/// "NOT CONFIGURED — …", or "CONNECTED · url · user (…)" with the library's counts.
std::string server_status_text(const std::optional<Config>& config, bool signed_in, std::size_t albums,
                               std::size_t tracks, std::size_t playlists);

/// "12 files · 1.0 MB".
std::string cache_stats_text(const DirStats& stats);

/// The texts and values of the Settings page, read afresh whenever the preferences, the scheme
/// shown, the settings tasks, the library or the connection change. Clicks go straight to the
/// controllers. Main thread only; nothing until it has a root.
class SettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed REQUIRED)

    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(int shown_scheme READ shown_scheme NOTIFY changed)

    Q_PROPERTY(QString output_device READ output_device NOTIFY changed)
    Q_PROPERTY(bool output_default READ output_default NOTIFY changed)
    Q_PROPERTY(QStringList devices READ devices NOTIFY changed)
    Q_PROPERTY(int replay_gain READ replay_gain NOTIFY changed)
    Q_PROPERTY(int rg_preamp READ rg_preamp NOTIFY changed)
    Q_PROPERTY(int rg_fallback READ rg_fallback NOTIFY changed)
    Q_PROPERTY(QString rg_preamp_text READ rg_preamp_text NOTIFY changed)
    Q_PROPERTY(QString rg_fallback_text READ rg_fallback_text NOTIFY changed)
    Q_PROPERTY(bool eq_enabled READ eq_enabled NOTIFY changed)
    Q_PROPERTY(QString eq_label READ eq_label NOTIFY changed)
    Q_PROPERTY(bool prefetch READ prefetch NOTIFY changed)
    Q_PROPERTY(int queue_end READ queue_end NOTIFY changed)
    Q_PROPERTY(int seek_step READ seek_step NOTIFY changed)
    Q_PROPERTY(QString seek_description READ seek_description NOTIFY changed)
    Q_PROPERTY(int preview_start READ preview_start NOTIFY changed)

    Q_PROPERTY(int scheme READ scheme NOTIFY changed)
    Q_PROPERTY(int scheme_preview READ scheme_preview NOTIFY changed)
    Q_PROPERTY(QVariantList schemes READ schemes NOTIFY changed)
    Q_PROPERTY(bool plain_scheme READ plain_scheme NOTIFY changed)
    Q_PROPERTY(bool has_custom_accent READ has_custom_accent NOTIFY changed)
    Q_PROPERTY(QColor custom_accent READ custom_accent NOTIFY changed)
    Q_PROPERTY(QString accent_description READ accent_description NOTIFY changed)
    Q_PROPERTY(int density READ density NOTIFY changed)
    Q_PROPERTY(bool show_catno READ show_catno NOTIFY changed)
    Q_PROPERTY(bool sleeve_ink READ sleeve_ink NOTIFY changed)
    Q_PROPERTY(QString sleeve_description READ sleeve_description NOTIFY changed)

    Q_PROPERTY(int startup_page READ startup_page NOTIFY changed)
    Q_PROPERTY(int view_mode READ view_mode NOTIFY changed)
    Q_PROPERTY(bool scrobble READ scrobble NOTIFY changed)
    Q_PROPERTY(bool menubar READ menubar NOTIFY changed)

    Q_PROPERTY(bool signed_in READ signed_in NOTIFY changed)
    Q_PROPERTY(QString server_status READ server_status NOTIFY changed)

    Q_PROPERTY(QString offline_summary READ offline_summary NOTIFY changed)
    Q_PROPERTY(QString offline_size READ offline_size NOTIFY changed)
    Q_PROPERTY(bool offline_stored READ offline_stored NOTIFY changed)
    Q_PROPERTY(bool offline_clearing READ offline_clearing NOTIFY changed)
    Q_PROPERTY(QString art_stats READ art_stats NOTIFY changed)
    Q_PROPERTY(QString wave_stats READ wave_stats NOTIFY changed)
    Q_PROPERTY(QString stream_stats READ stream_stats NOTIFY changed)

    // The texts that name what this system calls its sound output, its password store, its menu
    // bar and its option key.
    Q_PROPERTY(QString output_description READ output_description CONSTANT)
    Q_PROPERTY(QString preview_description READ preview_description CONSTANT)
    Q_PROPERTY(QString password_caption READ password_caption CONSTANT)
    Q_PROPERTY(QString menubar_label READ menubar_label CONSTANT)
    Q_PROPERTY(QString menubar_description READ menubar_description CONSTANT)

  public:
    using QObject::QObject;

    // Gives null before a view is set, and again once the view has been destroyed, because the
    // QPointer clears itself.
    VantorView* view() const { return view_; }
    // The property is REQUIRED, so QML has to bind it where it creates the model; leaving it out
    // is an error at creation, not a model without a view.
    void set_view(VantorView* view);

    QString caption() const;
    int shown_scheme() const;

    // These five back the CONSTANT properties: QML doesn't watch them for changes, so their texts
    // must not depend on the preferences or the view. Being static, they have no model to read
    // from anyway.
    static QString output_description();
    static QString preview_description();
    static QString password_caption();
    static QString menubar_label();
    static QString menubar_description();

    QString output_device() const;
    // True exactly when no device is stored. It doesn't look at devices(), so a stored device that
    // isn't in that list still gives false here.
    bool output_default() const { return !prefs().output_device.has_value(); }
    QStringList devices() const;
    // The choice goes out as its underlying number, as do queue_end, scheme, density, startup_page
    // and view_mode. QML that compares or indexes by such a number depends on the values of the
    // enumerators, so reordering them changes what the page shows.
    int replay_gain() const { return static_cast<int>(prefs().replay_gain); }
    int rg_preamp() const { return prefs().rg_preamp_db; }
    int rg_fallback() const { return prefs().rg_fallback_db; }
    QString rg_preamp_text() const;
    QString rg_fallback_text() const;
    bool eq_enabled() const { return prefs().eq.enabled; }
    QString eq_label() const;
    bool prefetch() const { return prefs().prefetch_enabled; }
    int queue_end() const { return static_cast<int>(prefs().queue_end); }
    // The stored number as it is. The key dispatcher raises anything below 1 to one second when it
    // seeks, so a stored 0 reads as 0 here while the arrow keys move by 1 second.
    int seek_step() const { return prefs().seek_step_secs; }
    QString seek_description() const;
    int preview_start() const { return prefs().preview_start_pct; }

    int scheme() const { return static_cast<int>(prefs().scheme); }
    int scheme_preview() const;
    QVariantList schemes() const;
    bool plain_scheme() const;
    // Tests that a colour is stored, not what it is: black, with all its channels at 0, still
    // counts as a custom accent.
    bool has_custom_accent() const { return prefs().custom_accent.has_value(); }
    QColor custom_accent() const;
    QString accent_description() const;
    int density() const { return static_cast<int>(prefs().density); }
    bool show_catno() const { return prefs().show_catno; }
    bool sleeve_ink() const { return prefs().sleeve_ink; }
    QString sleeve_description() const;

    int startup_page() const { return static_cast<int>(prefs().startup_page); }
    int view_mode() const { return static_cast<int>(prefs().default_view_mode); }
    bool scrobble() const { return prefs().scrobble_enabled; }
    bool menubar() const { return prefs().menubar_enabled; }

    bool signed_in() const;
    QString server_status() const;

    QString offline_summary() const;
    QString offline_size() const;
    /// Anything to remove: kept targets, files, bytes or plays that wait.
    bool offline_stored() const;
    bool offline_clearing() const;
    QString art_stats() const;
    QString wave_stats() const;
    QString stream_stats() const;

    /// A picked colour becomes the custom accent; an invalid or transparent one (a cleared picker)
    /// removes it.
    Q_INVOKABLE void pick_accent(const QColor& colour);

  signals:
    void view_changed();
    // A getter that begins to depend on a new source needs that source to emit this signal too;
    // otherwise QML goes on showing the value it read last.
    void changed();

  private:
    // Returns a reference that the inline getters read through, so it has to name an object that
    // outlives the call, also while view_ is null.
    const Prefs& prefs() const;

    // Not owned. The pointer turns null by itself when the view is destroyed, without any signal
    // from this class, so code that uses it has to check it on each use.
    QPointer<VantorView> view_;
};

}  // namespace vantor::ui
