/*
 * Ranks the tracks of an index by their likeness to a seed and picks the best under a cap per
 * artist. `Seeds` first gathers the folded labels, genres and artist names of the seed, its year
 * and a reference tempo. The scoring loop then adds what a track earns through its album, its
 * credits, its tempo and its play state, with album scores cached by position and credit matches
 * worked out beforehand. A counting sort orders the candidates for the final pick. `Seeds` keeps
 * references to the index, library and key table, so these must outlive it.
 */
#include "library/query/similar_tracks.hpp"

#include "base/random.hpp"
#include "library/fold_key.hpp"

#include <algorithm>
#include <cmath>

namespace vantor {
namespace {

// Stands for a seed without a track in the index, because no id was given or the id was not found.
constexpr TrackPos no_track = static_cast<TrackPos>(-1);

// The score is signed, since the deduction for the seed's own album can outweigh everything else a
// track earns.
struct Candidate {
    TrackPos track;
    std::int32_t score;
};

// Both sides come from the album key table, so the keys compare as they are, without folding
// again.
bool any_in(std::span<const std::string_view> keys, const StringSet& seeds) {
    return std::ranges::any_of(keys, [&](std::string_view key) { return seeds.contains(key); });
}

// Seeds are kept as folded names, not ids, so a credit with an id meets one without. Lookups in
// the set must fold the same way.
void add_names(StringSet& names, std::span<const ArtistRef> refs) {
    for (const ArtistRef& ref : refs) names.insert(fold_key(ref.name));
}

bool any_name_in(std::span<const ArtistRef> refs, const StringSet& seeds) {
    return std::ranges::any_of(refs,
                               [&](const ArtistRef& ref) { return seeds.contains(fold_key(ref.name)); });
}

bool any_split_name_in(const Library& library, std::string_view credit, const StringSet& seeds) {
    return std::ranges::any_of(library.split_credit(credit),
                               [&](const std::string& name) { return seeds.contains(fold_key(name)); });
}

/// Same tempo, double or half time, within 6.5%.
bool tempo_fits(float bpm, float reference) {
    // Against a reference of 128, 136 fits (ratio 1.0625) and 137 does not (1.070); 64 fits
    // through the doubled ratio and 256 through the halved one. Neither tempo may be zero, which
    // the callers see to by treating 0 as unknown.
    const auto near = [](float ratio) { return std::fabs(ratio - 1.0F) <= 0.065F; };
    return near(bpm / reference) || near(2.0F * bpm / reference) || near(bpm / (2.0F * reference));
}

class Seeds {
  public:
    Seeds(const TrackIndex& index, const Library& library, const AlbumKeyTable& keys, const SimilarSeed& seed)
        : index_(index), library_(library), keys_(keys) {
        // An id that is not found leaves `track_` unset, and the seed then rests on its album id
        // alone, if it has one.
        if (seed.track_id) {
            const auto found = std::ranges::find(index.tracks, *seed.track_id, &Track::id);
            if (found != index.tracks.end()) track_ = static_cast<TrackPos>(found - index.tracks.begin());
        }
        const Track* track = track_ == no_track ? nullptr : &index.tracks[track_];
        // A given album id wins over the track's own album, even where the two differ.
        if (seed.album_id) {
            album_id_ = *seed.album_id;
        } else if (track && track->albumId) {
            album_id_ = *track->albumId;
        }
        // An id the library does not know leaves the album's labels, genres and year out, but its
        // tracks in the index can still supply the tempo.
        if (album_id_) album_ = library.album_index(*album_id_);

        if (album_) {
            const Album& album = library.albums[*album_];
            for (const std::string_view label : keys[*album_].labels) labels_.emplace(label);
            for (const std::string_view genre : keys[*album_].genres) genres_.emplace(genre);
            add_names(artists_, library.album_artist_refs(album));
            add_names(artists_, album.collaborators);
            year_ = keys[*album_].date ? std::optional(keys[*album_].date->year) : std::nullopt;
        }
        if (track) {
            add_names(artists_, library.expand_artist_refs(track->artists, track->artist));
            if (track->remixer()) {
                for (const std::string& name : library.split_credit(*track->remixer()))
                    artists_.insert(fold_key(name));
            }
        }
        // Comes after `album_id_` is set, because the tempo falls back to the tracks of that
        // album.
        tempo_ = reference_tempo(track);
    }

    TrackPos track() const { return track_; }

    /// What a track gains through its album; worked out once per album.
    std::int32_t album_score(AlbumIndex position) const {
        // Several shared labels or genres count once. An album that shares a label and a genre and
        // lies 3 years apart gets 36 + 22 + 12 = 70; at 9 years the last part is 6, at 10 nothing.
        const Album& album = library_.albums[position];
        std::int32_t score = 0;
        if (any_in(keys_[position].labels, labels_)) score += 36;
        if (any_in(keys_[position].genres, genres_)) score += 22;
        if (const auto& date = keys_[position].date; year_ && date) {
            const int apart = std::abs(int{*year_} - int{date->year});
            if (apart <= 4)
                score += 12;
            else if (apart <= 9)
                score += 6;
        }
        // Only a seed with a track holds its own album back, so that the mix reaches beyond it; a
        // seed that is just an album leaves its tracks their full score.
        if (track_ != no_track && album.id == album_id_) score -= 10;
        return score;
    }

    /// The tracks credited to one of the seed artists, by the artist index when it is filled.
    std::vector<char> artist_matches() const {
        std::vector<char> matches(index_.tracks.size(), 0);
        const auto credited = [&](TrackPos position) {
            const Track& track = index_.tracks[position];
            return any_name_in(library_.expand_artist_refs(track.artists, track.artist), artists_);
        };
        if (index_.artists_indexed) {
            // The index files a track under each credited artist's key as well as its folded name, so
            // a hit is confirmed by the names alone.
            for (const std::string& name : artists_) {
                // A track filed under several seed names is confirmed once; later hits skip it.
                for (const TrackPos position : index_.by_artist->find(name)) {
                    if (position < matches.size() && !matches[position])
                        matches[position] = credited(position);
                }
            }
        } else {
            for (TrackPos position = 0; position < matches.size(); ++position)
                matches[position] = credited(position);
        }
        // Needed with or without the artist index, since `credited` looks at the track's artists
        // and not at its remixer.
        for (TrackPos position = 0; position < matches.size(); ++position) {
            const Track& track = index_.tracks[position];
            if (!matches[position] && track.remixer())
                matches[position] = any_split_name_in(library_, *track.remixer(), artists_);
        }
        return matches;
    }

    std::optional<float> tempo() const { return tempo_; }

  private:
    /// The seed track's tempo, else the mean tempo of the seed album's tracks.
    std::optional<float> reference_tempo(const Track* track) const {
        // A tempo of 0 counts as unknown here and in the mean below: tracks at 120, 0 and 130 give
        // 125.
        if (track && track->bpm && *track->bpm != 0) return static_cast<float>(*track->bpm);
        if (!album_id_) return std::nullopt;
        float sum = 0;
        std::size_t count = 0;
        for (const TrackPos position : index_.tracks_of_album(*album_id_)) {
            const auto& bpm = index_.tracks[position].bpm;
            if (!bpm || *bpm == 0) continue;
            sum += static_cast<float>(*bpm);
            ++count;
        }
        if (count == 0) return std::nullopt;
        return sum / static_cast<float>(count);
    }

    const TrackIndex& index_;
    const Library& library_;
    const AlbumKeyTable& keys_;
    TrackPos track_ = no_track;
    std::optional<std::string_view> album_id_;
    std::optional<AlbumIndex> album_;
    StringSet labels_;
    StringSet genres_;
    StringSet artists_;
    std::optional<std::uint16_t> year_;
    std::optional<float> tempo_;
};

/// Highest score first, equal scores in list order: a counting sort, since scores span a small range.
void sort_by_score(std::vector<Candidate>& candidates) {
    // `minmax` needs at least one element.
    if (candidates.empty()) return;
    const auto [low, high] = std::ranges::minmax(candidates, {}, &Candidate::score);
    // One place for each possible score and one more, as counts are stored a place late. Scores 5,
    // 9, 5, 7 give the slots 4, 0, 4, 2 and, once summed, the starts 0, 1, 1, 2, 2, 4: 9 goes to
    // place 0, 7 to place 1 and the two 5s to places 2 and 3.
    std::vector<std::size_t> start(static_cast<std::size_t>(high.score - low.score) + 2, 0);
    const auto slot = [&](const Candidate& candidate) {
        return static_cast<std::size_t>(high.score - candidate.score);
    };
    for (const Candidate& candidate : candidates) ++start[slot(candidate) + 1];
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<Candidate> sorted(candidates.size());
    // Raising the start after each use, while going through the list in order, is what keeps equal
    // scores in list order.
    for (const Candidate& candidate : candidates) sorted[start[slot(candidate)]++] = candidate;
    candidates.swap(sorted);
}

}  // namespace

// `track_albums` needs an entry for each track of the index. A seed that matches nothing still
// gives a list, ranked by stars, play counts and chance.
TrackPositions similar_tracks(const TrackIndex& index, const Library& library, const AlbumKeyTable& keys,
                              std::span<const AlbumIndex> track_albums, const SimilarSeed& seed) {
    if (index.tracks.empty()) return {};
    const Seeds seeds(index, library, keys, seed);
    const auto excluded = [&](const Track& track) {
        return (seed.excluded && seed.excluded->contains(track.id)) ||
               (seed.playable && !seed.playable(track.id));
    };

    // An empty entry means not yet worked out, which a score of 0 could not tell apart.
    std::vector<std::optional<std::int32_t>> album_scores(library.albums.size());
    const std::vector<char> by_artist = seeds.artist_matches();
    Xorshift random(seed.random_seed);
    std::vector<Candidate> candidates;
    for (TrackPos position = 0; position < index.tracks.size(); ++position) {
        const Track& track = index.tracks[position];
        // The seed track is left out of the ranking because it is placed in front separately
        // below.
        if (position == seeds.track() || excluded(track)) continue;
        std::int32_t score = 0;
        if (const AlbumIndex album = track_albums[position]; album != no_album) {
            auto& known = album_scores[album];
            if (!known) known = seeds.album_score(album);
            score += *known;
        }
        if (by_artist[position]) score += 28;
        if (seeds.tempo() && track.bpm && *track.bpm != 0 && tempo_fits(*track.bpm, *seeds.tempo()))
            score += 20;
        if (track.is_starred()) score += 6;
        if (track.playCount == 0) score += 4;
        // Adds 0 to 10. A track with nothing in common reaches at most 6 + 4 + 10 = 20, still
        // under the 26 that a shared label leaves within the seed's own album. Skipped tracks draw
        // no number, so a change in the exclusions shifts the draws of later tracks.
        score += static_cast<std::int32_t>(random.next() % 11);
        candidates.push_back({position, score});
    }
    sort_by_score(candidates);

    TrackPositions chosen;
    StringMap<int> per_artist;
    const auto take = [&](TrackPos position) {
        // A new credit starts at 0, and a fourth track of it is passed over without ending the
        // pick.
        int& count = per_artist[std::string(index.folds(position).artist())];
        if (count == 3) return;
        ++count;
        chosen.push_back(position);
    };
    // Going through `take` makes the seed track count towards its artist's three, which leaves
    // room for two more.
    if (seeds.track() != no_track && !excluded(index.tracks[seeds.track()])) take(seeds.track());
    for (const Candidate& candidate : candidates) {
        // The list stays shorter than the limit when the candidates run out first.
        if (chosen.size() == similar_track_count) break;
        take(candidate.track);
    }
    return chosen;
}

}  // namespace vantor
