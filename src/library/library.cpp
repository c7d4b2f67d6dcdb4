/*
 * Builds a library from its albums and answers lookups on it. `from_albums` gathers the artist
 * tables, then `build` files the albums under label, id and artist and prepares their search
 * texts. The indexes hold positions in `albums`, so adding, removing or reordering albums calls
 * for a new build. Ratings, stars and plays are edited in place, since nothing indexed here
 * depends on them.
 */
#include "library/library.hpp"

#include "base/unicode.hpp"
#include "library/artist_credit.hpp"
#include "library/fold_key.hpp"
#include "library/positions.hpp"

#include <algorithm>

namespace vantor {
namespace {

std::string album_search_text(const Album& album) {
    std::vector<std::string_view> collaborators;
    collaborators.reserve(album.collaborators.size());
    for (const ArtistRef& ref : album.collaborators) collaborators.push_back(ref.name);
    // The catalogue number is only lower-cased, so its inner spacing stays as written. When it is
    // absent, two spaces stand in a row.
    return fmt::format("{} {} {} {} {}", fold_key(album.name), fold_key(album.artist),
                       fold_key(join(album.labels, " ")), to_lower(album.catalog_num.value_or("")),
                       fold_key(join(collaborators, " ")));
}

}  // namespace

Library Library::from_albums(AlbumList albums) {
    ArtistTables tables;
    for (const Album& album : albums) {
        for (const ArtistRef& ref : album.artists) tables.add_ref(ref, true);
        for (const ArtistRef& ref : album.collaborators) tables.add_ref(ref, true);
        if (!album.artists.empty()) continue;
        const std::string_view credit = trim(album.artist);
        // The plain credit serves only when the album has no structured artists, and only when it
        // splits into one part; otherwise several acts would be stored as one artist. It is added
        // uncounted, so it doesn't make the name "listed".
        if (!credit.empty() && split_artist_credit(album.artist).size() == 1) {
            tables.add_ref({std::string(album.artist_id), std::string(credit)}, false);
        }
    }
    return build(std::move(albums), std::move(tables));
}

Library Library::build(AlbumList albums, ArtistTables artists) {
    Library library;
    library.albums = std::move(albums);
    library.artists = std::move(artists);
    StringMap<AlbumIndices>& by_label = library.by_label.edit();
    AlbumIndices& unlabelled = library.unlabelled.edit();
    StringMap<AlbumIndex>& by_id = library.by_id.edit();
    by_id.reserve(library.albums.size());
    for (AlbumIndex i = 0; i < library.albums.size(); ++i) {
        const Album& album = library.albums[i];
        for (const std::string& label : album.labels) {
            AlbumIndices& list = by_label[fold_key(label)];
            // Two labels of one album can fold to the same key. As `i` only rises, a look at the
            // last entry is enough to keep each list ascending and without duplicates.
            if (list.empty() || list.back() != i) list.push_back(i);
        }
        if (album.labels.empty()) unlabelled.push_back(i);
        // When two albums share an id, the later one is found.
        by_id.insert_or_assign(album.id, i);
    }
    library.index_artist_albums();
    return library;
}

void Library::index_artist_albums() {
    file_artist_albums();
    index_search_texts();
}

void Library::file_artist_albums() {
    StringMap<AlbumIndices> filed;
    // The size of the index being replaced serves as a guess for the new one.
    filed.reserve(by_artist->size());
    for (AlbumIndex i = 0; i < albums.size(); ++i) {
        const auto file = [&](const ArtistRef& ref) {
            file_under(filed, artist_key(ref), i);
            // The name is filed beside the id, so an album can be found by either. Without an id
            // both keys are the same.
            file_under(filed, fold_key(ref.name), i);
        };
        for (const ArtistRef& ref : album_artist_refs(albums[i])) file(ref);
        for (const ArtistRef& ref : albums[i].collaborators) file(ref);
    }
    give_back_spare(filed);
    by_artist = std::move(filed);
}

void Library::index_search_texts() {
    std::vector<std::string> texts;
    texts.reserve(albums.size());
    for (const Album& album : albums) texts.push_back(album_search_text(album));
    search_texts = std::move(texts);
}

// Overwrites the texts at the given positions and adds none, so the full pass must have run for
// the current albums.
void Library::index_search_texts(std::span<const AlbumIndex> changed) {
    if (changed.empty()) return;
    std::vector<std::string>& texts = search_texts.edit();
    for (const AlbumIndex i : changed) texts[i] = album_search_text(albums[i]);
}

// Albums without a library id are left out. Those chosen get new positions: albums 0, 3 and 5
// become 0, 1 and 2, so an index from one library must not be used on the other.
Library Library::subset_for_library(std::uint32_t library_id) const {
    std::vector<Album> chosen;
    for (const Album& album : albums) {
        if (album.library_id == library_id) chosen.push_back(album);
    }
    // The subset takes the artist tables of the whole library, so ids learned from albums outside
    // it still resolve.
    Library subset = build(std::move(chosen), *artists);
    subset.revision = revision;
    return subset;
}

const Album* Library::album_by_id(std::string_view id) const {
    const auto index = album_index(id);
    return index ? &albums[*index] : nullptr;
}

std::optional<AlbumIndex> Library::album_index(std::string_view id) const {
    const auto found = by_id->find(id);
    if (found == by_id->end()) return std::nullopt;
    return found->second;
}

// An unknown key gives an empty span. The span views the index's own list, so fetch it again after
// re-indexing.
std::span<const AlbumIndex> Library::albums_for_key(std::string_view key) const {
    const auto found = by_artist->find(key);
    if (found == by_artist->end()) return {};
    return found->second;
}

// An unknown id is ignored without any sign to the caller; the two methods below do the same.
void Library::set_album_rating(std::string_view id, std::uint8_t rating) {
    if (const auto index = album_index(id)) albums.edit(*index).rating = rating;
}

void Library::set_album_starred(std::string_view id, bool starred) {
    if (const auto index = album_index(id)) albums.edit(*index).starred = starred;
}

void Library::record_album_play(std::string_view id, std::int64_t time_secs) {
    if (const auto index = album_index(id)) {
        Album& album = albums.edit(*index);
        ++album.play_count;
        // The given time is stored even when it is earlier than the one already there.
        album.last_played = time_secs;
    }
}

// Lists each library once, under the first non-empty name that one of its albums gives. If none
// does, id 7 becomes "Library 7".
std::vector<LibraryRef> libraries_in(const AlbumList& albums) {
    std::vector<LibraryRef> found;
    // Runs parallel to `found`, so both must grow together, and the sort may only come once it is
    // no longer needed.
    std::vector<bool> named;
    for (const Album& album : albums) {
        if (!album.library_id) continue;
        auto known = std::ranges::find(found, *album.library_id, &LibraryRef::id);
        if (known == found.end()) {
            found.push_back({{}, *album.library_id});
            named.push_back(false);
            // `push_back` may have moved the elements, so the iterator is taken anew.
            known = found.end() - 1;
        }
        const auto at = known - found.begin();
        if (!named[at] && album.library_name && !album.library_name->empty()) {
            known->name = *album.library_name;
            named[at] = true;
        }
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!named[i]) found[i].name = fmt::format("Library {}", found[i].id);
    }
    if (found.size() >= 2) {
        std::ranges::stable_sort(found, [](const LibraryRef& a, const LibraryRef& b) {
            const std::string fa = fold_key(a.name);
            const std::string fb = fold_key(b.name);
            // Ids are unique here, so names that fold alike, such as "Jazz" and "jazz", still get
            // a fixed order.
            return fa != fb ? fa < fb : a.id < b.id;
        });
    }
    return found;
}

}  // namespace vantor
