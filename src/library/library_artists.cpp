// How a library reads credits, against what its artist tables know.

#include "base/unicode.hpp"
#include "library/artist_credit.hpp"
#include "library/fold_key.hpp"
#include "library/library.hpp"

#include <algorithm>
#include <array>

namespace vantor {
namespace {

/// Comma parts that belong to the name before them: "Jr.", "The Creator".
constexpr std::array<std::string_view, 12> name_suffixes{"jr", "jr.", "sr",   "sr.", "ii",   "iii",
                                                         "iv", "inc", "inc.", "ltd", "ltd.", "the creator"};

std::vector<std::string_view> trimmed_parts(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    const auto keep = [&](std::string_view part) {
        if (part = trim(part); !part.empty()) parts.push_back(part);
    };
    for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
        keep(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
    keep(text);
    return parts;
}

bool is_name_suffix(std::string_view part) {
    return std::ranges::find(name_suffixes, to_lower(part)) != name_suffixes.end();
}

/// Refs for names without ids of their own, as the tables resolve them.
std::vector<ArtistRef> resolve_names(const ArtistTables& tables, const std::vector<std::string>& names) {
    std::vector<ArtistRef> refs;
    refs.reserve(names.size());
    for (const std::string& name : names) refs.push_back(tables.resolve({}, name));
    return refs;
}

/// The artists that the tracks of one album name, each known by its key and the fold key of its name.
struct NamedArtists {
    std::vector<ArtistRef> refs;
    std::vector<std::pair<std::string, std::string>> keys;

    /// Adds `ref` unless the same artist is there under either key.
    void add(ArtistRef ref) {
        std::string key = artist_key(ref);
        std::string fold = fold_key(ref.name);
        const bool known = std::ranges::any_of(
            keys, [&](const auto& other) { return other.first == key || other.second == fold; });
        if (known) return;
        keys.emplace_back(std::move(key), std::move(fold));
        refs.push_back(std::move(ref));
    }
};

/// Whether a name can be more than one artist once the tables are asked.
bool may_name_several(std::string_view name) {
    return contains(name, ",") || contains(name, " & ") || contains(name, " + ");
}

}  // namespace

std::vector<std::string> Library::split_credit(std::string_view credit) const {
    if (trim(credit).empty()) return {};

    // One listed act stays whole when none (commas: not all) of its parts is a known artist.
    const auto stays_whole = [&](std::string_view name, const std::vector<std::string_view>& parts,
                                 bool every_part_unknown) {
        if (!artists->is_listed(fold_key(name))) return false;
        const auto unknown = [&](std::string_view part) {
            return !artists->knows_single_name(fold_key(part));
        };
        return every_part_unknown ? std::ranges::all_of(parts, unknown) : std::ranges::any_of(parts, unknown);
    };

    std::vector<std::string> split = split_artist_credit(credit);
    // Most credits name one artist plainly; its trimmed name cannot fold to nothing.
    if (split.size() == 1 && !may_name_several(split.front())) return split;

    std::vector<std::string> commas;
    for (std::string& name : split) {
        if (!contains(name, ",")) {
            commas.push_back(std::move(name));
            continue;
        }
        const auto parts = trimmed_parts(name, ",");
        if (parts.size() < 2 || std::any_of(parts.begin() + 1, parts.end(), is_name_suffix) ||
            stays_whole(name, parts, false)) {
            commas.push_back(std::move(name));
            continue;
        }
        commas.insert(commas.end(), parts.begin(), parts.end());
    }

    std::vector<std::string> joined;
    for (std::string& name : commas) {
        const std::string_view separator = contains(name, " & ") ? " & " : contains(name, " + ") ? " + " : "";
        const auto parts =
            separator.empty() ? std::vector<std::string_view>{} : trimmed_parts(name, separator);
        if (parts.size() < 2 || stays_whole(name, parts, true)) {
            joined.push_back(std::move(name));
            continue;
        }
        joined.insert(joined.end(), parts.begin(), parts.end());
    }

    std::vector<std::string> names;
    std::vector<std::string> seen;
    for (std::string& name : joined) {
        std::string fold = fold_key(name);
        if (fold.empty() || std::ranges::find(seen, fold) != seen.end()) continue;
        seen.push_back(std::move(fold));
        names.push_back(std::move(name));
    }
    return names;
}

std::vector<ArtistRef> Library::expand_artist_refs(std::span<const ArtistRef> refs,
                                                   std::string_view credit) const {
    if (refs.empty()) return dedupe_artist_refs(resolve_names(*artists, split_credit(credit)));

    if (refs.size() == 1) {
        const ArtistRef& only = refs.front();
        const auto names = split_credit(trim(credit).empty() ? std::string_view(only.name) : credit);
        if (names.size() <= 1) return {artists->resolve(only.id, only.name)};
        const std::string own = fold_key(only.name);
        std::vector<ArtistRef> expanded;
        expanded.reserve(names.size());
        for (const std::string& name : names) {
            expanded.push_back(
                artists->resolve(fold_key(name) == own ? std::string_view(only.id) : "", name));
        }
        return dedupe_artist_refs(std::move(expanded));
    }

    std::vector<ArtistRef> expanded;
    expanded.reserve(refs.size());
    for (const ArtistRef& ref : refs) {
        const auto names = split_credit(ref.name);
        if (names.size() < 2) {
            expanded.push_back(artists->resolve(ref.id, ref.name));
            continue;
        }
        for (const std::string& name : names) expanded.push_back(artists->resolve({}, name));
    }
    return dedupe_artist_refs(std::move(expanded));
}

std::vector<ArtistRef> Library::album_artist_refs(const Album& album) const {
    if (!album.artists.empty()) return expand_artist_refs(album.artists, album.artist);
    const auto names = split_credit(album.artist);
    if (names.size() >= 2) return dedupe_artist_refs(resolve_names(*artists, names));
    return album.listed_artist_refs();
}

void Library::absorb_track_artists(std::span<const Track> tracks, const CancelFlag* stop) {
    // A stop leaves the library half taught, for the caller to drop.
    bool changed = false;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (stopped_at(stop, i)) return;
        for (const ArtistRef& ref : tracks[i].artists) changed |= artists.edit().add_ref(ref, true);
    }

    // Album ids in the order first met, so that albums learn their collaborators in track order.
    StringMap<std::size_t> slot_of;
    slot_of.reserve(albums.size());
    std::vector<std::pair<std::string_view, NamedArtists>> named;
    named.reserve(albums.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (stopped_at(stop, i)) return;
        const Track& track = tracks[i];
        if (!track.albumId) continue;
        const auto [slot, fresh] = slot_of.try_emplace(*track.albumId, named.size());
        if (fresh) named.emplace_back(*track.albumId, NamedArtists{});
        NamedArtists& list = named[slot->second].second;
        for (ArtistRef& ref : expand_artist_refs(track.artists, track.artist)) list.add(std::move(ref));
        if (track.remixer()) {
            for (const std::string& name : split_credit(*track.remixer()))
                list.add(artists->resolve({}, name));
        }
    }

    if (stop != nullptr && stop->cancelled()) return;
    AlbumIndices learnt;
    for (auto& [album_id, list] : named) {
        const auto index = album_index(album_id);
        if (!index) continue;
        StringSet known;
        const Album& album = albums[*index];
        for (const ArtistRef& ref : album_artist_refs(album)) known.insert(fold_key(ref.name));
        for (const ArtistRef& ref : album.collaborators) known.insert(fold_key(ref.name));
        // The album is copied, with its block, only once it learns someone.
        std::vector<ArtistRef>* collaborators = nullptr;
        for (std::size_t i = 0; i < list.refs.size(); ++i) {
            ArtistRef& ref = list.refs[i];
            std::string& fold = list.keys[i].second;
            if (fold.empty() || known.contains(fold)) continue;
            known.insert(std::move(fold));
            artists.edit().add_ref(ref, false);
            if (collaborators == nullptr) {
                collaborators = &albums.edit(*index).collaborators;
                learnt.push_back(*index);
            }
            collaborators->push_back(std::move(ref));
            changed = true;
        }
    }

    if (changed) {
        // The lists grew one by one; what they hold now stays until the next sync.
        for (const AlbumIndex index : learnt) albums.edit(index).collaborators.shrink_to_fit();
        // What the tables know may split any credit otherwise, but an album's search text reads
        // its own collaborators alone.
        file_artist_albums();
        std::ranges::sort(learnt);
        index_search_texts(learnt);
        ++revision;
    }
}

std::optional<std::string> Library::artist_name(std::string_view key) const {
    if (const auto found = artists->by_key.find(key); found != artists->by_key.end()) return found->second;
    if (const auto found = artists->by_name.find(key); found != artists->by_name.end()) {
        return found->second.name;
    }
    return std::nullopt;
}

}  // namespace vantor
