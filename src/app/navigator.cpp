/*
 * Holds the page history, the overlays, the shelf and search state and the server form, and turns
 * user actions into changes of these. A page change hands the live scroll position to the history,
 * then `moved` resets what belongs to one page, restores the scroll and signals the views.
 * Connecting spans several events: a submit passes the form to `Sync`, whose signals later record
 * a failure or finish the attempt. `collapse` and `input_escape` undo one layer at a time.
 */
#include "app/navigator.hpp"

#include "app/column_prefs.hpp"
#include "app/server_url.hpp"
#include "base/overloaded.hpp"
#include "base/text.hpp"

namespace vantor {

namespace {

/// The entries of the sidebar, by the codes that it and the navigation bar share.
enum Entry : int {
    // The codes from Artists to Playlists are cast to `SectionKind` and back, so they must keep
    // the values of that enum.
    Albums = 0,
    Tracks = 1,
    Artists = 2,
    Labels = 3,
    Genres = 4,
    Years = 5,
    ReleaseTypes = 6,
    Playlists = 7,
    Favourites = 8,
    RecentlyAdded = 9,
    RecentlyPlayed = 10,
    Unplayed = 11,
};

/// The address that the connection form offers before any server was configured.
constexpr std::string_view local_server_url = "http://127.0.0.1:4533";

}  // namespace

NavTarget start_page(const Prefs& prefs) {
    using Kind = BrowseSortKey::Kind;
    switch (prefs.startup_page) {
        case StartupPage::Labels: return SectionKind::Labels;
        case StartupPage::Albums: return browse_of(Kind::Artist, false, {}, prefs.default_view_mode);
        case StartupPage::Recent: return browse_of(Kind::Added, true, {}, prefs.default_view_mode);
        case StartupPage::Tracks: return TracksView::all_tracks();
        case StartupPage::Artists: return SectionKind::Artists;
        case StartupPage::Favourites: return TracksView::favourite_tracks();
    }
    return SectionKind::Labels;
}

NavTarget sidebar_entry_target(int entry, ViewMode mode) {
    using Kind = BrowseSortKey::Kind;
    using Scope = BrowseScope::Kind;
    switch (entry) {
        case Albums: return browse_of(Kind::Artist, false, {}, mode);
        case Tracks: return TracksView::all_tracks();
        case Favourites: return TracksView::favourite_tracks();
        case RecentlyAdded: return browse_of(Kind::Added, true, {}, mode);
        case RecentlyPlayed:
            return browse_of(Kind::LastPlayed, true, BrowseScope::of(Scope::RecentlyPlayed), mode);
        case Unplayed: return browse_of(Kind::Added, true, BrowseScope::of(Scope::Unplayed), mode);
        // The remaining entries are sections with the same number. The cast takes any number, so
        // the range is checked by the caller, as `open_sidebar_entry` does.
        default: return static_cast<SectionKind>(entry);
    }
}

std::string_view page_route(const NavTarget& page) {
    return std::visit(Overloaded{
                          [](SectionKind kind) -> std::string_view {
                              // A range test on the enum's order: a kind moved into or out of the
                              // span from Artists to Years changes which page draws it.
                              if (kind >= SectionKind::Artists && kind <= SectionKind::Years)
                                  return "shelves";
                              return kind == SectionKind::Playlists ? "playlists" : "release-types";
                          },
                          [](const BrowseState&) -> std::string_view { return "browse"; },
                          [](const AlbumPage&) -> std::string_view { return "album"; },
                          [](const PlaylistPage&) -> std::string_view { return "playlist"; },
                          [](const SearchPage&) -> std::string_view { return "search"; },
                          [](const TracksView&) -> std::string_view { return "tracks"; },
                          [](const ListeningPage&) -> std::string_view { return "listening"; },
                          [](const SettingsPage&) -> std::string_view { return "settings"; },
                      },
                      page);
}

int sidebar_active_entry(const NavTarget& page) {
    using Scope = BrowseScope::Kind;
    return std::visit(Overloaded{
                          [](SectionKind kind) { return static_cast<int>(kind); },
                          [](const PlaylistPage&) { return static_cast<int>(Playlists); },
                          [](const TracksView& tracks) {
                              return static_cast<int>(tracks.favourites_only ? Favourites : Tracks);
                          },
                          [](const BrowseState& browse) {
                              switch (browse.scope.kind) {
                                  case Scope::All:
                                      // Albums and Recently added are both unscoped, so only the
                                      // order tells them apart. Sorting the album page by Added,
                                      // descending, therefore lights Recently added; flipping it
                                      // to ascending lights Albums again.
                                      return static_cast<int>(
                                          browse.sort.kind == BrowseSortKey::Kind::Added && browse.descending
                                              ? RecentlyAdded
                                              : Albums);
                                  // A page narrowed to one label, artist, genre and so on lights
                                  // the section it belongs to, not Albums.
                                  case Scope::Label: return static_cast<int>(Labels);
                                  case Scope::Artist: return static_cast<int>(Artists);
                                  case Scope::Genre: return static_cast<int>(Genres);
                                  case Scope::Decade: return static_cast<int>(Years);
                                  case Scope::ReleaseType: return static_cast<int>(ReleaseTypes);
                                  case Scope::Favourites: return static_cast<int>(Favourites);
                                  case Scope::Unplayed: return static_cast<int>(Unplayed);
                                  case Scope::RecentlyPlayed: return static_cast<int>(RecentlyPlayed);
                              }
                              // For a kind that matches no case; -1 lights no entry.
                              return -1;
                          },
                          [](const auto&) { return -1; },
                      },
                      page);
}

Navigator::Navigator(Session& session, Preferences& preferences, Playback& playback, Appearance& appearance,
                     Sync& sync, Notices& notices, const Clock& clock, QObject* parent)
    : QObject(parent),
      session_(session),
      preferences_(preferences),
      playback_(playback),
      appearance_(appearance),
      sync_(sync),
      notices_(notices),
      clock_(clock),
      history_(start_page(preferences.prefs())) {
    refill_server_form();
    connect(&sync_, &Sync::connecting_changed, this, [this] {
        emit server_form_changed();
        // The start of an attempt is signalled here too, and needs only the form's redraw.
        if (sync_.connecting()) return;
        // A failure is told right after the attempt ends; what ends without one went through.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked at once, the flag would still be false from the submit, and a failed
                // attempt would be taken for a success: its error cleared and the typed text
                // replaced.
                if (!connect_failed_) connected();
            },
            Qt::QueuedConnection);
    });
    connect(&sync_, &Sync::connect_failed, this, [this](const QString& text) {
        // Stays set until the next submit resets it, so the queued check finds it.
        connect_failed_ = true;
        server_error_ = text.toStdString();
        emit server_form_changed();
    });
    // The pages of another server's library mean nothing here: the history starts again, on
    // Settings when that is where the switch was made.
    connect(&sync_, &Sync::server_switched, this, [this] {
        // Read before the history is replaced, which changes the current page.
        const bool on_settings = std::holds_alternative<SettingsPage>(current());
        history_ = NavHistory(on_settings ? NavTarget(SettingsPage{}) : start_page(preferences_.prefs()));
        expanded_album_.clear();
        // Also replaces the live scroll position, so the offset of the old server's page isn't
        // recorded for the new one.
        restore_scroll();
        emit page_changed();
        emit overlays_changed();
    });
}

int Navigator::section_kind() const {
    const auto* kind = std::get_if<SectionKind>(&current());
    return kind != nullptr ? static_cast<int>(*kind) : -1;
}

// The codes are those `open_pin` takes: 0 for a label, 1 for an artist, 2 for a playlist, and -1
// for a page that can't be pinned. A label scope with an empty key has no id to pin, so it gives
// -1.
int Navigator::pin_kind() const {
    if (std::holds_alternative<PlaylistPage>(current())) return 2;
    const auto* browse = std::get_if<BrowseState>(&current());
    if (browse == nullptr) return -1;
    if (browse->scope.kind == BrowseScope::Kind::Artist) return 1;
    if (browse->scope.kind == BrowseScope::Kind::Label && !browse->scope.key.empty()) return 0;
    return -1;
}

QString Navigator::pin_id() const {
    // Needed because other browse pages have a scope key too: a genre page would otherwise give
    // its genre as a pin's id.
    if (pin_kind() < 0) return {};
    if (const auto* browse = std::get_if<BrowseState>(&current()))
        return QString::fromStdString(browse->scope.key);
    // Only a playlist page gets this far.
    return page_id();
}

QString Navigator::page_id() const {
    if (const auto* album = std::get_if<AlbumPage>(&current()))
        return QString::fromStdString(album->album_id);
    if (const auto* list = std::get_if<PlaylistPage>(&current()))
        return QString::fromStdString(list->playlist_id);
    return {};
}

QString Navigator::search_query() const {
    const auto* search = std::get_if<SearchPage>(&current());
    return search != nullptr ? QString::fromStdString(search->query) : QString();
}

int Navigator::browse_view_mode() const {
    const auto* browse = std::get_if<BrowseState>(&current());
    return browse != nullptr ? static_cast<int>(browse->view_mode) : -1;
}

void Navigator::note_scroll(double offset, quint64 list_item) {
    // The position is only held here; the next move hands it to the history for the page being
    // left. An offset above the top counts as 0.
    live_scroll_.offset = static_cast<float>(std::max(offset, 0.0));
    live_scroll_.list_item = list_item;
}

void Navigator::restore_scroll() {
    const ScrollRestore restore = history_.restore();
    // Taken as the live position at once, so leaving again before any scrolling records this
    // page's place and not that of the page before it.
    live_scroll_ = restore.record;
    emit scroll_restore_requested(restore.record.offset, restore.record.list_item,
                                  restore.list_position_applies);
}

void Navigator::leaving_page() {
    // Looks at the current page, so it has to run before the history moves.
    if (std::holds_alternative<SettingsPage>(current())) clear_server_password();
}

void Navigator::moved(NavMove move) {
    if (move == NavMove::None) return;
    expanded_album_.clear();
    // Any other result that isn't None still collapses the expanded album and tells the views, but
    // leaves the scroll and the search field alone.
    if (move == NavMove::Moved) {
        // The settings page's password input is empty whenever the page is come to.
        if (std::holds_alternative<SettingsPage>(current())) clear_server_password();
        restore_scroll();
        sync_search_field();
    }
    emit page_changed();
    emit overlays_changed();
}

void Navigator::sync_search_field() {
    // The query is empty on every page but the search, so moving to another page empties the
    // field.
    emit search_text_requested(search_query());
}

void Navigator::navigate(NavTarget target) {
    if (const auto* album = std::get_if<AlbumPage>(&target); album != nullptr && album->album_id.empty())
        return;
    // Sent before the history changes, and also when the target is the page already shown.
    emit going_to(target);
    // Going to the page already shown isn't leaving it, so a typed password isn't dropped by this
    // step.
    if (target != current()) leaving_page();
    // A result opened from the search leaves the search field: the keys go back to the window.
    const bool leaves_search =
        std::holds_alternative<SearchPage>(current()) && !std::holds_alternative<SearchPage>(target);
    // Comes after the tests above because it moves from the target.
    moved(history_.navigate(std::move(target), live_scroll_));
    // Waits until the page has changed, so the focus goes to the window with the new page in
    // place.
    if (leaves_search) emit root_focus_requested();
}

void Navigator::go_back() {
    // Whether the history can move is known only afterwards, when the settings page is no longer
    // current, so this is noted first. A move that fails leaves the typed password alone.
    const bool from_settings = std::holds_alternative<SettingsPage>(current());
    const NavMove move = history_.back(live_scroll_);
    if (move == NavMove::Moved && from_settings) clear_server_password();
    moved(move);
}

void Navigator::go_forward() {
    // Noted before the move for the same reason as in `go_back`.
    const bool from_settings = std::holds_alternative<SettingsPage>(current());
    const NavMove move = history_.forward(live_scroll_);
    if (move == NavMove::Moved && from_settings) clear_server_password();
    moved(move);
}

void Navigator::open_sidebar_entry(int entry) {
    // Guards the cast in `sidebar_entry_target`, which takes any number.
    if (entry < Albums || entry > Unplayed) return;
    navigate(sidebar_entry_target(entry, preferences_.prefs().default_view_mode));
}

void Navigator::open_pin(int kind, const QString& id) {
    using Sort = BrowseSortKey::Kind;
    using Scope = BrowseScope::Kind;
    const ViewMode mode = preferences_.prefs().default_view_mode;
    // The kinds are the codes `pin_kind` gives; any other does nothing. A label's albums come by
    // CatNo and an artist's by Year, both ascending.
    switch (kind) {
        case 0:
            navigate(browse_of(Sort::CatNo, false, BrowseScope::of(Scope::Label, id.toStdString()), mode));
            break;
        case 1:
            navigate(browse_of(Sort::Year, false, BrowseScope::of(Scope::Artist, id.toStdString()), mode));
            break;
        case 2: navigate(PlaylistPage{id.toStdString()}); break;
        default: break;
    }
}

void Navigator::open_album(const QString& album_id) {
    navigate(AlbumPage{album_id.toStdString()});
}

void Navigator::open_release_type(const QString& key) {
    // Opens as a grid whatever view mode the preferences name, unlike pins and sidebar entries.
    navigate(browse_of(BrowseSortKey::Kind::Artist, false,
                       BrowseScope::of(BrowseScope::Kind::ReleaseType, key.toStdString()), ViewMode::Grid));
}

void Navigator::open_section(int kind) {
    // Lets through 2 to 7, the codes that are also sections. Albums, tracks and the recent lists
    // have targets of their own and go through `open_sidebar_entry`.
    if (kind < Artists || kind > Playlists) return;
    navigate(static_cast<SectionKind>(kind));
}

void Navigator::search_for(const QString& typed) {
    expanded_album_.clear();
    // Each edit of the query starts with the shortened results again.
    if (search_show_all_) {
        search_show_all_ = false;
        emit search_show_all_changed();
    }
    const std::string query = typed.toStdString();
    const bool on_search = std::holds_alternative<SearchPage>(current());
    // Text that isn't blank leads from another page to the search, so that page is left while it
    // is still current. Blank text typed elsewhere leaves nothing, and a password typed on the
    // settings page stays.
    if (!trim(query).empty() && !on_search) leaving_page();
    const SearchEdit edit = history_.type_search(query, live_scroll_);
    // Other edits stay on their page, and its scroll position with them.
    if (edit == SearchEdit::Pushed || edit == SearchEdit::Left) restore_scroll();
    // Leaving one search can uncover an older search page, and the field then has to show that
    // page's query instead of the text just typed.
    if (edit == SearchEdit::Left && std::holds_alternative<SearchPage>(current())) sync_search_field();
    emit page_changed();
    emit overlays_changed();
}

void Navigator::run_saved_search(const QString& query) {
    emit search_text_requested(query);
    search_for(query);
}

void Navigator::toggle_search_show_all() {
    search_show_all_ = !search_show_all_;
    emit search_show_all_changed();
}

namespace {

std::optional<std::size_t> shelf_slot(int kind) {
    // The kinds from Artists to Years, 2 to 5, take the slots 0 to 3: Genres, 4, is slot 2. Other
    // kinds have no slot; reading one gives the default choice and setting one does nothing.
    if (kind < 2 || kind > 5) return std::nullopt;
    return static_cast<std::size_t>(kind - 2);
}

}  // namespace

Navigator::ShelfChoice Navigator::shelf_choice(int kind) const {
    const auto slot = shelf_slot(kind);
    return slot ? shelf_choices_[*slot] : ShelfChoice{};
}

void Navigator::set_shelf_choice(int kind, ShelfChoice choice) {
    const auto slot = shelf_slot(kind);
    if (!slot) return;
    // A seed counts only for a shuffle, so none is left behind in a choice with another order.
    if (choice.order != ShelfOrder::Shuffle) choice.seed = 0;
    shelf_choices_[*slot] = choice;
    emit shelves_changed();
}

void Navigator::set_shelf_filter(const QString& text) {
    if (text == shelf_filter_) return;
    shelf_filter_ = text;
    emit shelves_changed();
}

void Navigator::showing_shelves(int kind) {
    // Coming back to the same kind keeps the filter: from Artists to an album and back it still
    // holds, while going on to Labels clears it.
    if (kind == last_shelves_kind_) return;
    last_shelves_kind_ = kind;
    set_shelf_filter(QString());
}

void Navigator::toggle_settings() {
    set_overlay(palette_open_, false);
    set_overlay(shortcuts_open_, false);
    // Ended before the page changes, so a scheme that was only being tried doesn't stay on behind
    // the settings.
    end_scheme_preview();
    if (std::holds_alternative<SettingsPage>(current())) {
        // Nothing lies behind when the history was started again on Settings, as after a server
        // switch made there; the start page is the way out then.
        if (can_go_back()) {
            go_back();
        } else {
            navigate(start_page(preferences_.prefs()));
        }
        return;
    }
    navigate(SettingsPage{});
}

void Navigator::set_listening_tab(int tab) {
    if (tab < 0 || tab > 3 || tab == listening_tab_) return;
    listening_tab_ = tab;
    emit listening_tab_changed();
}

void Navigator::toggle_listening() {
    if (!std::holds_alternative<ListeningPage>(current())) {
        navigate(ListeningPage{});
    } else if (can_go_back()) {
        // Closing goes back to the page it was opened from; without one, the album grid takes its
        // place.
        go_back();
    } else {
        navigate(browse_of(BrowseSortKey::Kind::Artist, false, {}, ViewMode::Grid));
    }
}

void Navigator::end_scheme_preview() {
    // Schemes are numbered from 0 and -1 stands for none, so `Appearance` is called only while a
    // preview runs.
    if (appearance_.scheme_preview() >= 0) appearance_.preview_scheme(-1);
}

void Navigator::set_overlay(bool& flag, bool open) {
    // Signals only a real change, which lets callers close overlays without first asking whether
    // they are open.
    if (flag == open) return;
    flag = open;
    emit overlays_changed();
}

void Navigator::toggle_shortcuts() {
    // The palette and the shortcuts exclude each other: opening either closes the other first.
    set_overlay(palette_open_, false);
    end_scheme_preview();
    set_overlay(shortcuts_open_, !shortcuts_open_);
}

void Navigator::close_shortcuts() {
    set_overlay(shortcuts_open_, false);
}

void Navigator::toggle_queue() {
    set_overlay(queue_open_, !queue_open_);
}

void Navigator::toggle_palette() {
    set_overlay(shortcuts_open_, false);
    end_scheme_preview();
    set_overlay(palette_open_, !palette_open_);
}

void Navigator::close_palette() {
    // Without this, closing a palette that isn't open would still pull the focus to the window.
    if (!palette_open_) return;
    set_overlay(palette_open_, false);
    end_scheme_preview();
    emit root_focus_requested();
}

void Navigator::open_equalizer() {
    // The palette, the shortcuts and the signal panel give way before the equalizer shows.
    set_overlay(palette_open_, false);
    set_overlay(shortcuts_open_, false);
    playback_.clock().dismiss_signal_panel();
    set_overlay(eq_open_, true);
}

void Navigator::close_equalizer() {
    set_overlay(eq_open_, false);
}

void Navigator::set_expanded_album(const QString& album_id) {
    const std::string id = album_id.toStdString();
    // The same id again changes nothing, so this doesn't toggle; an empty id is what collapses the
    // album.
    if (id == expanded_album_) return;
    expanded_album_ = id;
    emit overlays_changed();
}

void Navigator::focus_search() {
    set_overlay(palette_open_, false);
    set_overlay(shortcuts_open_, false);
    end_scheme_preview();
    emit search_focus_requested();
}

void Navigator::set_tracks_view(const TracksView& view) {
    // Changes the page in place: the scroll and the search field stay as they are, and an
    // unchanged view signals nothing.
    if (history_.set_tracks_view(view)) emit page_changed();
}

void Navigator::replace_page(NavTarget target) {
    // The live scroll position isn't handed over, so nothing is kept of where the replaced page
    // stood.
    history_.replace_current(std::move(target));
    expanded_album_.clear();
    restore_scroll();
    emit page_changed();
    emit overlays_changed();
}

void Navigator::navigate_to(const QVariant& target) {
    // The type has to match exactly. `value` gives a default-made target for a variant it can't
    // convert, and that would be navigated to.
    if (target.metaType() == QMetaType::fromType<NavTarget>()) navigate(target.value<NavTarget>());
}

void Navigator::edit_browse(const std::function<void(BrowseState&)>& edit) {
    browse_edited(history_.edit_browse(edit));
}

void Navigator::browse_edited(bool edited) {
    // The browse edits end here. One that changed nothing sends no signals, so the views aren't
    // rebuilt for it.
    if (!edited) return;
    expanded_album_.clear();
    emit page_changed();
    emit overlays_changed();
}

void Navigator::set_browse_sort(int key) {
    // Shuffle is refused because it needs a seed and goes through `shuffle_browse`. The test takes
    // the kinds numbered below it, so one added after Shuffle would be refused as well.
    if (key < 0 || key >= static_cast<int>(BrowseSortKey::Kind::Shuffle)) return;
    browse_edited(history_.choose_browse_sort({static_cast<BrowseSortKey::Kind>(key)}));
}

void Navigator::toggle_browse_sort_direction() {
    edit_browse([](BrowseState& state) { state.descending = !state.descending; });
}

void Navigator::sort_browse_by_column(int column) {
    using Kind = BrowseSortKey::Kind;
    // In the order of the table's columns. A column added to the count needs an entry here: a
    // missing one still compiles and sorts by the kind numbered 0.
    static constexpr std::array<Kind, album_column_count> by_column{
        Kind::CatNo, Kind::Artist, Kind::Title, Kind::Label,      Kind::Year,
        Kind::Type,  Kind::Genre,  Kind::Plays, Kind::LastPlayed, Kind::Rating};
    if (column < 0 || column >= static_cast<int>(album_column_count)) return;
    const BrowseSortKey key{by_column[static_cast<std::size_t>(column)]};
    edit_browse([key](BrowseState& state) {
        // Choosing the sorted column again flips its direction; another column starts in its own
        // default direction, whatever the last one had.
        if (state.sort == key) {
            state.descending = !state.descending;
        } else {
            state.sort = key;
            state.descending = key.default_descending();
        }
    });
}

void Navigator::shuffle_browse() {
    // The seed comes from the clock, so asking again draws another order.
    browse_edited(history_.shuffle_browse_order(shuffle_seed(clock_.unix_ns())));
}

void Navigator::set_browse_group(int group) {
    // Relies on Year being the last group; one added after it would be refused.
    if (group < 0 || group > static_cast<int>(BrowseGroup::Year)) return;
    edit_browse([group](BrowseState& state) { state.group = static_cast<BrowseGroup>(group); });
}

void Navigator::add_browse_filter(int kind, const QString& key, int decade) {
    // The decade has to fit 16 bits, since the cast below would turn 65536 into 0.
    if (kind < 0 || kind > static_cast<int>(BrowseFilter::Kind::NoLabel) || decade < 0 || decade > 0xffff)
        return;
    BrowseFilter chip{static_cast<BrowseFilter::Kind>(kind), key.toStdString(),
                      static_cast<std::uint16_t>(decade)};
    browse_edited(history_.add_browse_filter(chip));
}

void Navigator::remove_browse_filter(int index) {
    edit_browse([index](BrowseState& state) {
        // An index that no longer exists is ignored: with three filters, 0 to 2 remove one and 3
        // does nothing.
        if (index >= 0 && std::cmp_less(index, state.filters.size()))
            state.filters.erase(state.filters.begin() + index);
    });
}

void Navigator::clear_browse_filters() {
    edit_browse([](BrowseState& state) { state.filters.clear(); });
}

void Navigator::set_browse_view_mode(int mode) {
    if (mode < 0 || mode > static_cast<int>(ViewMode::Split)) return;
    // Goes through its own call on the history, not `edit_browse`, but signals the same way.
    browse_edited(history_.set_browse_view_mode(static_cast<ViewMode>(mode)));
}

void Navigator::refill_server_form() {
    const auto& config = session_.config();
    // Without a stored server the form offers the local address and an empty username.
    server_url_text_ = QString::fromUtf8(config ? config->server_url : std::string(local_server_url));
    server_user_text_ = config ? QString::fromStdString(config->username) : QString();
    // The stored password is never put in the form; a blank field stands for it, as the
    // placeholder says.
    server_password_text_.clear();
    emit server_inputs_changed();
    emit server_password_cleared();
}

QString Navigator::server_password_placeholder() const {
    return session_.config() ? QStringLiteral("Leave blank to keep existing") : QStringLiteral("Password");
}

void Navigator::clear_server_password() {
    if (!server_password_text_.isEmpty()) {
        server_password_text_.clear();
        emit server_inputs_changed();
    }
    // Sent even when the text held here was empty, so an input whose text hasn't been passed on
    // yet hears it too.
    emit server_password_cleared();
}

void Navigator::set_server_url_text(const QString& text) {
    // Stops the loop in which an input reports its text, hears of the change and reports it again.
    // The user and password setters do the same.
    if (text == server_url_text_) return;
    server_url_text_ = text;
    emit server_inputs_changed();
}

void Navigator::set_server_user_text(const QString& text) {
    if (text == server_user_text_) return;
    server_user_text_ = text;
    emit server_inputs_changed();
}

void Navigator::set_server_password_text(const QString& text) {
    if (text == server_password_text_) return;
    server_password_text_ = text;
    emit server_inputs_changed();
}

void Navigator::open_server_setup() {
    set_overlay(palette_open_, false);
    set_overlay(shortcuts_open_, false);
    end_scheme_preview();
    // The form comes back as stored, so a refusal of what was typed before would name text gone.
    server_error_.clear();
    emit server_form_changed();
    refill_server_form();
    // Sent once the form is refilled and before the dialog's flag is set, so listeners find the
    // fields ready.
    emit server_setup_opening();
    set_overlay(server_setup_open_, true);
}

// A connection under way goes on, told in the status line; it ends with its own toast.
void Navigator::close_server_setup() {
    // Asked before the flag is cleared below. A call with no dialog open doesn't touch the
    // attempt, which may have been started from the settings page.
    if (server_setup_open_) sync_.connect_out_of_sight();
    clear_server_password();
    set_overlay(server_setup_open_, false);
    emit root_focus_requested();
}

void Navigator::connected() {
    server_error_.clear();
    emit server_form_changed();
    // Shows the server as now stored and drops the typed password, whichever form it came from.
    refill_server_form();
    // An attempt started from the settings page leaves a dialog opened since alone.
    if (connect_from_dialog_) set_overlay(server_setup_open_, false);
}

void Navigator::refuse_server_setup(std::string message) {
    // The toast takes the message first, as the next line moves it away.
    notices_.show_toast(message);
    server_error_ = std::move(message);
    emit server_form_changed();
}

void Navigator::submit_server_setup(const QString& url, const QString& user, const QString& password) {
    // The failure and dialog flags describe a single attempt, so a second one can't start while it
    // runs.
    if (sync_.connecting()) return;
    auto server_url = validate_server_url(url.toStdString());
    if (!server_url) return refuse_server_setup(server_url.error());
    const std::string username(trim(user.toStdString()));
    if (username.empty()) return refuse_server_setup("Enter a Navidrome username");
    Config config{*std::move(server_url), username};
    std::string typed = password.toStdString();
    // A blank password means keeping the stored one, which holds only for the same server and
    // account. Changing just the username with the password left blank is refused here, so the old
    // password isn't used for another account.
    if (typed.empty() && compare_server_identity(session_.config(), config) != ServerIdentity::SameAccount) {
        return refuse_server_setup("Enter a password for this server and account");
    }
    server_error_.clear();
    // Both flags are set before the submit, because the handlers of the attempt's signals read
    // them.
    connect_failed_ = false;
    connect_from_dialog_ = server_setup_open_;
    emit server_form_changed();
    // A blank field goes as no password rather than an empty one; the check above lets that
    // through for the stored account alone.
    sync_.submit_server_connect(std::move(config),
                                typed.empty() ? std::nullopt : std::optional<std::string>(std::move(typed)));
}

bool Navigator::collapse() {
    // Each call undoes one thing and returns true; false means nothing was left to undo. The order
    // decides which goes first: with the palette open over Settings, the first call closes the
    // palette and the second leaves the page. The comma runs the void call, then returns true.
    if (eq_open_) return set_overlay(eq_open_, false), true;
    if (server_setup_open_) return close_server_setup(), true;
    if (palette_open_) return close_palette(), true;
    if (shortcuts_open_) return set_overlay(shortcuts_open_, false), true;
    if (playback_.clock().signal_open()) return playback_.clock().close_signal_panel(), true;
    if (std::holds_alternative<SettingsPage>(current())) return toggle_settings(), true;
    // What played before the audition comes back.
    if (playback_.previewing()) return playback_.end_preview(false), true;
    if (!expanded_album_.empty()) return set_expanded_album({}), true;
    // Comes last, so an expanded album or a running preview goes before the page itself.
    if (std::holds_alternative<ListeningPage>(current())) return toggle_listening(), true;
    return false;
}

bool Navigator::input_escape(const QString& field) {
    // True is returned only when an overlay was closed; clearing the search and giving up the
    // focus still return false.
    if (eq_open_) return set_overlay(eq_open_, false), true;
    if (server_setup_open_) return close_server_setup(), true;
    if (palette_open_) return close_palette(), true;
    if (field == QStringLiteral("search")) {
        // The field is emptied before the search runs, because `search_for` may ask it to show the
        // query of an older search page, and that request has to come last.
        emit search_text_requested(QString());
        search_for(QString());
    }
    emit root_focus_requested();
    return false;
}

}  // namespace vantor
