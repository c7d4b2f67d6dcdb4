/*
 * Turns tracks into rows that carry ready-made sort keys, then orders those rows or whole track
 * lists. Both track_row_keys overloads run the same row_keys loop and differ only in where the
 * fold keys come from. That loop looks up the track's album, drops tracks that fail the filter,
 * and fills the tie-break fields before the chosen key. sort_track_rows then needs only the rows,
 * not the tracks or the library, while sort_tracks_album_order works on its own and makes its keys
 * itself.
 */
#include "library/track_rows.hpp"

#include "base/unicode.hpp"
#include "library/fold_key.hpp"

#include <algorithm>
#include <compare>

namespace vantor {

std::string track_filter_text(const Track& track, const Album* album) {
    const auto or_empty = [](const std::optional<std::string>& text) {
        return text ? std::string_view(*text) : std::string_view();
    };
    // The spaces keep neighbouring fields apart, so a filter word without blanks can't match
    // across the end of one and the start of the next.
    std::string text = fmt::format("{} {} {} ", track.title, track.artist, or_empty(track.album));
    if (album != nullptr) {
        text += fmt::format("{} {} {}", join(album->labels, " "), or_empty(album->catalog_num),
                            join(album->genres, " "));
    } else {
        text += "  ";
    }
    text += ' ';
    text += or_empty(track.remixer());
    return to_lower(text);
}

namespace {

bool passes(const Track& track, const Album* album, const StringSet* only,
            std::span<const std::string> words) {
    // The id test comes first because it is cheap; the filter text is built only for tracks that
    // pass it, and only when there are words to look for.
    if (only != nullptr && !only->contains(track.id)) return false;
    if (words.empty()) return true;
    const std::string text = track_filter_text(track, album);
    return std::ranges::all_of(words, [&](const std::string& word) { return contains(text, word); });
}

// Packs the date into one number that orders as the date does: year 1997, month 3, day 5 gives
// 19970305. Without an album or a date it gives 0 and sets `missing`.
std::int64_t year_number(const Album* album, bool& missing) {
    const auto date = album != nullptr ? album_year(*album) : std::nullopt;
    missing = !date;
    return date ? date->year * 10'000LL + date->month * 100LL + date->day : 0;
}

/// Fills the key fields from the track's fold keys, made for the call or stored in an index.
template <class Folds>
void fill_key(TrackRowKey& row, const Track& track, const Album* album, TrackSortKey key,
              const Folds& folds) {
    // The Artist and Album cases copy from the row itself, so its artist and album must be filled
    // before this call.
    switch (key) {
        case TrackSortKey::Title:
            row.text = folds.title();
            row.missing = track.title.empty();
            break;
        case TrackSortKey::Artist:
            row.text = row.artist;
            row.missing = track.artist.empty();
            break;
        case TrackSortKey::Album:
            row.text = row.album;
            row.missing = !track.album || track.album->empty();
            break;
        case TrackSortKey::Label:
            row.missing = album == nullptr || album->labels.empty();
            if (!row.missing) row.text = fold_key(album->labels.front());
            break;
        case TrackSortKey::Year: row.number = year_number(album, row.missing); break;
        case TrackSortKey::Bpm:
            // A tempo of 0 counts as no tempo, whereas a play count or rating of 0 is a real value
            // and sorts as one.
            row.number = track.bpm.value_or(0);
            row.missing = row.number == 0;
            break;
        case TrackSortKey::Plays: row.number = track.playCount; break;
        case TrackSortKey::LastPlayed:
            row.number = track.lastPlayed;
            row.missing = track.lastPlayed <= 0;
            break;
        case TrackSortKey::Rating: row.number = track.rating; break;
        case TrackSortKey::Time:
            row.number = track.duration.value_or(0);
            row.missing = !track.duration;
            break;
        case TrackSortKey::Added:
            row.number = album != nullptr ? album->added : 0;
            row.missing = album == nullptr;
            break;
        case TrackSortKey::Random: break;
    }
}

template <class Tracks, class FoldsOf>
std::vector<TrackRowKey> row_keys(const Tracks& tracks, const Library& library, const StringSet* only,
                                  std::span<const std::string> words, TrackSortKey key, FoldsOf folds_of) {
    std::vector<TrackRowKey> rows;
    // Only a capacity hint: `only` may hold ids that no track has.
    rows.reserve(only != nullptr ? only->size() : tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const Track& track = tracks[i];
        const Album* album = track.albumId ? library.album_by_id(*track.albumId) : nullptr;
        if (!passes(track, album, only, words)) continue;
        // Folds are asked for only once a track has passed, so filtered-out tracks cost no
        // folding.
        const TrackFolds folds = folds_of(i);
        TrackRowKey& row = rows.emplace_back();
        row.artist = folds.artist();
        row.album = folds.album();
        row.index = i;
        row.disc = track.discNumber.value_or(1);
        row.track = track.track.value_or(UINT32_MAX);
        fill_key(row, track, album, key, folds);
    }
    return rows;
}

/// The first eight bytes of a text as one number, zeros after its end: when two heads differ,
/// they order as their texts do.
constexpr std::size_t head_bytes = 8;

// The first byte lands in the highest place: "ab" becomes 0x6162000000000000. The cast to unsigned
// char keeps bytes from 0x80 up from being sign-extended over the earlier ones, and matches how
// std::string compares.
std::uint64_t text_head(std::string_view text) {
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < head_bytes; ++i) {
        head = head << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0U);
    }
    return head;
}

}  // namespace

std::vector<TrackRowKey> track_row_keys(std::span<const Track> tracks, const Library& library,
                                        const StringSet* only, std::span<const std::string> words,
                                        TrackSortKey key) {
    // Each fold_track call gets this same string; row_keys copies artist, album and key text into
    // the row's own strings before it asks for the next track's folds.
    std::string text;
    return row_keys(tracks, library, only, words, key,
                    [&](std::size_t i) { return fold_track(tracks[i], text); });
}

std::vector<TrackRowKey> track_row_keys(const TrackIndex& index, const Library& library,
                                        const StringSet* only, std::span<const std::string> words,
                                        TrackSortKey key) {
    return row_keys(index.tracks, library, only, words, key, [&](std::size_t i) { return index.folds(i); });
}

void sort_track_rows(std::vector<TrackRowKey>& rows, bool descending) {
    // Sorting small records that lead with the first bytes of their texts keeps most comparisons
    // away from the texts themselves; only equal heads look further.
    // The row's place breaks the last ties, which makes the faster unstable sort a stable one.
    struct Sortable {
        std::uint64_t text_head;
        std::int64_t number;
        std::uint64_t artist_head;
        // Points into `rows`, which must not grow, shrink or be reordered until the sorted rows
        // have been moved out. As all point into one array, comparing them compares positions.
        TrackRowKey* row;
        std::size_t text_size;
        bool missing;
    };
    std::vector<Sortable> sortable;
    sortable.reserve(rows.size());
    for (TrackRowKey& row : rows) {
        sortable.push_back(
            {text_head(row.text), row.number, text_head(row.artist), &row, row.text.size(), row.missing});
    }

    // One comparison serves both kinds of key: numeric keys leave the text empty, so heads and
    // sizes tie and the number decides; text keys leave the number at 0.
    const auto key_order = [](const Sortable& a, const Sortable& b) {
        if (a.text_head != b.text_head) return a.text_head <=> b.text_head;
        // Equal heads of short texts differ at most by the zeros that pad the shorter one.
        const auto text_order = a.text_size <= head_bytes && b.text_size <= head_bytes
                                    ? a.text_size <=> b.text_size
                                    : a.row->text <=> b.row->text;
        return std::is_neq(text_order) ? text_order : a.number <=> b.number;
    };
    std::ranges::sort(sortable, [&](const Sortable& a, const Sortable& b) {
        // Decided before the direction is looked at, so descending order doesn't bring rows
        // without a value to the front.
        if (a.missing != b.missing) return b.missing;
        if (const auto order = key_order(a, b); std::is_neq(order))
            return descending ? std::is_gt(order) : std::is_lt(order);
        // Differing heads settle the artist without following the row pointers; equal ones may
        // still hide a difference after the eighth byte, so the full strings are compared next.
        if (a.artist_head != b.artist_head) return a.artist_head < b.artist_head;
        return std::tie(a.row->artist, a.row->album, a.row->disc, a.row->track, a.row) <
               std::tie(b.row->artist, b.row->album, b.row->disc, b.row->track, b.row);
    });

    std::vector<TrackRowKey> sorted;
    sorted.reserve(rows.size());
    // Moving starts only after the sort is over, because the comparison reads the strings through
    // these pointers.
    for (const Sortable& each : sortable) sorted.push_back(std::move(*each.row));
    rows = std::move(sorted);
}

void sort_tracks_album_order(std::vector<Track>& tracks) {
    // Holds the folded title so that it is made once per track rather than at each comparison, and
    // lets the sort move small records instead of whole tracks.
    struct Keyed {
        std::uint32_t disc;
        std::uint32_t number;
        std::string title;
        std::size_t at;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        keyed.push_back({tracks[i].discNumber.value_or(1), tracks[i].track.value_or(UINT32_MAX),
                         fold_key(tracks[i].title), i});
    }
    // On a disc with tracks 1, 2 and one unnumbered, the last gets UINT32_MAX and follows 2;
    // several unnumbered ones order by title.
    std::ranges::stable_sort(keyed, [](const Keyed& a, const Keyed& b) {
        return std::tie(a.disc, a.number, a.title) < std::tie(b.disc, b.number, b.title);
    });
    std::vector<Track> sorted;
    sorted.reserve(tracks.size());
    // Each position occurs once in `keyed`, so no track is moved from twice.
    for (const Keyed& each : keyed) sorted.push_back(std::move(tracks[each.at]));
    tracks = std::move(sorted);
}

}  // namespace vantor
