#include "library/query/search.hpp"

#include "base/text.hpp"
#include "library/fold_key.hpp"
#include "library/query/track_keys.hpp"

#include <algorithm>

namespace vantor {
namespace {

using Kind = QueryTerm::Kind;
using Marks = std::vector<char>;

bool any_contains(std::span<const std::string_view> texts, std::string_view part) {
    return std::ranges::any_of(texts, [&](std::string_view text) { return contains(text, part); });
}

bool contains_all(std::string_view text, const std::vector<std::string>& words) {
    return std::ranges::all_of(words, [&](const std::string& word) { return contains(text, word); });
}

bool in_range(const NumRange& range, std::int64_t value) {
    return range.contains(value);
}

bool is_hires(const Track& track) {
    return (track.bitDepth && *track.bitDepth >= 24) || (track.samplingRate && *track.samplingRate > 48000);
}

/// Remixer, Format and Bpm are decided by a track's own fields; an album has them through its tracks.
bool decided_by_track(const QueryTerm& term) {
    return term.kind == Kind::Remixer || term.kind == Kind::Format || term.kind == Kind::Bpm;
}

/// `folds_of()` gives the track's title and remixer keys, which only a Remixer term reads.
template <class FoldsOf>
bool track_own_condition(const QueryTerm& term, const Track& track, FoldsOf&& folds_of) {
    switch (term.kind) {
        case Kind::Remixer: {
            const TrackFolds folds = folds_of();
            return contains(track.remixer() ? folds.remixer() : folds.title(), term.text);
        }
        case Kind::Format: return track.suffix && equals_ignoring_ascii_case(*track.suffix, term.text);
        case Kind::Bpm: return track.bpm && *track.bpm != 0 && in_range(term.range, *track.bpm);
        default: return false;
    }
}

/// The conditions that a track meets through its album, which are also the album's own.
bool shared_album_condition(const QueryTerm& term, const Album& album, const AlbumKeys& keys) {
    switch (term.kind) {
        case Kind::Label: return any_contains(keys.labels, term.text);
        case Kind::CatNo: return keys.catalog && contains(*keys.catalog, term.text);
        case Kind::Genre: return any_contains(keys.genres, term.text);
        case Kind::ReleaseType: return keys.release_type && contains(*keys.release_type, term.text);
        case Kind::Year: return keys.date && in_range(term.range, keys.date->year);
        case Kind::Flag:
            if (term.flag == QueryFlag::HasCatNo) return album.catalog_num.has_value();
            if (term.flag == QueryFlag::Labelled) return !album.labels.empty();
            return false;
        default: return false;
    }
}

/// Whether a track's term is answered by its album alone: true where it must have one.
bool needs_album(const QueryTerm& term) {
    switch (term.kind) {
        case Kind::Label:
        case Kind::CatNo:
        case Kind::Genre:
        case Kind::ReleaseType:
        case Kind::Year: return true;
        case Kind::Flag: return term.flag == QueryFlag::HasCatNo || term.flag == QueryFlag::Labelled;
        default: return false;
    }
}

class Search {
  public:
    Search(const SearchQuery& query, const SearchSources& sources)
        : query_(query),
          library_(sources.library),
          keys_(sources.album_keys),
          index_(sources.tracks),
          starred_(sources.starred_track_ids),
          track_keys_(sources.track_keys),
          track_albums_(sources.track_keys.albums()) {
        mark_albums_by_tracks();
        see_albums_from_tracks();
        mark_tracks_by_artist();
    }

    bool album_matches(AlbumIndex position) const {
        for (std::size_t term = 0; term < query_.terms.size(); ++term) {
            if (album_condition(term, position) == query_.terms[term].negated) return false;
        }
        return contains_all((*library_.search_texts)[position], query_.words);
    }

    /// The first `limit` matching tracks. Each word is sought through the tracks' own texts in one
    /// pass, and in the text a track shares with others when its own lacks it, once for each shared
    /// text; only tracks that hold every word are tested against the terms.
    TrackPositions matching_tracks(std::size_t limit) const {
        const std::size_t count = index_.tracks.size();
        const TrackFoldTexts& texts = track_keys_.texts();
        std::vector<TrackPos> next_holding(query_.words.size());
        std::vector<Marks> in_shared(query_.words.size());
        for (std::size_t word = 0; word < query_.words.size(); ++word) {
            const std::string& text = query_.words[word];
            next_holding[word] = texts.own().next_holding(text, 0);
            in_shared[word].assign(texts.shared().size(), unread);
            const bool in_an_album =
                std::ranges::find(words_in_albums_[word], 1) != words_in_albums_[word].end();
            if (next_holding[word] == count &&
                texts.shared().next_holding(text, 0) == texts.shared().size() && !in_an_album)
                return {};
        }
        TrackPositions found;
        for (TrackPos track = 0; track < count && found.size() < limit; ++track) {
            if (holds_words(track, next_holding, in_shared) && terms_hold(track)) found.push_back(track);
        }
        return found;
    }

  private:
    /// Of a shared text, for one word: not yet sought in.
    static constexpr char unread = 2;

    /// Whether the track's own text, the text it shares, or its album's labels or catalogue number,
    /// holds every word; `next_holding` keeps, per word, the next track whose own text holds it, and
    /// `in_shared` whether each shared text holds it, once sought.
    bool holds_words(TrackPos track, std::vector<TrackPos>& next_holding,
                     std::vector<Marks>& in_shared) const {
        const AlbumIndex album = track_albums_[track];
        const TrackFoldTexts& texts = track_keys_.texts();
        for (std::size_t word = 0; word < query_.words.size(); ++word) {
            if (next_holding[word] < track)
                next_holding[word] = texts.own().next_holding(query_.words[word], track);
            if (next_holding[word] == track) continue;
            char& shared = in_shared[word][texts.shared_line(track)];
            if (shared == unread)
                shared = contains(texts.shared().line(texts.shared_line(track)), query_.words[word]);
            if (!shared && (album == no_album || !words_in_albums_[word][album])) return false;
        }
        return true;
    }

    bool terms_hold(TrackPos track) const {
        for (std::size_t term = 0; term < query_.terms.size(); ++term) {
            if (track_condition(term, track) == query_.terms[term].negated) return false;
        }
        return true;
    }

    /// The albums that have a track meeting a track-decided term, or a hi-res one: one pass over the
    /// tracks, and only when the query asks.
    void mark_albums_by_tracks() {
        const std::size_t count = library_.albums.size();
        term_albums_.resize(query_.terms.size());
        bool needed = false;
        for (std::size_t term = 0; term < query_.terms.size(); ++term) {
            const QueryTerm& t = query_.terms[term];
            if (decided_by_track(t)) {
                term_albums_[term].assign(count, 0);
                needed = true;
            }
            if (t.kind == Kind::Flag && t.flag == QueryFlag::HiRes) {
                hires_albums_.assign(count, 0);
                needed = true;
            }
        }
        if (!needed) return;
        for (TrackPos track = 0; track < index_.tracks.size(); ++track) {
            const AlbumIndex album = track_albums_[track];
            if (album == no_album) continue;
            for (std::size_t term = 0; term < query_.terms.size(); ++term) {
                if (!term_albums_[term].empty() && !term_albums_[term][album])
                    term_albums_[term][album] =
                        track_own_condition(query_.terms[term], index_.tracks[track],
                                            [&] { return index_.fold_texts->own_folds(track); });
            }
            if (!hires_albums_.empty() && !hires_albums_[album])
                hires_albums_[album] = is_hires(index_.tracks[track]);
        }
    }

    /// What a track meets through its album, worked out once per album: its album-only terms, the
    /// album artist of an Artist term, and each free word in the album's labels and catalogue number.
    void see_albums_from_tracks() {
        const std::size_t count = library_.albums.size();
        seen_through_album_.resize(query_.terms.size());
        for (std::size_t term = 0; term < query_.terms.size(); ++term) {
            const QueryTerm& t = query_.terms[term];
            if (!needs_album(t) && t.kind != Kind::Artist) continue;
            Marks& seen = seen_through_album_[term];
            seen.resize(count);
            for (AlbumIndex album = 0; album < count; ++album) {
                seen[album] = t.kind == Kind::Artist
                                  ? contains(keys_[album].artist, t.text)
                                  : shared_album_condition(t, library_.albums[album], keys_[album]);
            }
        }
        for (const std::string& word : query_.words) {
            Marks& seen = words_in_albums_.emplace_back(count);
            for (AlbumIndex album = 0; album < count; ++album) {
                const AlbumKeys& keys = keys_[album];
                seen[album] =
                    any_contains(keys.labels, word) || (keys.catalog && contains(*keys.catalog, word));
            }
        }
    }

    /// The tracks whose own credit or listed artists hold an Artist term's text, found in one pass
    /// over the artist and album keys that the tracks share and one over the names that their
    /// credits do not write.
    void mark_tracks_by_artist() {
        credited_tracks_.resize(query_.terms.size());
        const TrackFoldTexts& texts = track_keys_.texts();
        for (std::size_t term = 0; term < query_.terms.size(); ++term) {
            const QueryTerm& t = query_.terms[term];
            if (t.kind != Kind::Artist) continue;
            Marks naming(texts.shared().size(), 0);
            texts.shared().each_place(t.text, [&](std::size_t line, std::size_t at) {
                if (at + t.text.size() <= texts.artist_length(line)) naming[line] = 1;
            });
            Marks& credited = credited_tracks_[term];
            credited.resize(index_.tracks.size());
            for (TrackPos track = 0; track < credited.size(); ++track)
                credited[track] = naming[texts.shared_line(track)];
            track_keys_.each_naming(t.text, [&](TrackPos track) { credited[track] = 1; });
        }
    }

    /// An album of the same id as `position`, for the marks made through tracks.
    bool marked(const Marks& marks, AlbumIndex position) const {
        const auto owner = library_.album_index(library_.albums[position].id);
        return owner && marks[*owner];
    }

    bool album_condition(std::size_t term, AlbumIndex position) const {
        const QueryTerm& t = query_.terms[term];
        const Album& album = library_.albums[position];
        const AlbumKeys& keys = keys_[position];
        switch (t.kind) {
            case Kind::Artist:
                return contains(keys.artist, t.text) || any_contains(keys.artist_names, t.text) ||
                       any_contains(keys.collaborator_names, t.text);
            case Kind::Remixer:
                return any_contains(keys.collaborator_names, t.text) || contains(keys.title, t.text) ||
                       marked(term_albums_[term], position);
            case Kind::Format:
            case Kind::Bpm: return marked(term_albums_[term], position);
            case Kind::Plays: return in_range(t.range, album.play_count);
            case Kind::Rating: return in_range(t.range, album.rating);
            case Kind::Flag:
                switch (t.flag) {
                    case QueryFlag::Unplayed: return album.play_count == 0;
                    case QueryFlag::Played: return album.play_count != 0;
                    case QueryFlag::Favourite: return album.starred;
                    case QueryFlag::HiRes: return marked(hires_albums_, position);
                    default: return shared_album_condition(t, album, keys);
                }
            default: return shared_album_condition(t, album, keys);
        }
    }

    bool track_condition(std::size_t term, TrackPos position) const {
        const QueryTerm& t = query_.terms[term];
        const Track& track = index_.tracks[position];
        const AlbumIndex album = track_albums_[position];
        const bool seen =
            album != no_album && !seen_through_album_[term].empty() && seen_through_album_[term][album];
        switch (t.kind) {
            case Kind::Artist: return seen || credited_tracks_[term][position];
            case Kind::Remixer:
            case Kind::Format:
            case Kind::Bpm:
                return track_own_condition(t, track, [&] { return index_.fold_texts->own_folds(position); });
            case Kind::Plays: return in_range(t.range, track.playCount);
            case Kind::Rating: return in_range(t.range, track.rating);
            case Kind::Flag:
                switch (t.flag) {
                    case QueryFlag::Unplayed: return track.playCount == 0;
                    case QueryFlag::Played: return track.playCount != 0;
                    case QueryFlag::Favourite: return starred_.contains(track.id);
                    case QueryFlag::HiRes: return is_hires(track);
                    default: return seen;
                }
            default: return seen;
        }
    }

    const SearchQuery& query_;
    const Library& library_;
    const AlbumKeyTable& keys_;
    const TrackIndex& index_;
    const StringSet& starred_;
    const TrackKeys& track_keys_;
    std::span<const AlbumIndex> track_albums_;
    std::vector<Marks> term_albums_;
    Marks hires_albums_;
    std::vector<Marks> seen_through_album_;
    std::vector<Marks> words_in_albums_;
    std::vector<Marks> credited_tracks_;
};

}  // namespace

SearchResult search_library(std::string_view text, const SearchSources& sources, SearchLimits limits) {
    SearchResult result{.query = parse_query(text)};
    const SearchQuery& query = result.query;
    if (query.empty()) return result;

    const Search search(query, sources);
    const Library& library = sources.library;
    for (AlbumIndex album = 0; album < library.albums.size() && result.albums.size() < limits.albums;
         ++album) {
        if (search.album_matches(album)) result.albums.push_back(album);
    }
    result.tracks = search.matching_tracks(limits.tracks);

    if (!query.terms.empty()) return result;
    for (const LabelGroup& group : sources.shelves.label_groups) {
        if (result.labels.size() == search_names_shown) break;
        if (!group.key.empty() && contains_all(group.key, query.words)) result.labels.push_back(group);
    }
    const auto& artists = sources.shelves.artist_groups;
    const auto& name_keys = sources.shelves.artist_name_keys;
    for (std::size_t i = 0; i < artists.size() && result.artists.size() < search_names_shown; ++i) {
        const bool named = i < name_keys.size() ? contains_all(name_keys[i], query.words)
                                                : contains_all(fold_key(artists[i].name), query.words);
        if (named) result.artists.push_back(artists[i]);
    }
    return result;
}

}  // namespace vantor
