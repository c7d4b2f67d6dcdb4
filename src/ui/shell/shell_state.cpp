/*
 * Fills the window frame's state from the controllers behind `view_` and signals when it may have
 * changed. Setting a view wires most controller signals to `refresh`, which works out the bar and
 * then the sidebar, and a page change to `follow_page`, which works out the bar alone. The bar
 * comes from visiting the navigator's current target; the sidebar's width, library picker and
 * footer come from names, preferences and session. Crumb labels and crumb targets are filled side
 * by side, so a clicked index finds its destination. `refresh_bar` and `refresh_sidebar` need
 * `view_` set and emit nothing; their callers do.
 */
#include "ui/shell/shell_state.hpp"

#include "base/overloaded.hpp"
#include "base/text.hpp"
#include "base/unicode.hpp"
#include "ui/kit/artist_links.hpp"
#include "ui/shell/actions.hpp"
#include "ui/theme/theme.hpp"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>

namespace vantor::ui {

namespace {

// Indexed by the numeric value of `SectionKind` in `refresh_bar`, so the order has to follow that
// enum and not the sidebar's, which puts Labels before Artists. A value past the end makes `at`
// throw.
constexpr std::array<std::string_view, 12> section_titles{
    "Albums",        "Tracks",    "Artists",    "Labels",         "Genres",          "Years",
    "Release types", "Playlists", "Favourites", "Recently added", "Recently played", "Unplayed",
};

/// The fixed entries in the sidebar's order.
constexpr std::array<std::string_view, 12> sidebar_labels{
    "Albums",        "Tracks",         "Labels",          "Artists",  "Genres",     "Years",
    "Release types", "Recently added", "Recently played", "Unplayed", "Favourites", "Playlists",
};

QString text_of(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

NavTarget browse_all_grid() {
    BrowseState state;
    state.sort.kind = BrowseSortKey::Kind::Artist;
    return state;
}

}  // namespace

// Picks by character count first and measures pixels after, so `measure` runs at most 24 times
// however many pins and saved searches there are. The label with the most characters need not be
// the widest, which is why a whole group is measured.
double sidebar_width_for(std::span<const std::string> labels,
                         const std::function<double(const std::string&)>& measure) {
    std::vector<const std::string*> kept;
    for (const std::string& label : labels) {
        if (!label.empty()) kept.push_back(&label);
    }
    constexpr std::size_t measured = 24;
    if (kept.size() > measured) {
        // Only partitions: the 24th longest lands at position 23 with nothing shorter ahead of it,
        // and the resize drops the rest. The kept labels are in no particular order, which the
        // maximum below does not need.
        std::ranges::nth_element(kept, kept.begin() + measured - 1, std::ranges::greater{},
                                 [](const std::string* label) { return char_count(*label); });
        kept.resize(measured);
    }
    double widest = 0;
    for (const std::string* label : kept) {
        const double width = measure(*label);
        if (!std::isnan(width)) widest = std::max(widest, width);
    }
    // A widest label of 100 px gives 106 + 44 = 150; one of 80 px gives 128.8 and is raised to
    // 140; one of 200 px gives 256 and is cut to 224. With no labels the sum is 44, so the result
    // is 140.
    return std::clamp(widest * 1.06 + 32 + 12, 140.0, 224.0);
}

ShellState::ShellState(QObject* parent) : QObject(parent) {}

void ShellState::set_view(VantorView* view) {
    if (view_ == view) return;
    view_ = view;
    if (view_ != nullptr) {
        const auto again = [this] { refresh(); };
        connect(&view_->navigator(), &Navigator::page_changed, this, &ShellState::follow_page);
        connect(&view_->library(), &LibraryStore::library_changed, this, again);
        connect(&view_->playlists(), &Playlists::summaries_changed, this, again);
        connect(&view_->sync(), &Sync::tracks_syncing_changed, this, again);
        connect(&view_->sync(), &Sync::connecting_changed, this, again);
        connect(&view_->sync(), &Sync::albums_synced, this, again);
        connect(&view_->notices(), &Notices::server_status_changed, this, again);
        connect(&view_->preferences(), &Preferences::prefs_changed, this, again);
        connect(&view_->pins(), &Pins::changed, this, again);
        connect(&view_->saved_searches(), &SavedSearches::changed, this, again);
        connect(&view_->playback(), &Playback::queue_changed, this, again);
        // The sidebar is measured in the theme's font family and pixel size, so a theme change can
        // alter its width.
        connect(&Theme::instance(), &Theme::changed, this, again);
        refresh();
    }
    // Sent after the refresh, so whoever reads the other properties on this signal finds them
    // filled from the new view.
    emit view_changed();
}

void ShellState::refresh() {
    refresh_bar();
    refresh_sidebar();
    emit bar_changed();
    emit changed();
}

void ShellState::follow_page() {
    // Each letter typed into the search field is a page of its own: the sidebar's width, its footer
    // and the library picker do not depend on the page, and are not worked out again for it.
    const QStringList crumbs = crumbs_;
    // Copies, because `refresh_bar` clears and refills the members in place and would leave
    // nothing to compare with.
    const QString title = title_;
    const bool title_visible = title_visible_;
    // The targets are not compared: a new target under an unchanged label needs no signal, since
    // `open_crumb` reads `crumb_targets_` at the click.
    refresh_bar();
    if (crumbs_ != crumbs || title_ != title || title_visible_ != title_visible) emit bar_changed();
}

void ShellState::open_crumb(int index) {
    if (view_ == nullptr || index < 0 || static_cast<std::size_t>(index) >= crumb_targets_.size()) return;
    view_->navigator().navigate(crumb_targets_[static_cast<std::size_t>(index)]);
}

QString ShellState::key_hint(const QString& hint) const {
    return platform_key_hint(hint.toStdString());
}

QVariantList ShellState::key_reference(int section) const {
    QVariantList rows;
    for (const ReferenceRow& row : reference_rows(section)) {
        rows.push_back(QStringList{text_of(row.keys), text_of(row.description)});
    }
    return rows;
}

void ShellState::refresh_bar() {
    crumbs_.clear();
    crumb_targets_.clear();
    title_.clear();
    title_visible_ = true;
    // Label and target go in together, which keeps both lists the same length and order for
    // `open_crumb`.
    const auto crumb = [&](std::string_view label, NavTarget target) {
        crumbs_ << text_of(label);
        crumb_targets_.push_back(std::move(target));
    };
    const LoadedLibrary& loaded = *view_->library().library();
    const Playlists& playlists = view_->playlists();
    using Scope = BrowseScope::Kind;
    std::visit(
        Overloaded{
            [&](SectionKind kind) { title_ = text_of(section_titles.at(static_cast<std::size_t>(kind))); },
            [&](const BrowseState& browse) {
                switch (browse.scope.kind) {
                    case Scope::All:
                        title_ = browse.sort.kind == BrowseSortKey::Kind::Added && browse.descending
                                     ? "Recently added"
                                     : "Albums";
                        break;
                    case Scope::Favourites: title_ = "Favourites"; break;
                    case Scope::RecentlyPlayed: title_ = "Recently played"; break;
                    case Scope::Label:
                        // A scoped page shows only the crumb back to its section; `title_` stays
                        // empty and is hidden. The next four scopes work alike.
                        crumb("Labels", SectionKind::Labels);
                        title_visible_ = false;
                        break;
                    case Scope::Artist:
                        crumb("Artists", SectionKind::Artists);
                        title_visible_ = false;
                        break;
                    case Scope::Genre:
                        crumb("Genres", SectionKind::Genres);
                        title_visible_ = false;
                        break;
                    case Scope::Decade:
                        crumb("Years", SectionKind::Years);
                        title_visible_ = false;
                        break;
                    case Scope::ReleaseType:
                        crumb("Release types", SectionKind::ReleaseTypes);
                        title_visible_ = false;
                        break;
                    case Scope::Unplayed: title_visible_ = false; break;
                }
            },
            [&](const AlbumPage& page) {
                const Album* album = loaded.library.album_by_id(page.album_id);
                title_visible_ = album == nullptr;
                std::vector<ArtistLink> links;
                if (album != nullptr) links = album_artist_links(loaded.library, *album);
                // An album that is not in the library, or that yields no artist links, gets a
                // single crumb to the full album grid sorted by artist. Otherwise there is one
                // crumb for each link.
                if (links.empty()) crumb("Albums", browse_all_grid());
                for (ArtistLink& link : links) crumb(link.name, std::move(link.target));
            },
            [&](const PlaylistPage& page) {
                crumb("Playlists", SectionKind::Playlists);
                title_ = "Playlist";
                title_visible_ = !playlists.summary(page.playlist_id);
            },
            [&](const SearchPage& page) { title_ = text_of(fmt::format("Search: {}", trim(page.query))); },
            [&](const TracksView& tracks) { title_ = tracks.favourites_only ? "Favourites" : "Tracks"; },
            [&](const ListeningPage&) {
                title_ = "Now Playing";
                const PlayQueue& queue = view_->playback().queue();
                // Hidden while a track is current. An index at or past the end counts as no track,
                // such as 3 in a queue of 3 items.
                title_visible_ = !(queue.current && *queue.current < queue.items.size());
            },
            [&](const SettingsPage&) { title_visible_ = false; },
        },
        view_->navigator().current());
}

// Two sources in this order: the store's own selection, then the one saved in the preferences
// under the account's key. The second keeps a choice visible while the store holds none.
void ShellState::refresh_library_picker() {
    const LibraryStore& store = view_->library();
    // The choice the account asked for, which the store keeps only while the server honours it.
    const auto& selected = view_->preferences().prefs().selected_libraries;
    const auto& config = view_->session().config();
    std::optional<std::uint32_t> chosen = store.selected_library();
    if (!chosen && config) {
        if (const auto found = selected.find(config->account_key()); found != selected.end())
            chosen = found->second;
    }
    // Set before the early return below, so a saved choice is reported even when fewer than two
    // libraries are listed.
    library_chosen_ = chosen.has_value();
    library_label_ = QStringLiteral("All libraries");
    library_choices_.clear();
    const auto& libraries = store.libraries();
    if (libraries.size() < 2) return;
    library_choices_.push_back(
        QVariantMap{{"label", "All libraries"}, {"checked", !chosen}, {"one", false}, {"id", 0}});
    for (const LibraryRef& library : libraries) {
        // An empty `chosen` equals no id, so then only the "All libraries" row is checked. A
        // chosen id that is not in the list checks no row and leaves the label at "All libraries".
        const bool is_chosen = chosen == library.id;
        if (is_chosen) library_label_ = QString::fromStdString(library.name);
        library_choices_.push_back(QVariantMap{{"label", QString::fromStdString(library.name)},
                                               {"checked", is_chosen},
                                               {"one", true},
                                               {"id", library.id}});
    }
}

void ShellState::refresh_sidebar() {
    std::vector<std::string> labels(sidebar_labels.begin(), sidebar_labels.end());
    for (const SavedSearch& search : view_->saved_searches().searches()) labels.push_back(search.name);
    for (const PinnedEntry& entry : view_->pins().pinned_entries()) labels.push_back(entry.name);
    QFont font(Theme::instance().text_family());
    font.setPixelSize(Theme::instance().font_px(13));
    const QFontMetricsF metrics(font);
    sidebar_width_ = sidebar_width_for(labels, [&](const std::string& label) {
        return metrics.horizontalAdvance(QString::fromStdString(label));
    });

    refresh_library_picker();

    // The first that applies: the track listing syncing, a message, not signed in.
    footer_accent_ = false;
    footer_text_.clear();
    if (view_->sync().tracks_syncing()) {
        footer_text_ = QStringLiteral("syncing tracks…");
        footer_accent_ = true;
    } else if (const auto& status = view_->notices().server_status_text();
               status && view_->notices().status_names_server()) {
        // A playback error is the status bar's alone, which has the room to say it whole.
        footer_text_ = QString::fromStdString(*status);
    } else if (!view_->session().subsonic_client() && !view_->session().config()) {
        // A first start: nothing is tried until a server is named.
        footer_text_ = QStringLiteral("no server yet");
    } else if (!view_->session().subsonic_client()) {
        // A server is configured but has no client yet. The first-start case lacks a client too,
        // so it has to be tested before this one or it would read as connecting.
        footer_text_ = QStringLiteral("connecting…");
        footer_accent_ = true;
    }
}

}  // namespace vantor::ui
