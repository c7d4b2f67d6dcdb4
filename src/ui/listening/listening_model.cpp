/*
 * Gathers what the listening page shows from the view's controllers into fields that the property
 * getters read. refresh() rebuilds the page and ends with the lyrics and the scrubber, while
 * on_clock() handles the frequent clock changes and updates just the scrubber and the lit line
 * unless the stream facts changed. The scrubber and line steps compare with the stored values
 * first, so their signals fire only on a difference. User actions are handed on to the
 * controllers, whose own signals bring the new state back through refresh() or on_clock().
 */
#include "ui/listening/listening_model.hpp"

#include "app/qt_text.hpp"
#include "base/text.hpp"
#include "library/fold_key.hpp"
#include "ui/kit/format.hpp"
#include "ui/listening/listening_texts.hpp"
#include "ui/transport/transport_texts.hpp"

#include <fmt/format.h>

#include <cmath>

namespace vantor::ui {
namespace {

// The sizes serve both for asking for covers and for filtering cover_ready in set_view(); a cover
// asked for in a size missing from that filter would not redraw the page on arrival.
constexpr int hero_cover_px = 600;
constexpr int small_cover_px = 300;
constexpr std::size_t up_next_rows = 24;
constexpr std::size_t genre_links = 3;

// Keeps the order of the links, so an index into the names also picks the link to open.
QStringList names_of(const std::vector<ArtistLink>& links) {
    QStringList names;
    for (const ArtistLink& link : links) names.append(qt(link.name));
    return names;
}

// The scope is keyed by the folded name, so spellings that fold alike open the same list.
NavTarget browse_of(BrowseScope::Kind kind, std::string_view name, BrowseSortKey::Kind sort, ViewMode mode) {
    return BrowseState{
        .sort = {sort},
        .descending = false,
        .filters = {},
        .scope = BrowseScope::of(kind, fold_key(name)),
        .group = BrowseGroup::None,
        .view_mode = mode,
    };
}

}  // namespace

ListeningModel::ListeningModel(QObject* parent) : QObject(parent) {}

void ListeningModel::set_view(VantorView* view) {
    if (view_ == view) return;
    if (view_) disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_) {
        // Each of these sources can touch several fields, so they share one full rebuild. The
        // clock has its own slot because it changes far more often.
        const auto redraw = [this] { refresh(); };
        connect(&view_->playback_clock(), &PlaybackClock::changed, this, &ListeningModel::on_clock);
        connect(&view_->playback(), &Playback::queue_changed, this, redraw);
        connect(&view_->playback(), &Playback::now_playing_changed, this, redraw);
        connect(&view_->edits(), &Edits::edited, this, redraw);
        connect(&view_->preferences(), &Preferences::prefs_changed, this, redraw);
        connect(&view_->library(), &LibraryStore::library_changed, this, redraw);
        connect(&view_->library(), &LibraryStore::album_tracks_changed, this, redraw);
        connect(&view_->navigator(), &Navigator::listening_tab_changed, this, redraw);
        connect(&view_->lyrics(), &LyricsStore::lyrics_changed, this, redraw);
        connect(&view_->session(), &Session::connection_changed, this, redraw);
        connect(&view_->covers(), &Covers::cover_ready, this, [this](const QString&, int size) {
            if (size == hero_cover_px || size == small_cover_px) refresh();
        });
    }
    emit view_changed();
    refresh();
}

// Looks in the chosen library first, then in the whole one, and sets `outside_choice` only for a
// hit in the second. Null means that nothing plays, the item has no album id or neither library
// has the album, so callers must check. refresh() uses the pointer within one call and keeps just
// the texts and counts made from it.
const Album* ListeningModel::album_record(bool& outside_choice) const {
    outside_choice = false;
    if (!item_ || item_->album_id.empty()) return nullptr;
    if (const auto& shown = view_->library().library()) {
        if (const Album* album = shown->library.album_by_id(item_->album_id)) return album;
    }
    // Played from elsewhere (a playlist, another library of the account): the whole library knows it.
    if (const auto& full = view_->library().full_library()) {
        if (const Album* album = full->library.album_by_id(item_->album_id)) {
            outside_choice = true;
            return album;
        }
    }
    return nullptr;
}

// Fills the fields first and emits `changed` at the end, so that bindings on it read one
// consistent state. The scrubber, time and line signals may come just before it.
void ListeningModel::refresh() {
    if (!view_) return;
    Playback& playback = view_->playback();
    const PlaybackClock& clock = view_->playback_clock();
    const Prefs& prefs = view_->preferences().prefs();
    item_ = playback.playing_item();
    previewing_ = playback.previewing();
    const PlayQueue& queue = playback.queue();
    // An index past the end counts as no current item, such as index 5 in a queue of 5.
    const auto current = queue.current && *queue.current < queue.items.size() ? queue.current : std::nullopt;

    // The count covers all that is still to come, but the rows stop at `up_next_rows`: with 40
    // items and a start of 3 the count is 37 and 24 rows show.
    const auto start = upcoming_start(current, queue.items.size());
    upcoming_count_ = static_cast<int>(queue.items.size() - start);
    std::vector<UpNextRow> rows;
    up_next_links_.clear();
    const auto& shown = view_->library().library();
    for (std::size_t i = start; i < queue.items.size() && rows.size() < up_next_rows; ++i) {
        const QueueItem& entry = queue.items[i];
        auto links = shown ? track_artist_links(shown->library, entry) : std::vector<ArtistLink>{};
        // Each row carries its index in the queue, not its place in the list. A length of 125
        // seconds reads "2:05", and one of 3700 reads "61:40", as hours are not split off.
        rows.push_back(
            {static_cast<int>(i), qt(entry.track_id), qt(entry.title), names_of(links),
             entry.album_id.empty() ? QString()
                                    : view_->covers().cover_path(qt(entry.album_id), small_cover_px),
             entry.duration_secs
                 ? qt(fmt::format("{}:{:02}", *entry.duration_secs / 60, *entry.duration_secs % 60))
                 : QString()});
        // One entry per row in the same order, which open_queue_artist() relies on. The move must
        // come after names_of() has read the links.
        up_next_links_.push_back(std::move(links));
    }
    up_next_.set_rows(std::move(rows));

    // on_clock() builds the same facts to compare with these. Both must use the same fallback for
    // the rate, or each clock change would cause a full refresh.
    clock_facts_ = {clock.shown_rate_hz() ? clock.shown_rate_hz() : clock.fallback_rate_hz(),
                    clock.bits_per_sample(), clock.channels(), clock.speed()};
    // Cleared before the early return and the library check below, so links and cards of the
    // previous track can't outlive it.
    artist_links_.clear();
    related_.clear();
    // The lyrics and the scrubber still have to run without an item, since they reset themselves
    // to their empty state.
    if (!item_) {
        caption_.clear();
        refresh_lyrics();
        refresh_position();
        emit changed();
        return;
    }
    const QueueItem& item = *item_;
    bool outside_choice = false;
    const Album* album = album_record(outside_choice);
    if (shown) artist_links_ = track_artist_links(shown->library, item);
    caption_ = qt(listening_caption(item, album, previewing_, prefs.show_catno));
    // The index counts from 0 and the text from 1: index 2 of 12 reads "3 / 12". Without a current
    // index the place is 1, and the total is at least 1, so an empty queue gives "1 / 1".
    position_text_ = previewing_ ? QStringLiteral("PREVIEW")
                                 : qt(fmt::format("{} / {}", current ? *current + 1 : 1,
                                                  std::max<std::size_t>(queue.items.size(), 1)));
    genres_.clear();
    if (album != nullptr) {
        for (std::size_t i = 0; i < album->genres.size() && i < genre_links; ++i)
            genres_.append(qt(album->genres[i]));
    }
    length_text_ = album != nullptr ? qt(release_length_text(album->duration_secs).value_or("")) : QString();
    // The text depends on the playing speed, which is why the speed belongs to the facts that
    // on_clock() compares.
    bpm_text_ = qt(listening_bpm_text(item.bpm, clock.speed()).value_or(""));
    favourite_ = view_->edits().track_starred(item.track_id);
    cover_path_ =
        item.album_id.empty() ? QString() : view_->covers().cover_path(qt(item.album_id), hero_cover_px);

    // The release: its tracks are asked for here, once.
    LibraryStore& library = view_->library();
    // `tracks` is a copy, so it is read again after the request; the first one would still say
    // unknown. The unknown() check keeps later refreshes from asking again once the store has a
    // state for the album.
    AlbumTracks tracks = item.album_id.empty() ? AlbumTracks{} : library.album_tracks(item.album_id);
    if (!item.album_id.empty() && tracks.unknown()) {
        library.ensure_album_tracks(item.album_id);
        tracks = library.album_tracks(item.album_id);
    }
    // Collects all that release_message() decides from. The track count and the error are filled
    // in below only when the store holds that state.
    ReleaseFacts facts{.has_album_id = !item.album_id.empty(),
                       .has_album_record = album != nullptr,
                       .signed_in = view_->session().subsonic_client().has_value(),
                       .sync_error = view_->notices().server_status_text()};
    if (const auto* loaded = tracks.loaded()) facts.loaded_tracks = loaded->size();
    if (const auto* failed = std::get_if<AlbumTracks::Failed>(&tracks.value))
        facts.load_error = failed->error;
    release_message_ = qt(ui::release_message(facts).value_or(""));
    // A message and an album id exclude each other: the page shows either the reason or the
    // tracks.
    release_album_id_ = release_message_.isEmpty() ? qt(item.album_id) : QString();
    release_outside_choice_ = outside_choice;
    // The number of loaded tracks wins over the album record's own count, which serves until they
    // arrive.
    album_count_ = facts.loaded_tracks ? static_cast<int>(*facts.loaded_tracks)
                   : album != nullptr  ? static_cast<int>(album->song_count)
                                       : 0;

    date_text_ = album != nullptr ? qt(album->display_date().value_or("")) : QString();
    // Reads the `clock_facts_` set earlier in this call, so that step must stay ahead of this one.
    const auto quality =
        format_stream_quality(item.suffix ? std::optional<std::string_view>(*item.suffix) : std::nullopt,
                              clock_facts_.bits, clock_facts_.rate_hz);
    format_text_ = qt(fmt::format("{} · {}", quality.value_or("PCM"), channel_word(clock_facts_.channels)));

    // Related releases are worked out only while they show.
    if (tab() == 3 && !item.album_id.empty()) {
        const auto& full = view_->library().full_library();
        const auto sections = full->library.related_sections(item.album_id);
        for (const RelatedSection& section : sections) {
            QVariantList cards;
            // The sections hold positions in the album list, not ids, so they must be resolved in
            // the same library that produced them.
            for (const auto index : section.albums) {
                const Album& related = full->library.albums[index];
                cards.append(QVariantMap{
                    {"album_id", qt(related.id)},
                    {"name", qt(related.name)},
                    {"artists", names_of(album_artist_links(full->library, related))},
                    {"date", qt(related.display_date().value_or(""))},
                    {"cover_path", view_->covers().cover_path(qt(related.id), small_cover_px)},
                });
            }
            related_.append(QVariantMap{{"title", qt(section.title)}, {"cards", cards}});
        }
    }
    refresh_lyrics();
    refresh_position();
    emit changed();
}

// `lines_` and `line_timed_` get one entry per lyric line, blank ones included. A line's index
// therefore means the same in both lists, in `current_line_` and in seek_to_line().
void ListeningModel::refresh_lyrics() {
    lyrics_ = item_ ? view_->lyrics().lookup(*item_) : LyricsState{};
    lines_.clear();
    line_timed_.clear();
    if (lyrics_.lyrics) {
        for (const RawLine& line : lyrics_.lyrics->lines) {
            if (lyrics_.lyrics->synced) {
                // Synced lines are trimmed, so one of only spaces also becomes the dots. Unsynced
                // text keeps its spaces and thus its indentation.
                const std::string_view text = trim(line.value);
                lines_.append(text.empty() ? QStringLiteral("· · ·") : qt(text));
            } else {
                // An empty line keeps its height.
                lines_.append(line.value.empty() ? QStringLiteral(" ") : qt(line.value));
            }
            // A start time in unsynced lyrics doesn't make the line clickable.
            line_timed_.append(lyrics_.lyrics->synced && line.start.has_value());
        }
    }
    // The old index belonged to the lines just replaced, so it is worked out again before the page
    // redraws.
    refresh_current_line();
}

// The line stays -1 for unsynced lyrics, and before the first line if current_lyric_line() finds
// none. The signal fires only when the index moves, not on each tick.
void ListeningModel::refresh_current_line() {
    int line = -1;
    if (lyrics_.lyrics && lyrics_.lyrics->synced) {
        if (const auto found =
                current_lyric_line(lyrics_.lyrics->lines, view_->playback_clock().shown_position()))
            line = static_cast<int>(*found);
    }
    if (line == current_line_) return;
    current_line_ = line;
    emit current_line_changed();
}

void ListeningModel::refresh_position() {
    const PlaybackClock& clock = view_->playback_clock();
    const PlayedSpan span =
        played_span(clock.shown_position(), clock.duration(), item_ ? item_->duration_secs : std::nullopt);
    // The finite check has to come first, because clamping would let a NaN through.
    const double played = std::isfinite(span.played) ? std::clamp<double>(span.played, 0.0, 1.0) : 0.0;
    // -1 stands for no hover, as 0 is a real place at the start of the track.
    const double hover = clock.hover_on(SeekSurface::Scrubber).value_or(-1.0F);
    SharedPeaks shown_peaks = item_ ? clock.peaks_for(item_->track_id) : nullptr;
    // Runs on each clock change and each refresh, so it stops here when nothing the scrubber shows
    // has moved.
    if (played == played_ && hover == hover_ && span.duration_secs == duration_ &&
        span.position_secs == position_ && shown_peaks == peaks_ &&
        clock.show_remaining() == show_remaining_) {
        return;
    }
    played_ = played;
    hover_ = hover;
    duration_ = span.duration_secs;
    position_ = span.position_secs;
    peaks_ = std::move(shown_peaks);
    show_remaining_ = clock.show_remaining();
    emit position_changed();
    const ClockSeconds seconds = clock_seconds(position_, duration_, show_remaining_);
    // The position moves many times within one displayed second; the texts are formatted again
    // only when clock_seconds() gives a different result.
    if (seconds == time_seconds_) return;
    time_seconds_ = seconds;
    elapsed_text_ = qt(format_clock(position_));
    total_text_ = qt(format_total_time(position_, duration_, show_remaining_));
    emit time_changed();
}

void ListeningModel::on_clock() {
    if (!view_) return;
    const PlaybackClock& clock = view_->playback_clock();
    const ClockFacts facts{clock.shown_rate_hz() ? clock.shown_rate_hz() : clock.fallback_rate_hz(),
                           clock.bits_per_sample(), clock.channels(), clock.speed()};
    // refresh() also updates the scrubber and the current line, so nothing is left to do after it.
    if (!(facts == clock_facts_)) return refresh();
    refresh_position();
    refresh_current_line();
}

QString ListeningModel::title() const {
    return item_ ? qt(item_->title) : QString();
}
QStringList ListeningModel::artist_names() const {
    return names_of(artist_links_);
}
QString ListeningModel::album_name() const {
    return item_ ? qt(item_->album_name) : QString();
}
QString ListeningModel::label() const {
    return item_ && !item_->labels.empty() ? qt(item_->labels.front()) : QString();
}
QString ListeningModel::catalog_number() const {
    return item_ && item_->catalog_num ? qt(*item_->catalog_num) : QString();
}
QString ListeningModel::notes() const {
    return item_ && item_->comment ? qt(*item_->comment) : QString();
}
int ListeningModel::tab() const {
    return view_ ? view_->navigator().listening_tab() : 0;
}

// The hover is a fraction of the track: 0.25 of 240 seconds gives the text for second 60.
QString ListeningModel::hover_text() const {
    return hover_ >= 0 ? qt(format_clock(duration_ * hover_)) : QString();
}
// An invalid QVariant reaches QML as undefined, which tells a view that there are no peaks.
QVariant ListeningModel::peaks() const {
    return peaks_ ? QVariant::fromValue(peaks_) : QVariant();
}

// The tab is not stored here. The navigator's listening_tab_changed leads to refresh(), which also
// builds the related releases when their tab opens.
void ListeningModel::set_tab(int tab) {
    if (view_) view_->navigator().set_listening_tab(tab);
}
void ListeningModel::play_random_album() {
    if (view_) view_->playback().surprise_album(true);
}
void ListeningModel::end_preview(bool keep) {
    if (view_) view_->playback().end_preview(keep);
}
// `favourite_` is left alone; it is read anew when Edits::edited triggers refresh().
void ListeningModel::toggle_favourite() {
    if (view_ && item_) view_->edits().toggle_track_favourite(qt(item_->track_id));
}
void ListeningModel::play_similar() {
    if (view_ && item_) view_->playback().play_similar(item_->track_id, item_->album_id);
}
// has_album() also makes sure that `item_` holds a value before it is read.
void ListeningModel::open_album() {
    if (view_ && has_album()) view_->navigator().navigate(AlbumPage{item_->album_id});
}
// Opens the first label, the same one that label() shows.
void ListeningModel::open_label() {
    if (!view_ || !item_ || item_->labels.empty()) return;
    view_->navigator().navigate(browse_of(BrowseScope::Kind::Label, item_->labels.front(),
                                          BrowseSortKey::Kind::CatNo, ViewMode::Table));
}
// The index counts within `genres_`, which refresh() cuts to `genre_links` entries, so the highest
// that works is 2.
void ListeningModel::open_genre(int index) {
    if (!view_ || index < 0 || index >= genres_.size()) return;
    view_->navigator().navigate(browse_of(BrowseScope::Kind::Genre, genres_.at(index).toStdString(),
                                          BrowseSortKey::Kind::Artist, ViewMode::Grid));
}
void ListeningModel::open_artist(int index) {
    if (view_ && index >= 0 && index < static_cast<int>(artist_links_.size()))
        view_->navigator().navigate(artist_links_[static_cast<std::size_t>(index)].target);
}
void ListeningModel::open_release(const QString& album_id) {
    if (view_ && !album_id.isEmpty()) view_->navigator().navigate(AlbumPage{album_id.toStdString()});
}
// Builds the links again just as refresh() did for the card's artist names, so the index fits
// them. An unknown album id or an index out of range does nothing.
void ListeningModel::open_release_artist(const QString& album_id, int index) {
    if (!view_) return;
    const auto& full = view_->library().full_library();
    const Album* album = full->library.album_by_id(album_id.toStdString());
    if (album == nullptr) return;
    const auto links = album_artist_links(full->library, *album);
    if (index >= 0 && index < static_cast<int>(links.size()))
        view_->navigator().navigate(links[static_cast<std::size_t>(index)].target);
}
void ListeningModel::play_queue_item(int index, const QString& track_id) {
    if (view_) view_->playback().play_queue_item(index, track_id);
}
void ListeningModel::remove_queue_item(int index, const QString& track_id) {
    if (view_) view_->playback().remove_queue_item(index, track_id);
}
// The row counts from the top of the list of coming tracks: if that list starts at queue item 5,
// row 0 is item 5.
void ListeningModel::open_queue_artist(int row, int artist) {
    if (!view_ || row < 0 || row >= static_cast<int>(up_next_links_.size())) return;
    const auto& links = up_next_links_[static_cast<std::size_t>(row)];
    if (artist >= 0 && artist < static_cast<int>(links.size()))
        view_->navigator().navigate(links[static_cast<std::size_t>(artist)].target);
}
void ListeningModel::seek_to_line(int line) {
    if (!view_ || !lyrics_.lyrics || line < 0 || line >= static_cast<int>(lyrics_.lyrics->lines.size()))
        return;
    const auto& start = lyrics_.lyrics->lines[static_cast<std::size_t>(line)].start;
    // Line starts are in milliseconds, so 12500 seeks to 12.5 seconds. A line without a start does
    // nothing.
    if (start) view_->playback().seek_to(static_cast<double>(*start) / 1000.0);
}

// The drag lives in the clock, with fractions of `duration_`. The calls go in the order
// begin_seek(), drag_seek() as often as needed, end_seek().
void ListeningModel::begin_seek(double fraction) {
    if (!view_) return;
    view_->playback().mark_seek_drag();
    view_->playback_clock().begin_seek_drag(SeekSurface::Scrubber, duration_, static_cast<float>(fraction));
}
void ListeningModel::drag_seek(double fraction) {
    if (view_) view_->playback_clock().drag_seek_to(duration_, static_cast<float>(fraction));
}
// Takes no fraction, because the clock already holds where the drag ended; only here is playback
// told to act on it.
void ListeningModel::end_seek() {
    if (view_) view_->playback().apply_clock_requests();
}
// A negative fraction means that the pointer has left. The surface must be the one
// refresh_position() reads, or the hover would not show.
void ListeningModel::hover_seek(double fraction) {
    if (!view_) return;
    view_->playback_clock().set_hover(
        SeekSurface::Scrubber, fraction >= 0 ? std::optional(static_cast<float>(fraction)) : std::nullopt);
}
void ListeningModel::toggle_remaining() {
    if (view_) view_->playback_clock().toggle_remaining();
}

}  // namespace vantor::ui
