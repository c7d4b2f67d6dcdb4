/*
 * Turns requests about the music library into JSON replies: browse pages, facet lists, shelves,
 * search, the tracks table, an album's page and a mix. The handlers take one snapshot of the
 * library from the state and read albums, tracks and groups through it, so the indexes they pass
 * around fit the lists they are used on. Browse, facet and shelf replies are kept as finished text
 * in the snapshot's memo, while the tracks table keeps just its row order and writes its pages
 * anew. The tracks table and the album page are coroutines that hand their heavy work to a pool,
 * so what those tasks use must outlive the wait.
 */
#include "base/text.hpp"
#include "base/unicode.hpp"
#include "library/fold_key.hpp"
#include "library/query/browse.hpp"
#include "library/query/search.hpp"
#include "library/query/similar_tracks.hpp"
#include "library/track_rows.hpp"
#include "web/api/query.hpp"
#include "web/api/records.hpp"
#include "web/api/routes.hpp"
#include "web/http/blocking.hpp"

#include <algorithm>
#include <chrono>
#include <map>

namespace vantor::web {

namespace {

Response written(json::Writer&& writer) {
    return json_response(std::move(writer).text());
}

/// One browse request in full, as its snapshot's memo files it: each filter's kind, decade and the
/// length of its key before the key, so that no two requests share one, then the order and the
/// grouping.
std::string browse_memo_key(const std::vector<BrowseFilter>& filters, BrowseSortKey sort, bool descending,
                            BrowseGroup group) {
    // This prefix keeps browse entries apart from the "facet/..." and "shelf/..." keys that
    // `kept_list` files in the same memo. Filters are written in the order given, so the same
    // filters in another order make a second entry.
    std::string key = "browse";
    for (const BrowseFilter& filter : filters) {
        // The length goes first because a key may hold the separators: "a|b" is written as
        // "3:a|b", so its bar cannot be read as the start of another filter.
        key += fmt::format("|{}:{}:{}:", static_cast<int>(filter.kind), filter.decade, filter.key.size());
        key += filter.key;
    }
    key += fmt::format("|{}:{}:{}", static_cast<int>(sort.kind), descending, static_cast<int>(group));
    return key;
}

std::optional<BrowseFilter> parse_browse_filter(std::string_view text) {
    // Text that splits at a colon is settled inside this block and never reaches the bare words
    // below: "starred:" is an unknown filter, not the starred one.
    if (const auto pair = split_once(text, ':')) {
        const auto [prefix, key] = *pair;
        if (prefix == "label") return BrowseFilter::label(std::string(key));
        if (prefix == "artist") return BrowseFilter::artist(std::string(key));
        if (prefix == "genre") return BrowseFilter::genre(std::string(key));
        if (prefix == "type") return BrowseFilter::release_type(std::string(key));
        if (prefix == "decade") {
            const auto number = parse_unsigned(key);
            // The range is checked before the cast, which would otherwise wrap: 67526 would become
            // 1990. A number that is too large falls through to the same refusal as an unknown
            // prefix.
            if (number && *number <= UINT16_MAX)
                return BrowseFilter::decade_of(static_cast<std::uint16_t>(*number));
        }
        return std::nullopt;
    }
    if (text == "starred") return BrowseFilter::of(BrowseFilter::Kind::Starred);
    if (text == "unplayed") return BrowseFilter::of(BrowseFilter::Kind::Unplayed);
    if (text == "nolabel") return BrowseFilter::of(BrowseFilter::Kind::NoLabel);
    return std::nullopt;
}

// Names must match exactly, case included. No match gives none, which `api_browse` answers with a
// 400.
std::optional<BrowseSortKey::Kind> browse_sort(std::string_view value) {
    using K = BrowseSortKey::Kind;
    static constexpr std::pair<std::string_view, K> names[] = {
        {"catno", K::CatNo}, {"year", K::Year},   {"artist", K::Artist},
        {"title", K::Title}, {"added", K::Added}, {"plays", K::Plays},
        {"label", K::Label}, {"genre", K::Genre}, {"type", K::Type}};
    for (const auto& [name, kind] : names) {
        if (name == value) return kind;
    }
    return std::nullopt;
}

// The tracks table has its own set of names: "bpm" and "duration" are known here but not to
// `browse_sort`, while "catno", "genre" and "type" are known just there.
std::optional<TrackSortKey> track_sort(std::string_view value) {
    using K = TrackSortKey;
    static constexpr std::pair<std::string_view, K> names[] = {
        {"title", K::Title}, {"artist", K::Artist}, {"album", K::Album},
        {"label", K::Label}, {"year", K::Year},     {"bpm", K::Bpm},
        {"plays", K::Plays}, {"duration", K::Time}, {"added", K::Added}};
    for (const auto& [name, key] : names) {
        if (name == value) return key;
    }
    return std::nullopt;
}

/// A shelf's summary of its member albums.
struct Members {
    // Both years stay unset until a member shows a year, and from then on both are set.
    std::optional<std::uint16_t> first_year;
    std::optional<std::uint16_t> last_year;
    // The highest `added` among the members, and 0 when there are none.
    std::int64_t added = 0;
    // Places in `library.albums`, so they mean something just with the library they were taken
    // from.
    AlbumIndices covers;
};

Members summarise(const Library& library, std::span<const AlbumIndex> members) {
    Members summary;
    for (const AlbumIndex index : members) {
        const Album& album = library.albums[index];
        summary.added = std::max(summary.added, album.added);
        if (const auto year = shown_year(album)) {
            // On the first year found, `value_or` compares the year with itself, so it becomes
            // both ends of the span. Members showing 1998, no year and 1994 give 1994 to 1998; the
            // one without a year changes nothing.
            summary.first_year = std::min(summary.first_year.value_or(*year), *year);
            summary.last_year = std::max(summary.last_year.value_or(*year), *year);
        }
    }
    summary.covers = shelf_preview(library.albums, members);
    return summary;
}

// The count and the years come apart from `members` because the label shelf takes them from its
// group, while the other shelves take the years from `summarise`. The count is the group's own and
// does not depend on how many covers are written.
void shelf_card(json::Writer& out, const Library& library, std::string_view key, std::string_view name,
                std::uint64_t count, const Members& members, std::span<const std::string> top_genres,
                std::optional<std::uint16_t> first_year, std::optional<std::uint16_t> last_year) {
    out.begin_object();
    json::write_member(out, "key", key);
    json::write_member(out, "name", name);
    json::write_member(out, "count", count);
    json::write_member(out, "first_year", first_year);
    json::write_member(out, "last_year", last_year);
    json::write_member(out, "added", members.added);
    json::write_member(out, "top_genres", top_genres);
    out.key("covers");
    out.begin_array();
    // Covers go out as album ids, since an index would mean nothing to the client once the library
    // changes.
    for (const AlbumIndex index : members.covers) out.string(library.albums[index].id);
    out.end_array();
    out.end_object();
}

/// The three genres that a set of albums names most, as first written; ties by their bytes.
std::vector<std::string> top_genres(const Library& library, std::span<const AlbumIndex> members) {
    // `counted` keeps the genres in the order first met, with the spelling first met; `slot` maps
    // a fold key to its place in `counted`.
    std::vector<std::pair<std::uint64_t, std::string>> counted;
    StringMap<std::size_t> slot;
    for (const AlbumIndex index : members) {
        for (const auto& genre : library.albums[index].genres) {
            // `counted.size()` is read before the append, so it is the very place the new entry
            // takes on the next line. The append must therefore follow at once, or the slots would
            // point at the wrong counts. Two spellings with one fold key share a slot, and an
            // album that lists both adds two.
            const auto [place, added] = slot.try_emplace(fold_key(genre), counted.size());
            if (added) counted.emplace_back(0, genre);
            ++counted[place->second].first;
        }
    }
    // Higher counts come first. With counts of 5 for "House", 5 for "Dub" and 7 for "Techno", the
    // order is Techno, Dub, House.
    std::ranges::stable_sort(counted, [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::string> names;
    // Fewer than three genres give a shorter list, and no genres an empty one.
    for (std::size_t i = 0; i < counted.size() && i < 3; ++i) names.push_back(std::move(counted[i].second));
    return names;
}

/// Release types grouped by fold key, named by the trimmed form used most (the first on a tie).
std::vector<ShelfGroup> group_release_types(const AlbumList& albums) {
    struct Group {
        std::uint64_t count = 0;
        std::vector<std::pair<std::string, std::uint64_t>> forms;
    };
    // An ordered map, so the entries come out sorted by fold key, whatever the order of the
    // albums.
    std::map<std::string, Group, std::less<>> groups;
    for (const Album& album : albums) {
        if (!album.release_type) continue;
        std::string key = fold_key(*album.release_type);
        // A type that folds to nothing has no key to be filed or filtered by, so it is left out of
        // the counts.
        if (key.empty()) continue;
        const std::string form(trim(*album.release_type));
        Group& group = groups[std::move(key)];
        ++group.count;
        // Forms are compared byte for byte after trimming, so spellings that share a key are still
        // counted apart. New ones go to the end, which keeps them in the order first met, and the
        // tie rule below relies on that.
        const auto known = std::ranges::find(group.forms, form, [](const auto& each) { return each.first; });
        if (known == group.forms.end()) {
            group.forms.emplace_back(form, 1);
        } else {
            ++known->second;
        }
    }
    std::vector<ShelfGroup> entries;
    for (auto& [key, group] : groups) {
        // The first of the forms used most: a later one must be used more often to win.
        auto chosen = group.forms.begin();
        // With "EP" used twice, then "Ep" twice and "ep" once under one key, "EP" stays chosen, as
        // 2 is not more than 2. A group is made together with its first form, so `begin()` can be
        // dereferenced.
        for (auto it = group.forms.begin(); it != group.forms.end(); ++it) {
            if (it->second > chosen->second) chosen = it;
        }
        // The count covers the albums of the whole group, not just those using the chosen form: 5
        // in the example above.
        entries.push_back(ShelfGroup{key, chosen->first, group.count});
    }
    return entries;
}

// Gives the caption for one parsed term of the search. Kinds that hold words show `text`, numeric
// kinds show the label of `range`, and a flag has a fixed caption. There is no default case, so a
// new kind or flag needs its own case here or its caption is empty.
std::string chip_text(const QueryTerm& term) {
    using K = QueryTerm::Kind;
    std::string caption;
    switch (term.kind) {
        case K::Label: caption = "LABEL: " + term.text; break;
        case K::Artist: caption = "ARTIST: " + term.text; break;
        case K::Remixer: caption = "REMIXER: " + term.text; break;
        case K::CatNo: caption = "CAT#: " + term.text; break;
        case K::Genre: caption = "GENRE: " + term.text; break;
        case K::ReleaseType: caption = "TYPE: " + term.text; break;
        case K::Format: caption = "FMT: " + ascii_upper(term.text); break;
        case K::Year: caption = "YEAR: " + term.range.label(); break;
        case K::Bpm: caption = "BPM: " + term.range.label(); break;
        case K::Plays: caption = "PLAYS: " + term.range.label(); break;
        case K::Rating: caption = "RATING: " + term.range.label(); break;
        case K::Flag:
            switch (term.flag) {
                case QueryFlag::Unplayed: caption = "UNPLAYED"; break;
                case QueryFlag::Played: caption = "PLAYED"; break;
                case QueryFlag::Favourite: caption = "FAVOURITE"; break;
                case QueryFlag::HiRes: caption = "HI-RES"; break;
                case QueryFlag::HasCatNo: caption = "HAS CAT#"; break;
                case QueryFlag::Labelled: caption = "LABELLED"; break;
            }
            break;
    }
    // The negation goes in front of the finished caption, as in "NOT LABEL: Warp" or "NOT
    // UNPLAYED".
    return term.negated ? "NOT " + caption : caption;
}

/// What the tracks table asks for: the task owns it, the pairs moved in, the snapshot shared.
struct TrackQuery {
    TrackSortKey sort = TrackSortKey::Added;
    bool descending = true;
    // Kept whole because `tracks_task` reads "q" from them on the pool, after the handler has
    // moved on from the request's text.
    FormPairs pairs;
    // Shared ownership keeps this snapshot alive until the page is written, even if the state
    // takes up a newer one meanwhile.
    std::shared_ptr<const LibrarySnapshot> snapshot;
    std::uint64_t offset = 0;
    // `api_tracks` caps this at 500 before the query is made.
    std::uint64_t limit = 200;
    bool favourites = false;
};

/// One page of the tracks table: how many pass, where the page starts, and its tracks' places in
/// the snapshot's track list.
struct TrackPage {
    // Counts the rows that pass the filter before paging, so it is the same for the pages of one
    // table.
    std::uint64_t total = 0;
    std::uint64_t offset = 0;
    // To be used just with the snapshot of the query that produced them.
    std::vector<std::size_t> items;
};

/// The filter and the order, kept for the next page of the same table; then the page.
TrackPage tracks_task(AppState& state, const TrackQuery& query) {
    const LibrarySnapshot& snapshot = *query.snapshot;
    const std::string words_text(first_value(query.pairs, "q").value_or(""));
    // The offset and the limit are left out so that pages of one table share one order. The free
    // text comes last because it may itself hold a line break, while the three fields before it
    // cannot. It is used as typed, so "Dub" and "dub" are kept apart although they search for the
    // same words.
    const std::string key = fmt::format("{}\n{}\n{}\n{}", query.favourites, static_cast<int>(query.sort),
                                        query.descending, words_text);
    // The lookup takes the snapshot as well as the key, since positions from one track list would
    // name other tracks in another.
    TrackOrders::Order order = state.track_orders.find(query.snapshot, key);
    if (!order) {
        std::vector<std::string> words;
        for (const auto word : split_words(to_lower(words_text))) words.emplace_back(word);
        // The starred set is passed for the favourites view alone; null stands for the view of all
        // tracks.
        auto rows = track_row_keys(*snapshot.tracks, *snapshot.library,
                                   query.favourites ? &snapshot.starred_tracks : nullptr, words, query.sort);
        sort_track_rows(rows, query.descending);
        // Only the positions are kept once the rows are sorted; the sort keys have done their work
        // and would take up memory for nothing.
        std::vector<std::size_t> positions;
        positions.reserve(rows.size());
        for (const auto& row : rows) positions.push_back(row.index);
        order = std::make_shared<const std::vector<std::size_t>>(std::move(positions));
        state.track_orders.keep(query.snapshot, key, order);
    }
    TrackPage page{.total = order->size(), .offset = query.offset};
    // The test subtracts instead of adding because `offset + limit` could overflow for a huge
    // offset, while `i` is never below the offset. With 450 rows, offset 400 and limit 200 give
    // positions 400 to 449; an offset past the end gives no items but still the true total.
    for (std::uint64_t i = query.offset; i < order->size() && i - query.offset < query.limit; ++i)
        page.items.push_back((*order)[i]);
    return page;
}

void write_track_page(json::Writer& out, const LibrarySnapshot& snapshot, const TrackPage& page) {
    // Room for 512 bytes a row plus the frame, so a page of 200 tracks reserves 102464 bytes at
    // the start.
    out.reserve(page.items.size() * 512 + 64);
    out.begin_object();
    json::write_member(out, "total", page.total);
    json::write_member(out, "offset", page.offset);
    out.key("items");
    out.begin_array();
    for (const std::size_t position : page.items) track_row(out, snapshot, snapshot.tracks->tracks[position]);
    out.end_array();
    out.end_object();
}

/// A row of related albums under an album's tracks.
struct AlbumRail {
    std::string title;
    AlbumIndices albums;
};

/// The album page: the album, its tracks in album order, and the related rows that exist.
struct AlbumDetail {
    // Points into the snapshot's library and owns nothing, so the snapshot must be held for as
    // long as this is used. `write_album_detail` needs it set.
    const Album* album = nullptr;
    // Copies, because they are sorted, and may be replaced by fetched tracks, while the snapshot
    // stays unchanged.
    std::vector<Track> tracks;
    std::vector<AlbumRail> rails;
};

void write_album_detail(json::Writer& out, const LibrarySnapshot& snapshot, const AlbumDetail& detail) {
    out.begin_object();
    out.key("album");
    album_card(out, *snapshot.library, *detail.album);
    out.key("tracks");
    out.begin_array();
    for (const Track& track : detail.tracks) track_row(out, snapshot, track);
    out.end_array();
    json::write_member(out, "disc_titles", detail.album->disc_titles);
    out.key("rails");
    write_album_sections(out, *snapshot.library, detail.rails);
    out.end_object();
}

}  // namespace

Response api_browse(AppState& state, const Request& request) {
    const FormPairs pairs = query_pairs(request.query);
    // "f" is not in the list because a request may carry several filters.
    if (auto refusal = refuse_repeated(pairs, {"sort", "desc", "group"})) return std::move(*refusal);
    std::vector<BrowseFilter> filters;
    for (const auto& [key, value] : pairs) {
        if (key != "f") continue;
        auto filter = parse_browse_filter(value);
        // One unreadable filter refuses the whole request; leaving it out would show more albums
        // than were asked for.
        if (!filter) return error_response(400, fmt::format("unknown filter: {}", value));
        filters.push_back(std::move(*filter));
    }
    BrowseSortKey sort{BrowseSortKey::Kind::Added};
    bool descending = true;
    // "desc" counts just when "sort" is given. With neither, the page is by `Added`, descending;
    // with "sort=year" alone it is ascending, because an absent "desc" does not equal "1".
    if (const auto value = first_value(pairs, "sort")) {
        const auto kind = browse_sort(*value);
        if (!kind) return error_response(400, fmt::format("unknown sort: {}", *value));
        sort.kind = *kind;
        descending = first_value(pairs, "desc") == "1";
    }
    BrowseGroup group = BrowseGroup::None;
    if (const auto value = first_value(pairs, "group")) {
        if (*value == "artist") {
            group = BrowseGroup::Artist;
        } else if (*value == "year") {
            // "none" passes the check below and leaves the default, just as leaving out the
            // parameter does.
            group = BrowseGroup::Year;
        } else if (*value != "none") {
            return error_response(400, fmt::format("unknown group: {}", *value));
        }
    }

    // The answer depends on the snapshot and these alone: every browser asking for the same page
    // of the same library shares one text, made once.
    const auto snapshot = state.library();
    const auto make = [&] {
        const Library& library = *snapshot->library;
        const LabelGroup* header = nullptr;
        // The header describes one label, so it is written for exactly one label filter. With two
        // of them, or none, it is null, whatever other filters there are.
        const auto label_filters = std::ranges::count_if(
            filters, [](const BrowseFilter& f) { return f.kind == BrowseFilter::Kind::Label; });
        if (label_filters == 1) {
            // The count of one above guarantees that this finds a filter, so the result needs no
            // check against the end.
            const auto& label = *std::ranges::find(filters, BrowseFilter::Kind::Label, &BrowseFilter::kind);
            const auto& groups = snapshot->label_groups();
            const auto found = std::ranges::find(groups, label.key, &LabelGroup::key);
            // A label key that no group has leaves the header null, and the page is still built.
            if (found != groups.end()) header = &*found;
        }
        const auto sections = browse_albums(library, *snapshot->album_keys, filters, sort, descending, group);

        json::Writer out;
        out.reserve(1 << 16);
        out.begin_object();
        out.key("header");
        header ? label_card(out, *header) : out.null();
        // The total is the sum over the sections, so an album that stood in two of them would
        // count twice.
        std::uint64_t total = 0;
        for (const auto& section : sections) total += section.albums.size();
        json::write_member(out, "total", total);
        out.key("groups");
        write_album_sections(out, library, sections);
        out.end_object();
        return std::move(out).text();
    };
    return json_response(
        snapshot->replies.find_or_make(browse_memo_key(filters, sort, descending, group), make));
}

namespace {

/// The facet list of `kind`, one of `facet_kinds`.
std::string facets_text(const LibrarySnapshot& snapshot, std::string_view kind) {
    const Library& library = *snapshot.library;
    json::Writer out;
    out.begin_array();
    if (kind == "labels") {
        for (const auto& group : snapshot.label_groups()) label_card(out, group);
    } else if (kind == "artists" || kind == "genres" || kind == "decades" || kind == "types") {
        const auto& shelves = *snapshot.shelves;
        // Types are grouped here from the albums, and just when asked for; the other groups are
        // read ready-made from the snapshot.
        const std::vector<ShelfGroup> types =
            kind == "types" ? group_release_types(library.albums) : std::vector<ShelfGroup>{};
        const auto& groups = kind == "artists"   ? shelves.artist_groups
                             : kind == "genres"  ? shelves.genre_groups
                             : kind == "decades" ? shelves.decade_groups
                                                 : types;
        for (const auto& group : groups) facet_entry(out, group);
    }
    out.end_array();
    return std::move(out).text();
}

// `kept_list` lets through what stands here. A kind added to this list also needs a branch in
// `facets_text`, or its reply would be an empty list, kept as such with the snapshot.
constexpr std::string_view facet_kinds[] = {"labels", "artists", "genres", "decades", "types"};

/// A facet list or a shelf: it depends on the snapshot and its kind alone, so each is made once per
/// snapshot, as the browse page is. `what` names it in the key and in the 404 of an unknown kind.
Response kept_list(AppState& state, std::span<const std::string_view> kinds, std::string_view kind,
                   std::string_view what, std::string (*text)(const LibrarySnapshot&, std::string_view)) {
    // The kind is checked before the memo is touched, so made-up names in requests cannot fill it
    // with entries.
    if (std::ranges::find(kinds, kind) == kinds.end())
        return error_response(404, fmt::format("{} not found", what));
    const auto snapshot = state.library();
    const auto make = [&] { return text(*snapshot, kind); };
    // `what` keeps "facet/genres" and "shelf/genres" apart: same kind, different text.
    return json_response(snapshot->replies.find_or_make(fmt::format("{}/{}", what, kind), make));
}

}  // namespace

Response api_facets(AppState& state, std::string_view kind) {
    return kept_list(state, facet_kinds, kind, "facet", facets_text);
}

namespace {

/// The shelf of `kind`, one of `shelf_kinds`.
std::string shelves_text(const LibrarySnapshot& snapshot, std::string_view kind) {
    // For artists, genres and decades, one pass over the albums files their indexes under group
    // keys, and the groups are then written in the snapshot's order. That avoids a walk through
    // the library for each group. Labels skip the pass, as the library already holds their albums.
    const Library& library = *snapshot.library;
    const auto& shelves = *snapshot.shelves;
    json::Writer out;
    out.begin_array();
    if (kind == "artists") {
        StringMap<AlbumIndices> members;
        for (AlbumIndex i = 0; i < library.albums.size(); ++i) {
            const Album& album = library.albums[i];
            const auto refs = library.album_artist_refs(album);
            if (refs.empty()) {
                // An album without artist references still gets a place: under its artist id or,
                // if that is empty, under the folded artist name.
                file_under(members,
                           album.artist_id.empty() ? fold_key(album.artist) : std::string(album.artist_id),
                           i);
            }
            // An album by several artists is filed under each of them. With no references this
            // loop does nothing, so the fallback above is the album's sole entry.
            for (const auto& ref : refs) file_under(members, artist_key(ref), i);
        }
        for (const auto& group : shelves.artist_groups) {
            const auto found = members.find(group.key);
            // A group without filed albums still gets its card, with the group's count but no
            // years.
            const std::span<const AlbumIndex> albums = found == members.end()
                                                           ? std::span<const AlbumIndex>()
                                                           : std::span<const AlbumIndex>(found->second);
            const Members summary = summarise(library, albums);
            shelf_card(out, library, group.key, group.name, group.count, summary, top_genres(library, albums),
                       summary.first_year, summary.last_year);
        }
    } else if (kind == "labels") {
        for (const auto& group : snapshot.label_groups()) {
            const auto found = library.by_label->find(group.key);
            std::span<const AlbumIndex> albums;
            // The group with the empty key stands for the albums without a label, which the
            // library keeps in a list of their own and not in `by_label`.
            if (group.key.empty()) {
                albums = *library.unlabelled;
            } else if (found != library.by_label->end()) {
                albums = found->second;
            }
            // Genres and years come from the label group; the summary supplies just the covers and
            // the `added` value.
            shelf_card(out, library, group.key, group.name, group.releases, summarise(library, albums),
                       group.genres, group.first_year, group.last_year);
        }
    } else if (kind == "genres" || kind == "decades") {
        StringMap<AlbumIndices> members;
        for (AlbumIndex i = 0; i < library.albums.size(); ++i) {
            const Album& album = library.albums[i];
            if (kind == "genres") {
                for (const auto& genre : album.genres) file_under(members, fold_key(genre), i);
            } else if (const auto year = shown_year(album)) {
                // Integer division drops the last digit: 1997 / 10 * 10 is 1990, filed as "1990".
                // This text must equal the key of the decade group, or the lookup below finds no
                // albums. An album without a shown year is filed nowhere.
                file_under(members, std::to_string(*year / 10 * 10), i);
            }
        }
        for (const auto& group : kind == "genres" ? shelves.genre_groups : shelves.decade_groups) {
            const auto found = members.find(group.key);
            const std::span<const AlbumIndex> albums = found == members.end()
                                                           ? std::span<const AlbumIndex>()
                                                           : std::span<const AlbumIndex>(found->second);
            const Members summary = summarise(library, albums);
            // These two shelves send an empty list of top genres.
            shelf_card(out, library, group.key, group.name, group.count, summary, {}, summary.first_year,
                       summary.last_year);
        }
    }
    out.end_array();
    return std::move(out).text();
}

// "types" is a facet but not a shelf, so asking for its shelf gives a 404.
constexpr std::string_view shelf_kinds[] = {"artists", "labels", "genres", "decades"};

}  // namespace

Response api_shelves(AppState& state, std::string_view kind) {
    return kept_list(state, shelf_kinds, kind, "shelf", shelves_text);
}

Response api_search(AppState& state, const Request& request) {
    const FormPairs pairs = query_pairs(request.query);
    if (auto refusal = refuse_repeated(pairs, {"q"})) return std::move(*refusal);
    // A missing "q" is searched as empty text and is not an error.
    const std::string text(first_value(pairs, "q").value_or(""));
    const auto snapshot = state.library();
    // The initialisers are positional, so their order must follow the members of `SearchSources`.
    const SearchSources sources{*snapshot->library, *snapshot->album_keys, *snapshot->shelves,
                                *snapshot->tracks,  *snapshot->track_keys, snapshot->starred_tracks};
    const SearchResult found = search_library(text, sources, SearchLimits{60, 100});

    json::Writer out;
    out.begin_object();
    out.key("chips");
    out.begin_array();
    // The chips come from the terms as the search parsed them, so the client sees how its text was
    // understood.
    for (const auto& term : found.query.terms) out.string(chip_text(term));
    out.end_array();
    out.key("labels");
    out.begin_array();
    for (const auto& label : found.labels) label_card(out, label);
    out.end_array();
    out.key("artists");
    out.begin_array();
    for (const auto& artist : found.artists) facet_entry(out, artist);
    out.end_array();
    out.key("albums");
    out.begin_array();
    for (const AlbumIndex album : found.albums)
        album_card(out, *snapshot->library, snapshot->library->albums[album]);
    out.end_array();
    out.key("tracks");
    out.begin_array();
    // These positions came from a search of this same snapshot, so they index its track list
    // directly.
    for (const TrackPos position : found.tracks)
        track_row(out, *snapshot, snapshot->tracks->tracks[position]);
    out.end_array();
    out.end_object();
    return written(std::move(out));
}

// The request is read in full before the first suspension; after that the coroutine works from its
// own values and the task's.
asio::awaitable<Response> api_tracks(AppState& state, const Request& request) {
    FormPairs pairs = query_pairs(request.query);
    // "q" is not in the list: a second one is ignored, as `tracks_task` takes the first.
    if (auto refusal = refuse_repeated(pairs, {"view", "sort", "desc", "offset", "limit"}))
        co_return std::move(*refusal);
    bool favourites = false;
    if (const auto view = first_value(pairs, "view")) {
        if (*view == "favourites") {
            favourites = true;
        } else if (*view != "all") {
            co_return error_response(400, fmt::format("unknown view: {}", *view));
        }
    }
    TrackSortKey sort = TrackSortKey::Added;
    bool descending = true;
    if (const auto value = first_value(pairs, "sort")) {
        const auto key = track_sort(*value);
        if (!key) co_return error_response(400, fmt::format("unknown sort: {}", *value));
        sort = *key;
        // As on the browse page, a given sort is ascending unless "desc" is "1", while the default
        // without one is descending.
        descending = first_value(pairs, "desc") == "1";
    }
    auto offset = query_number(pairs, "offset");
    if (auto* refusal = std::get_if<Response>(&offset)) co_return std::move(*refusal);
    auto limit = query_number(pairs, "limit");
    if (auto* refusal = std::get_if<Response>(&limit)) co_return std::move(*refusal);
    // `std::get<0>` throws if the variant holds a refusal, so both checks above must come first.
    const std::uint64_t from = std::get<0>(offset).value_or(0);
    // A limit of 2000 becomes 500, a missing one 200. A limit of 0 stays 0 and gives the total
    // without items.
    const std::uint64_t count = std::min<std::uint64_t>(std::get<0>(limit).value_or(200), 500);

    // Moving `pairs` ends the use of the views that `first_value` gave out, so everything needed
    // from them is already in plain values. `state` is captured by reference and must outlive the
    // task.
    auto task = [&state, query = TrackQuery{.sort = sort,
                                            .descending = descending,
                                            .pairs = std::move(pairs),
                                            .snapshot = state.library(),
                                            .offset = from,
                                            .limit = count,
                                            .favourites = favourites}] {
        json::Writer out;
        write_track_page(out, *query.snapshot, tracks_task(state, query));
        return std::move(out).text();
    };
    auto page = co_await on_pool(state.work(), std::move(task));
    if (!page) co_return background_failed();
    co_return json_response(std::move(*page));
}

// The id is taken by value so that the coroutine's frame owns it across the waits.
asio::awaitable<Response> api_album(AppState& state, std::string id) {
    const auto snapshot = state.library();
    const Library& library = *snapshot->library;
    const Album* album = library.album_by_id(id);
    if (!album) co_return error_response(404, "album not found");
    AlbumDetail detail{.album = album};
    std::vector<Track>& tracks = detail.tracks;
    for (const TrackPos position : snapshot->tracks->tracks_of_album(id)) {
        tracks.push_back(snapshot->tracks->tracks[position]);
    }
    sort_tracks_album_order(tracks);
    // The server is asked just when the snapshot lists no tracks for the album. Without a Subsonic
    // sign-in the page goes out with an empty track list.
    if (tracks.empty()) {
        if (const auto auth = state.subsonic_auth()) {
            const SubsonicClient client{auth->base_url, auth->username, auth->salt, auth->token};
            // The client and the id are copied into the task, which runs on the pool for blocking
            // work because it waits for the server's reply.
            auto album_tracks_task = [client, id] { return client.get_album(id); };
            auto fetched = co_await on_pool(state.blocking(), std::move(album_tracks_task));
            // Two layers of failure: an empty outer result means the task itself failed and gives
            // a 500, while the inner one carries the server's own error.
            if (!fetched) co_return background_failed();
            if (*fetched) {
                tracks = std::move(**fetched);
                // Named as the album's page names it, not as the Subsonic reply does.
                name_as_library(tracks, library, *snapshot->tracks);
            } else if (fetched->error().kind == ServerError::SignInRejected) {
                co_return sign_in_again();
            }
        }
    }
    // The captures refer to this coroutine's frame, which also holds the snapshot behind
    // `detail.album`, so the frame must stay in place until the task has ended.
    auto reply = [&] {
        for (RelatedSection& section : library.related_sections(id))
            detail.rails.push_back({std::move(section.title), std::move(section.albums)});
        json::Writer out;
        write_album_detail(out, *snapshot, detail);
        return written(std::move(out));
    };
    auto built = co_await on_pool(state.work(), std::move(reply));
    co_return built ? std::move(*built) : background_failed();
}

Response api_mix(AppState& state, const Request& request) {
    const FormPairs pairs = query_pairs(request.query);
    if (auto refusal = refuse_repeated(pairs, {"track", "album"})) return std::move(*refusal);
    const auto snapshot = state.library();
    json::Writer out;
    out.begin_array();
    // An empty track list is answered with an empty array, without asking for similar tracks.
    if (!snapshot->tracks->tracks.empty()) {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
        // `first_value` hands out views into `pairs`, so `pairs` must stay alive while the seed is
        // in use. The clock supplies the random seed, so it differs from request to request; a
        // clock at or before its epoch falls back to a fixed non-zero value.
        const SimilarSeed seed{
            .track_id = first_value(pairs, "track"),
            .album_id = first_value(pairs, "album"),
            .random_seed = nanos > 0 ? static_cast<std::uint64_t>(nanos) : 0x9e3779b97f4a7c15ULL,
        };
        for (const TrackPos position :
             similar_tracks(*snapshot->tracks, *snapshot->library, *snapshot->album_keys,
                            snapshot->track_keys->albums(), seed)) {
            track_row(out, *snapshot, snapshot->tracks->tracks[position]);
        }
    }
    out.end_array();
    return written(std::move(out));
}

}  // namespace vantor::web
