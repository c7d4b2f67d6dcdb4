#pragma once

#include "app/appearance.hpp"
#include "app/notices.hpp"
#include "app/playback.hpp"
#include "app/preferences.hpp"
#include "app/session.hpp"
#include "app/sync.hpp"
#include "base/clock.hpp"
#include "library/nav_history.hpp"
#include "library/query/shelf_order.hpp"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>

namespace vantor {

/// The page that the preference `startup_page` opens.
NavTarget start_page(const Prefs& prefs);

/// The page of one of the sidebar's fixed entries, by its code (0 Albums to 11 Unplayed).
NavTarget sidebar_entry_target(int entry, ViewMode default_view_mode);

/// Which view shows the page: "shelves" (Section 2 to 5), "playlists" (Section 7), "release-types"
/// (every other Section), "browse", "album", "playlist", "search", "tracks", "listening", "settings".
std::string_view page_route(const NavTarget& page);

/// The sidebar entry that marks the page, or none (-1).
int sidebar_active_entry(const NavTarget& page);

/// Where the main window is and what lies over it: the history with every page's scroll, the
/// album opened in place, the overlays, and the server connection form they share with Settings.
///
/// The page that shows the current entry reports its scroll as it moves (`note_scroll`); every
/// move saves that and asks the new page to take its own back (`scroll_restore_requested`).
/// Main thread only.
class Navigator : public QObject {
    Q_OBJECT
    /// The current entry: `page` is its kind (0 Section, 1 Browse, 2 Album, 3 Playlist, 4 Search,
    /// 5 Tracks, 6 Listening, 7 Settings) and the rest its payload.
    Q_PROPERTY(int page READ page NOTIFY page_changed)
    /// The view that shows the current entry (`page_route`).
    Q_PROPERTY(QString route READ route NOTIFY page_changed)
    Q_PROPERTY(int section_kind READ section_kind NOTIFY page_changed)
    Q_PROPERTY(QString page_id READ page_id NOTIFY page_changed)
    Q_PROPERTY(QString search_query READ search_query NOTIFY page_changed)
    Q_PROPERTY(int browse_view_mode READ browse_view_mode NOTIFY page_changed)
    Q_PROPERTY(bool can_go_back READ can_go_back NOTIFY page_changed)
    Q_PROPERTY(bool can_go_forward READ can_go_forward NOTIFY page_changed)
    Q_PROPERTY(int sidebar_entry READ sidebar_entry NOTIFY page_changed)
    /// The pin that the page shows, when it could be one: kind 0 label, 1 artist, 2 playlist; -1 none.
    Q_PROPERTY(int pin_kind READ pin_kind NOTIFY page_changed)
    Q_PROPERTY(QString pin_id READ pin_id NOTIFY page_changed)
    /// Where the page shown now is to be scrolled back to, once it has laid out.
    Q_PROPERTY(double restore_offset READ restore_offset NOTIFY page_changed)
    /// The first item of the page's list at that offset, where its list keeps one.
    Q_PROPERTY(quint64 restore_item READ restore_item NOTIFY page_changed)
    Q_PROPERTY(QString expanded_album READ expanded_album NOTIFY overlays_changed)
    Q_PROPERTY(bool palette_open READ palette_open NOTIFY overlays_changed)
    Q_PROPERTY(bool shortcuts_open READ shortcuts_open NOTIFY overlays_changed)
    Q_PROPERTY(bool eq_open READ eq_open NOTIFY overlays_changed)
    Q_PROPERTY(bool queue_open READ queue_open NOTIFY overlays_changed)
    Q_PROPERTY(bool server_setup_open READ server_setup_open NOTIFY overlays_changed)
    Q_PROPERTY(bool server_connecting READ server_connecting NOTIFY server_form_changed)
    Q_PROPERTY(QString server_error READ server_error NOTIFY server_form_changed)
    /// The connection form's three inputs, one set for the dialog and the settings page alike.
    Q_PROPERTY(
        QString server_url_text READ server_url_text WRITE set_server_url_text NOTIFY server_inputs_changed)
    Q_PROPERTY(QString server_user_text READ server_user_text WRITE set_server_user_text NOTIFY
                   server_inputs_changed)
    Q_PROPERTY(QString server_password_text READ server_password_text WRITE set_server_password_text NOTIFY
                   server_inputs_changed)
    /// What the empty password field says: a blank keeps the stored password only where one is.
    Q_PROPERTY(
        QString server_password_placeholder READ server_password_placeholder NOTIFY server_inputs_changed)
    /// The search page lists every album it found, not only the first ten; each new search resets it.
    Q_PROPERTY(bool search_show_all READ search_show_all NOTIFY search_show_all_changed)

  public:
    Navigator(Session& session, Preferences& preferences, Playback& playback, Appearance& appearance,
              Sync& sync, Notices& notices, const Clock& clock, QObject* parent = nullptr);

    const NavHistory& history() const { return history_; }
    const NavTarget& current() const { return history_.current(); }

    void navigate(NavTarget target);
    /// A `NavTarget` that a view holds in a QVariant (a link, the transport bar); anything else is
    /// ignored.
    Q_INVOKABLE void navigate_to(const QVariant& target);
    Q_INVOKABLE void go_back();
    Q_INVOKABLE void go_forward();
    /// The page's scroll as it stands: the offset down in px and the first item of its list.
    Q_INVOKABLE void note_scroll(double offset, quint64 list_item);

    /// A fixed sidebar entry, by its code.
    Q_INVOKABLE void open_sidebar_entry(int entry);
    /// A pinned label (0), artist (1) or playlist (2).
    Q_INVOKABLE void open_pin(int kind, const QString& id);
    Q_INVOKABLE void open_album(const QString& album_id);
    /// A Browse page of one release type, from the release-type list.
    Q_INVOKABLE void open_release_type(const QString& key);
    Q_INVOKABLE void open_section(int kind);

    /// Typing into the search field: a Search page follows the text; erasing it leaves the page.
    Q_INVOKABLE void search_for(const QString& query);
    /// A saved search: the field takes its query, then the search runs.
    Q_INVOKABLE void run_saved_search(const QString& query);
    Q_INVOKABLE void toggle_search_show_all();

    /// The order of a shelves page, by its section kind (2 to 5). Kept while the program runs and
    /// never written: artists, labels and genres start by name, decades newest first.
    struct ShelfChoice {
        ShelfOrder order = ShelfOrder::Name;
        /// Shuffle only; 0 otherwise.
        std::uint64_t seed = 0;
    };
    ShelfChoice shelf_choice(int kind) const;
    void set_shelf_choice(int kind, ShelfChoice choice);
    /// The text of the shelves' filter box. Another kind of shelves starts unfiltered; returning to
    /// the kind drawn last keeps it, whatever pages were seen in between.
    const QString& shelf_filter() const { return shelf_filter_; }
    void set_shelf_filter(const QString& text);
    /// A shelves page of `kind` is shown.
    void showing_shelves(int kind);

    Q_INVOKABLE void toggle_settings();
    Q_INVOKABLE void toggle_listening();
    /// The listening page's side tab (0 release, 1 up next, 2 lyrics, 3 details): in memory for
    /// the run, kept across pages and tracks.
    int listening_tab() const { return listening_tab_; }
    Q_INVOKABLE void set_listening_tab(int tab);
    Q_INVOKABLE void toggle_shortcuts();
    Q_INVOKABLE void close_shortcuts();
    Q_INVOKABLE void toggle_queue();
    Q_INVOKABLE void toggle_palette();
    /// Ends a scheme shown from the palette too, and gives the focus back to the window.
    Q_INVOKABLE void close_palette();
    Q_INVOKABLE void open_equalizer();
    Q_INVOKABLE void close_equalizer();
    Q_INVOKABLE void set_expanded_album(const QString& album_id);
    /// Closes the palette and the shortcuts reference; the field takes the focus.
    Q_INVOKABLE void focus_search();

    /// Shows the connection dialog over the form as stored, with no refusal left from before.
    Q_INVOKABLE void open_server_setup();
    Q_INVOKABLE void close_server_setup();
    /// The connection form starts again from the stored configuration, with an empty password.
    void refill_server_form();
    /// The connection form's submit: checks the three values and starts the connection.
    Q_INVOKABLE void submit_server_setup(const QString& url, const QString& user, const QString& password);

    /// The browse layout keys; nothing outside a Browse page.
    Q_INVOKABLE void set_browse_view_mode(int mode);
    /// A Tracks page's new order, kept in its history entry; nothing outside a Tracks page.
    void set_tracks_view(const TracksView& view);
    /// Another page in place of the current one, shown from its top; Back does not bring the old one.
    void replace_page(NavTarget target);

    // The browse page's controls. Each edits the current Browse page in place and closes the album
    // opened in it; none does anything on another page.
    /// `BrowseSortKey::Kind` 0 to 10; the direction stays.
    Q_INVOKABLE void set_browse_sort(int key);
    Q_INVOKABLE void toggle_browse_sort_direction();
    /// A click on a column header of the album table (`AlbumColumn`): the column's order again
    /// reverses it, another column's order starts in that order's own direction.
    Q_INVOKABLE void sort_browse_by_column(int column);
    /// A new order, seeded from the wall clock.
    Q_INVOKABLE void shuffle_browse();
    Q_INVOKABLE void set_browse_group(int group);
    /// A chip of `BrowseFilter::Kind`: `key` for labels, genres and release types, `decade` its first year.
    Q_INVOKABLE void add_browse_filter(int kind, const QString& key, int decade);
    /// An index out of range removes nothing.
    Q_INVOKABLE void remove_browse_filter(int index);
    Q_INVOKABLE void clear_browse_filters();
    /// The state of the current page, when it is a Browse page.
    const BrowseState* browse_state() const { return std::get_if<BrowseState>(&current()); }

    /// Escape outside a text field: closes or leaves the innermost thing. True when it did something.
    Q_INVOKABLE bool collapse();
    /// Escape inside a text field; `field` names it ("search", "server-url" or another). Closes the
    /// innermost dialog over the field (true), or else lets go of the field, the search field
    /// emptied with its search (false).
    Q_INVOKABLE bool input_escape(const QString& field);

    int page() const { return static_cast<int>(current().index()); }
    QString route() const { return QString::fromLatin1(page_route(current())); }
    int section_kind() const;
    QString page_id() const;
    QString search_query() const;
    int browse_view_mode() const;
    bool can_go_back() const { return history_.index() > 0; }
    bool can_go_forward() const { return history_.index() + 1 < history_.size(); }
    int sidebar_entry() const { return sidebar_active_entry(current()); }
    int pin_kind() const;
    QString pin_id() const;
    double restore_offset() const { return history_.current_scroll().offset; }
    quint64 restore_item() const { return history_.current_scroll().list_item; }
    QString expanded_album() const { return QString::fromStdString(expanded_album_); }
    bool palette_open() const { return palette_open_; }
    bool shortcuts_open() const { return shortcuts_open_; }
    bool eq_open() const { return eq_open_; }
    bool queue_open() const { return queue_open_; }
    bool server_setup_open() const { return server_setup_open_; }
    bool server_connecting() const { return sync_.connecting(); }
    QString server_error() const { return QString::fromStdString(server_error_); }
    /// Whether the last connection attempt failed; the next one starts afresh.
    bool server_connect_failed() const { return connect_failed_; }
    QString server_url_text() const { return server_url_text_; }
    QString server_user_text() const { return server_user_text_; }
    QString server_password_text() const { return server_password_text_; }
    QString server_password_placeholder() const;
    void set_server_url_text(const QString& text);
    void set_server_user_text(const QString& text);
    void set_server_password_text(const QString& text);
    bool search_show_all() const { return search_show_all_; }

  signals:
    void page_changed();
    void listening_tab_changed();
    void overlays_changed();
    void server_form_changed();
    void search_show_all_changed();
    void shelves_changed();
    /// The page shown now takes this scroll: the offset down in px and, where it applies, its list's
    /// first item.
    void scroll_restore_requested(double offset, quint64 list_item, bool list_position_applies);
    /// The search field shows this text; its change that follows is no typing.
    void search_text_requested(const QString& text);
    void search_focus_requested();
    /// The keyboard focus goes back to the window.
    void root_focus_requested();
    /// `navigate` was asked for this page, also when it is the page shown.
    void going_to(const vantor::NavTarget& target);
    /// The connection dialog opens over the window: a dialog of the playlists gives way to it.
    void server_setup_opening();
    void server_inputs_changed();
    /// The password input was emptied: a shown password is hidden again.
    void server_password_cleared();

  private:
    void moved(NavMove move);
    void clear_server_password();
    /// Applies a browse edit, then closes the album opened in place.
    void edit_browse(const std::function<void(BrowseState&)>& edit);
    /// After an edit of the current Browse page in place, when there was one.
    void browse_edited(bool edited);
    void restore_scroll();
    void leaving_page();
    void set_overlay(bool& flag, bool open);
    /// A scheme shown for a moment gives way to the chosen one.
    void end_scheme_preview();
    void connected();
    void refuse_server_setup(std::string message);
    void sync_search_field();

    Session& session_;
    Preferences& preferences_;
    Playback& playback_;
    Appearance& appearance_;
    Sync& sync_;
    Notices& notices_;
    const Clock& clock_;
    NavHistory history_;
    ScrollRecord live_scroll_;
    std::string expanded_album_;
    bool palette_open_ = false;
    bool shortcuts_open_ = false;
    bool eq_open_ = false;
    bool queue_open_ = false;
    bool server_setup_open_ = false;
    std::string server_error_;
    QString server_url_text_;
    QString server_user_text_;
    QString server_password_text_;
    /// The attempt under way failed, so its end is no success.
    bool connect_failed_ = false;
    /// The attempt under way was started from the dialog, which its success closes.
    bool connect_from_dialog_ = false;
    bool search_show_all_ = false;
    std::array<ShelfChoice, 4> shelf_choices_{{{}, {}, {}, {ShelfOrder::Newest, 0}}};
    QString shelf_filter_;
    int last_shelves_kind_ = 0;
    int listening_tab_ = 0;
};

}  // namespace vantor
