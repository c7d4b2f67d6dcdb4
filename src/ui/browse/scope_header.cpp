/*
 * Works out a Browse scope's header texts and the tracks its page queues, as plain functions over
 * the library, its track index and its shelves. An artist's figures are gathered first by
 * artist_summary and handed to scope_header, which copies the facts instead of counting again; a
 * label's come from its shelf group, and the other scopes with a header ask scope_release_count.
 * scope_tracks stands apart from both: it starts from the page's sections, so its order follows
 * what the page lists.
 */
#include "ui/browse/scope_header.hpp"

#include "library/fold_key.hpp"
#include "player/queue/play_queue.hpp"
#include "ui/browse/browse_scope.hpp"
#include "ui/kit/format.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

namespace vantor::ui {

namespace {

// An empty range drops its separator too: 12 releases without years read "12 releases".
std::string releases_text(std::uint64_t count, std::string_view year_range) {
    std::string text = fmt::format("{} releases", count);
    if (!year_range.empty()) text += fmt::format(" · {}", year_range);
    return text;
}

}  // namespace

ArtistSummary artist_summary(const Library& library, const TrackIndex& tracks, std::string_view key) {
    ArtistSummary summary;
    const auto albums = library.albums_for_key(key);
    // Both stay empty until an album with a shown year turns up. Undated albums count as releases
    // but leave the range alone: 1994, no year and 2003 give 3 releases from 1994 to 2003.
    std::optional<std::uint16_t> first;
    std::optional<std::uint16_t> last;
    struct LabelCount {
        std::string key;
        std::string name;
        std::size_t count = 0;
    };
    // label_at maps a folded name to its slot here, so the slots must not move while counting; the
    // sort has to wait until the loop is done.
    std::vector<LabelCount> labels;
    std::unordered_map<std::string, std::size_t> label_at;
    for (const AlbumIndex position : albums) {
        const Album& album = library.albums[position];
        if (const auto year = shown_year(album)) {
            first = first ? std::min(*first, *year) : *year;
            last = last ? std::max(*last, *year) : *year;
        }
        for (const std::string& label : album.labels) {
            std::string folded = fold_key(label);
            const auto [at, added] = label_at.try_emplace(folded, labels.size());
            // try_emplace has copied the key by now, so it can be moved from. The slot it stored
            // is the size before this push, which is where the new entry lands; its count starts
            // at 0 because the next line raises new and known labels alike.
            if (added) labels.push_back({std::move(folded), label, 0});
            ++labels[at->second].count;
        }
    }
    summary.facts = releases_text(albums.size(), format_year_range(first, last));
    // Equal counts go by folded key, so the order of the albums doesn't decide which labels make
    // the top three.
    std::ranges::stable_sort(labels, [](const LabelCount& a, const LabelCount& b) {
        return a.count != b.count ? a.count > b.count : a.key < b.key;
    });
    for (std::size_t i = 0; i < labels.size() && i < 3; ++i) summary.top_labels.push_back(labels[i].name);

    // Sorted as pointers; only the first four are turned back into positions in the index, which
    // is what the summary keeps.
    std::vector<const Track*> credited = tracks.artist_tracks(library, key);
    sort_track_refs(credited);
    for (std::size_t i = 0; i < credited.size() && i < 4; ++i)
        summary.top_tracks.push_back(static_cast<TrackPos>(tracks.tracks.position_of(credited[i])));
    return summary;
}

std::optional<ScopeHeader> scope_header(const BrowseScope& scope, const Library& library,
                                        const ShelfSet& shelves, const ArtistSummary* artist) {
    // Called only in the cases that need it: a label and an artist with a summary bring their own
    // count. A scope without a count reads as 0.
    const auto count = [&] { return scope_release_count(scope, library, shelves).value_or(0); };
    switch (scope.kind) {
        case BrowseScope::Kind::Label: {
            const auto group = std::ranges::find(shelves.label_groups, scope.key, &LabelGroup::key);
            // An unknown label gets no header at all, which the model takes as nothing to show or
            // to pin.
            if (group == shelves.label_groups.end()) return std::nullopt;
            std::string facts =
                releases_text(group->releases, format_year_range(group->first_year, group->last_year));
            if (!group->genres.empty()) facts += fmt::format(" · {}", fmt::join(group->genres, ", "));
            return ScopeHeader{"LABEL", std::move(facts)};
        }
        case BrowseScope::Kind::Artist:
            return ScopeHeader{"ARTIST", artist ? artist->facts : releases_text(count(), {})};
        case BrowseScope::Kind::Genre: return ScopeHeader{"GENRE", releases_text(count(), {})};
        case BrowseScope::Kind::Decade: return ScopeHeader{"DECADE", releases_text(count(), {})};
        case BrowseScope::Kind::ReleaseType: return ScopeHeader{"RELEASE TYPE", releases_text(count(), {})};
        case BrowseScope::Kind::Unplayed:
            return ScopeHeader{"UNPLAYED", fmt::format("{} unplayed releases", count())};
        default: return std::nullopt;
    }
}

std::vector<TrackPos> scope_tracks(const Library& library, const TrackIndex& tracks,
                                   const std::vector<BrowseSection>& sections, bool shuffle,
                                   std::uint64_t seed) {
    // Each album's place on the page; one listed twice keeps its last.
    std::unordered_map<std::string_view, std::size_t> place;
    // Counts listings, not distinct albums: A, B, A puts B at 1 and A at 2, with 3 places in all
    // and place 0 unused. The map's keys are views of ids owned by the library.
    std::size_t places = 0;
    for (const BrowseSection& section : sections)
        for (const AlbumIndex album : section.albums) place[library.albums[album].id] = places++;

    std::vector<TrackPos> chosen;
    // Gathers every matching track before drawing, so albums late on a long page have their chance
    // too, instead of only the first 250 tracks being mixed.
    if (shuffle) {
        std::vector<TrackPos> all;
        for (std::size_t i = 0; i < tracks.tracks.size(); ++i)
            if (const auto& album = tracks.tracks[i].albumId; album && place.contains(*album))
                all.push_back(static_cast<TrackPos>(i));
        for (const std::size_t pick : shuffled_indices(all.size(), scope_queue_limit, seed))
            chosen.push_back(all[pick]);
        return chosen;
    }
    // One bucket per place lets a single pass over the index sort tracks by album; a place left
    // unused is an empty bucket and adds nothing.
    std::vector<std::vector<TrackPos>> buckets(places);
    for (std::size_t i = 0; i < tracks.tracks.size(); ++i) {
        const auto& album = tracks.tracks[i].albumId;
        if (!album) continue;
        if (const auto found = place.find(*album); found != place.end())
            buckets[found->second].push_back(static_cast<TrackPos>(i));
    }
    // A missing disc counts as disc 1 and a missing number as 0, so an unnumbered track comes
    // before track 1 of the first disc. Titles are folded and compared only when disc and number
    // tie.
    const auto order = [&](TrackPos a, TrackPos b) {
        const Track& x = tracks.tracks[a];
        const Track& y = tracks.tracks[b];
        const auto disc_x = x.discNumber.value_or(1);
        const auto disc_y = y.discNumber.value_or(1);
        if (disc_x != disc_y) return disc_x < disc_y;
        const auto number_x = x.track.value_or(0);
        const auto number_y = y.track.value_or(0);
        if (number_x != number_y) return number_x < number_y;
        return fold_key(x.title) < fold_key(y.title);
    };
    for (auto& bucket : buckets) {
        std::ranges::stable_sort(bucket, order);
        for (const TrackPos track : bucket) {
            // Checked before each push, so the limit can fall within an album: buckets of 240 and
            // 20 tracks give all of the first and 10 of the second.
            if (chosen.size() == scope_queue_limit) return chosen;
            chosen.push_back(track);
        }
    }
    return chosen;
}

}  // namespace vantor::ui
