// The queries over the reference library: searches, browse pages, similar tracks and the shelves,
// and what ten times the library costs.

#include "library/query/browse.hpp"
#include "library/query/search.hpp"
#include "library/query/similar_tracks.hpp"
#include "support/library/reference_library.hpp"
#include "target.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

namespace vantor::bench {
namespace {

/// What the program holds once the library shows, with what the queries derive from it.
struct Queries {
    // The library and the index come before what is derived from them, and so are destroyed after
    // it.
    Library library;
    TrackIndex index;
    StringSet starred;
    std::unique_ptr<AlbumKeyTable> keys;
    std::shared_ptr<const ShelfSet> shelves;
    std::unique_ptr<TrackKeys> track_keys;

    // The steps depend on their order: each one reads what those above it made, and the keys and
    // shelves are built last, from the finished library and index.
    explicit Queries(std::uint32_t scale) {
        auto made = test::make_reference_library(scale);
        library = Library::from_albums(std::move(made.albums));
        // Must come before the next line, which moves the tracks away.
        library.absorb_track_artists(made.tracks);
        index = TrackIndex(std::move(made.tracks));
        // Called for its effect alone: what it returns is not used.
        tracks_by_artist(index, library);
        starred = starred_track_ids(index.tracks);
        keys = std::make_unique<AlbumKeyTable>(library);
        shelves = build_shelves(library);
        track_keys = std::make_unique<TrackKeys>(library, index);
    }

    // Put together anew at each call, which in the searches falls inside the timed loop.
    SearchSources sources() const { return {library, *keys, *shelves, index, *track_keys, starred}; }
};

// Each scale is built once, at its first use, and kept until the program ends. The map holds
// pointers, so a reference handed out for scale 1 stays valid when scale 10 is added. Benchmarks
// call this before their loop, to keep the build out of their time.
const Queries& queries(std::uint32_t scale) {
    static std::map<std::uint32_t, std::unique_ptr<Queries>> made;
    auto& queries = made[scale];
    if (!queries) queries = std::make_unique<Queries>(scale);
    return *queries;
}

/// The median of a few timed runs, in seconds.
template <class Work>
double median_seconds(Work&& work, int runs = 7) {
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // The result is a temporary that dies at the end of this statement, so the time of freeing
        // it is counted too.
        benchmark::DoNotOptimize(work());
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Only the middle element needs its sorted place. With 7 runs that is index 3, with three runs
    // no slower and three no faster; an even count would take the upper of the middle two. `runs`
    // must be at least 1.
    std::ranges::nth_element(seconds, seconds.begin() + runs / 2);
    return seconds[runs / 2];
}

// The benchmark's argument is an index into this list, so a text added here becomes a case of its
// own. The list must stand above the registration, which reads its size while the program's
// statics are set up.
const std::vector<std::string> searches = {
    "night",
    "zzqx",
    "kavenlo drift",
    "label:\"nova records\" y:90s -f:mp3 is:fav",
    "is:fav",
    "remix:vi",
    "artist:zzqx",
    "bpm:120~4 is:hd format:flac",
    "-label:nova y:1970..1979 is:unplayed",
};

void Search(benchmark::State& state) {
    const Queries& library = queries(1);
    const std::string& text = searches.at(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(search_library(text, library.sources(), search_page_limits));
    state.SetLabel(text);
    target_ms(state, 10);
}
// DenseRange includes its end, hence the - 1: nine texts give Search/0 to Search/8 in the report.
BENCHMARK(Search)->DenseRange(0, static_cast<int>(searches.size()) - 1)->Unit(benchmark::kMillisecond);

struct BrowseCase {
    std::vector<BrowseFilter> filters;
    BrowseSortKey sort;
    bool descending;
    BrowseGroup group;
};

// The comparisons at ten times the library pick cases 2 and 5 by position, so new cases belong at
// the end.
const std::vector<BrowseCase> browses = {
    {{}, {BrowseSortKey::Kind::Title}, false, BrowseGroup::None},
    {{}, {BrowseSortKey::Kind::CatNo}, false, BrowseGroup::Year},
    {{}, {BrowseSortKey::Kind::Year}, true, BrowseGroup::Artist},
    {{BrowseFilter::genre("techno")}, {BrowseSortKey::Kind::Year}, true, BrowseGroup::Artist},
    {{BrowseFilter::label("nova records")}, {BrowseSortKey::Kind::CatNo}, false, BrowseGroup::Year},
    {{BrowseFilter::of(BrowseFilter::Kind::Played)}, {BrowseSortKey::Kind::Plays}, true, BrowseGroup::None},
    {{}, BrowseSortKey::shuffle(42), false, BrowseGroup::None},
};

std::vector<BrowseSection> browse(const Queries& library, const BrowseCase& page) {
    return browse_albums(library.library, *library.keys, page.filters, page.sort, page.descending,
                         page.group);
}

void Browse(benchmark::State& state) {
    const Queries& library = queries(1);
    const BrowseCase& page = browses.at(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(browse(library, page));
    target_ms(state, 10);
}
BENCHMARK(Browse)->DenseRange(0, static_cast<int>(browses.size()) - 1)->Unit(benchmark::kMillisecond);

void SimilarTracks(benchmark::State& state) {
    const Queries& library = queries(1);
    // The track and the random seed are both fixed, so every run answers the same question and the
    // times can be compared.
    const Track& seed = library.index.tracks[4242];
    for (auto _ : state) {
        benchmark::DoNotOptimize(similar_tracks(library.index, library.library, *library.keys,
                                                library.track_keys->albums(),
                                                {.track_id = seed.id, .random_seed = 7}));
    }
}
BENCHMARK(SimilarTracks)->Unit(benchmark::kMillisecond);

void BuildShelves(benchmark::State& state) {
    const Queries& library = queries(1);
    // Builds new shelves each time and leaves those held in `library` alone. No target is set, so
    // the report shows the time without a bound.
    for (auto _ : state) benchmark::DoNotOptimize(build_shelves(library.library));
}
BENCHMARK(BuildShelves)->Unit(benchmark::kMillisecond);

void BuildAlbumKeys(benchmark::State& state) {
    const Queries& library = queries(1);
    for (auto _ : state) benchmark::DoNotOptimize(std::make_unique<AlbumKeyTable>(library.library));
}
BENCHMARK(BuildAlbumKeys)->Unit(benchmark::kMillisecond);

void BuildTrackKeys(benchmark::State& state) {
    const Queries& library = queries(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(std::make_unique<TrackKeys>(library.library, library.index));
}
BENCHMARK(BuildTrackKeys)->Unit(benchmark::kMillisecond);

/// The cost of a query over ten times the library against its cost over the library.
template <class Query>
void ten_times(benchmark::State& state, Query query) {
    double ratio = 0;
    for (auto _ : state) {
        const Queries& small = queries(1);
        const Queries& large = queries(10);
        // Each side is the median of seven runs, timed here and not by the benchmark library, so
        // building the two libraries above doesn't count.
        ratio = median_seconds([&] { return query(large); }) / median_seconds([&] { return query(small); });
    }
    // A cost that grows in step with the library gives about 10, and 12 leaves some room for
    // noise; a quadratic one would give about 100.
    at_most(state, ratio, 12, "times");
}

void TenTimesTheLibrary_SearchWithoutHit(benchmark::State& state) {
    ten_times(state, [](const Queries& library) {
        return search_library("zzqx", library.sources(), search_page_limits);
    });
}
// One iteration, as `ten_times` repeats the query itself. The three repetitions replace the
// default of five, and the report shows their median.
BENCHMARK(TenTimesTheLibrary_SearchWithoutHit)->Iterations(1)->Repetitions(3);

void TenTimesTheLibrary_BrowseAll(benchmark::State& state) {
    // Case 2 has no filter, so the whole library is sorted and grouped.
    ten_times(state, [](const Queries& library) { return browse(library, browses[2]); });
}
BENCHMARK(TenTimesTheLibrary_BrowseAll)->Iterations(1)->Repetitions(3);

void TenTimesTheLibrary_BrowseByPlays(benchmark::State& state) {
    // Case 5 filters by played albums before it sorts by plays.
    ten_times(state, [](const Queries& library) { return browse(library, browses[5]); });
}
BENCHMARK(TenTimesTheLibrary_BrowseByPlays)->Iterations(1)->Repetitions(3);

void TenTimesTheLibrary_Shelves(benchmark::State& state) {
    ten_times(state, [](const Queries& library) { return build_shelves(library.library); });
}
BENCHMARK(TenTimesTheLibrary_Shelves)->Iterations(1)->Repetitions(3);

}  // namespace
}  // namespace vantor::bench
