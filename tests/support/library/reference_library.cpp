/*
 * Makes a large library of invented albums and tracks for tests, with the gaps and oddities of
 * real collections. All random choices come from one seeded generator wrapped in Names, so the
 * seed and the order of the draws decide the content: a draw added or moved changes everything
 * after it. make_reference_library first draws the labels, the artists and the track count of each
 * album, then builds one album at a time with its tracks. Values the two share, such as names, ids
 * and gains, are copied from the album to its tracks, so the album's fields must be set before the
 * inner loop starts.
 */
#include "support/library/reference_library.hpp"

#include "base/random.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <array>
#include <span>
#include <string_view>

namespace vantor::test {
namespace {

// Ten tracks to an album on average, which track_counts aims at with its own range.
constexpr std::size_t albums_per_scale = 10'000;
constexpr std::size_t tracks_per_scale = 100'000;

// Syllables make names that read as names without being anyone's.
constexpr std::array<std::string_view, 40> syllables{
    "ka", "lo",  "mi", "ra", "ven", "tor", "sa", "del", "no", "va",  "ri",  "an",  "mel", "os",
    "ta", "bre", "zu", "fa", "gen", "il",  "ko", "mar", "ne", "pol", "qui", "ser", "to",  "ul",
    "vi", "wen", "xa", "yo", "dri", "ha",  "ja", "lun", "ce", "bo",  "es",  "dun"};
constexpr std::array<std::string_view, 14> foreign_names{
    "Bj\u00f6rn \u00c5kesson",
    "Ch\u00e9rie Dubois",
    "S\u00f8ren N\u00f8rgaard",
    "\u00c9lodie Ferr\u00e9",
    "J\u00fcrgen Stra\u00df",
    "\u039d\u03af\u03ba\u03bf\u03c2 \u03a3\u03bf\u03c6\u03af\u03b1\u03c2",
    "\u5c71\u7530 \u592a\u90ce",
    "\u0130lkay \u015eahin",
    "Zo\u00eb O\u2019Brien",
    "Ren\u00e9e L\u00e9vesque",
    "\u041c\u0430\u0440\u0438\u044f \u0418\u0432\u0430\u043d\u043e\u0432\u0430",
    "\u00d3lafur \u00de\u00f3r",
    "Ana Mar\u00eda Pe\u00f1a",
    "\u0141ukasz \u017bak"};
constexpr std::array<std::string_view, 42> genres{"Techno",
                                                  "House",
                                                  "Ambient",
                                                  "IDM",
                                                  "Electro",
                                                  "Drum & Bass",
                                                  "Dub",
                                                  "Dubstep",
                                                  "Jungle",
                                                  "Breakbeat",
                                                  "Trance",
                                                  "Downtempo",
                                                  "Jazz",
                                                  "Soul",
                                                  "Funk",
                                                  "Disco",
                                                  "Hip Hop",
                                                  "Rock",
                                                  "Post-Rock",
                                                  "Shoegaze",
                                                  "Folk",
                                                  "Classical",
                                                  "Minimal",
                                                  "Acid",
                                                  "Garage",
                                                  "Grime",
                                                  "Krautrock",
                                                  "Synth-Pop",
                                                  "New Wave",
                                                  "Industrial",
                                                  "EBM",
                                                  "Noise",
                                                  "Drone",
                                                  "Reggae",
                                                  "Afrobeat",
                                                  "Bossa Nova",
                                                  "Electronica",
                                                  "Trip Hop",
                                                  "Deep House",
                                                  "Tech House",
                                                  "Musique concr\u00e8te",
                                                  "Chanson"};
constexpr std::array<std::string_view, 8> label_words{"Records", "Recordings", "Music",   "Sound",
                                                      "Audio",   "Tapes",      "Disques", "Schallplatten"};
constexpr std::array<std::string_view, 5> release_types{"album", "ep", "single", "compilation", "live"};
// "flac" is listed twice so that it is drawn half of the time.
constexpr std::array<std::string_view, 4> suffixes{"flac", "flac", "mp3", "m4a"};
constexpr std::array<std::string_view, 6> title_words{"Night", "Signal", "Drift", "Echo", "Morning", "Glass"};

class Names {
  public:
    explicit Names(std::uint64_t seed) : random_(seed) {}

    std::size_t below(std::size_t count) { return random_.below(count); }
    // The draw is 0 to 99, so chance(5) holds for 0 to 4, five times in a hundred.
    bool chance(std::size_t percent) { return below(100) < percent; }

    // Joins two or three syllables. Each has at least two letters, so a word has at least four,
    // and make_labels can count on that for its prefixes.
    std::string word() {
        std::string text;
        for (std::size_t i = 0, count = 2 + below(2); i < count; ++i)
            text += syllables[below(syllables.size())];
        // This arithmetic needs an ASCII lower-case letter, which is why the syllables contain
        // nothing else.
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
        return text;
    }

    std::string person() {
        // The added word keeps the few foreign names from turning into the same few artists over
        // and over.
        if (chance(6)) return std::string(foreign_names[below(foreign_names.size())]) + " " + word();
        return chance(30) ? word() : word() + " " + word();
    }

    std::string title() {
        // Here the foreign name stands alone, so several albums or tracks can have the same title.
        if (chance(5)) return std::string(foreign_names[below(foreign_names.size())]);
        std::string text = chance(25) ? std::string(title_words[below(title_words.size())]) + " " : "";
        text += word();
        if (chance(40)) text += " " + to_lower_ascii(word());
        return text;
    }

  private:
    static std::string to_lower_ascii(std::string text) {
        // Only A to Z change; bytes of UTF-8 characters pass through untouched.
        for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return text;
    }

    Xorshift random_;
};

struct Label {
    std::string name;
    std::string prefix;
    // Counts the catalogue numbers given out under this label, across all its albums.
    std::size_t next_number = 1;
};

std::vector<Label> make_labels(Names& names, std::size_t count) {
    // This label is in the list whatever the seed, and index 0 is where the album loop looks for
    // it.
    std::vector<Label> labels{{"Nova Records", "NOVA"}};
    while (labels.size() < count) {
        const std::string word = names.word();
        std::string prefix;
        // The prefix is the word's first four letters in capitals: "Kalomi" gives KALO. Nothing
        // stops two labels from sharing a prefix, and then their catalogue numbers can coincide.
        for (const char c : word.substr(0, 4))
            prefix += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        labels.push_back({word + " " + std::string(label_words[names.below(label_words.size())]), prefix});
    }
    return labels;
}

/// The number of tracks of each album, adding up to exactly `total`.
std::vector<std::size_t> track_counts(Names& names, std::size_t albums, std::size_t total) {
    std::vector<std::size_t> counts(albums);
    std::size_t sum = 0;
    // Each album gets 4 to 16 tracks, ten on average, so the sum lands near the total when that is
    // ten times the albums.
    for (std::size_t& count : counts) sum += count = 4 + names.below(13);
    // Goes round the albums and moves each count by one until the sum fits: 5 and 9 with a total
    // of 12 become 4 and 8. No count falls below one, so the loop ends only if the total is at
    // least the number of albums.
    for (std::size_t i = 0; sum != total; i = (i + 1) % albums) {
        if (sum < total) {
            ++counts[i];
            ++sum;
        } else if (counts[i] > 1) {
            --counts[i];
            --sum;
        }
    }
    return counts;
}

}  // namespace

ReferenceLibrary make_reference_library(std::uint32_t scale, std::uint64_t seed) {
    // The tracks share what they repeat, as those the program reads do.
    const TrackSharing sharing;
    Names names(seed);
    // A scale of 1 gives 10,000 albums and 100,000 tracks; labels and artists grow in step with
    // it.
    const std::size_t album_count = albums_per_scale * scale;
    std::vector<Label> labels = make_labels(names, 800 * scale);

    struct Artist {
        std::string id;
        std::string name;
    };
    std::vector<Artist> artists;
    // The ids are the index in hexadecimal, padded with zeros: artist 255 is ar000ff. Names may
    // repeat, ids do not.
    for (std::size_t i = 0; i < 6'000 * scale; ++i)
        artists.push_back({fmt::format("ar{:05x}", i), names.person()});

    ReferenceLibrary library;
    library.albums.reserve(album_count);
    library.tracks.reserve(tracks_per_scale * scale);
    // The counts add up to the number of tracks reserved above, so the vector is filled exactly.
    const auto counts = track_counts(names, album_count, tracks_per_scale * scale);

    for (std::size_t a = 0; a < album_count; ++a) {
        const Artist& main = artists[names.below(artists.size())];
        // Nothing keeps the guest from being the same artist as the main one.
        const Artist& guest = artists[names.below(artists.size())];
        const bool split = names.chance(8);
        const bool various = names.chance(5);

        Album album;
        album.id = fmt::format("al{:06x}", a);
        album.name = names.title();
        // A compilation wins over a split when both are drawn. Only an album by a single artist
        // gets an artist id; a split lists both artists in the artists field, and a compilation
        // lists none.
        album.artist = various ? "Various Artists" : split ? main.name + " & " + guest.name : main.name;
        album.artist_id = various || split ? "" : main.id;
        if (!various) {
            album.artists.push_back({main.id, main.name});
            if (split) album.artists.push_back({guest.id, guest.name});
        }
        std::vector<std::string> album_labels;
        if (!names.chance(4)) {
            // A reference, because the number taken below has to advance the label's own counter;
            // with a copy every album would get 001. The first label gets an extra share of about
            // 3 in 100 albums.
            Label& label = labels[names.chance(3) ? 0 : names.below(labels.size())];
            // A leading space now and then gives the same label a second spelling.
            album_labels.push_back(names.chance(3) ? std::string(" ") + label.name : label.name);
            // Numbers are padded to three digits, as in NOVA001, and simply grow longer after 999.
            // A label without a catalogue number leaves its counter alone.
            if (names.chance(80))
                album.catalog_num = fmt::format("{}{:03}", label.prefix, label.next_number++);
            if (names.chance(3)) album_labels.push_back(labels[names.below(labels.size())].name);
        }
        album.labels = std::move(album_labels);
        album.release_type = std::string(release_types[names.below(release_types.size())]);
        std::vector<std::string> album_genres;
        // Gives none to three genres, and the same one may be drawn twice.
        for (std::size_t g = 0, count = names.below(3) + (names.chance(90) ? 1 : 0); g < count; ++g) {
            album_genres.emplace_back(genres[names.below(genres.size())]);
        }
        album.genres = std::move(album_genres);
        // The range is 1962 to 2024. The year is kept in a variable of its own because the date
        // below uses it even when the album's year is left out.
        const auto year = static_cast<std::uint16_t>(1962 + names.below(63));
        if (names.chance(97)) album.year = year;
        if (names.chance(60)) {
            // Days stop at 28 so that the date exists in every month.
            album.date = names.chance(50)
                             ? fmt::format("{}-{:02}-{:02}", year, 1 + names.below(12), 1 + names.below(28))
                             : fmt::format("{}", year);
        }
        album.added = 1'500'000'000 + static_cast<std::int64_t>(names.below(250'000'000));
        // The same moment as added, written out as UTC text.
        album.created_at =
            fmt::format("{:%FT%T}.000Z", std::chrono::sys_seconds(std::chrono::seconds(album.added)));
        album.starred = names.chance(7);
        album.play_count = names.chance(60) ? static_cast<std::uint32_t>(names.below(400)) : 0;
        // Tests the count and not the chance, since a drawn count can be 0 too; an album never
        // played must have no time of last play.
        album.last_played =
            album.play_count > 0 ? album.added + static_cast<std::int64_t>(names.below(9'000'000)) : 0;
        album.rating = names.chance(20) ? static_cast<std::uint8_t>(1 + names.below(5)) : 0;
        // Without this the gain and peak stay unset, and the tracks below take that over.
        if (names.chance(85)) {
            album.rg_album_gain = -static_cast<float>(names.below(1400)) / 100.0F;
            album.rg_album_peak = static_cast<float>(700 + names.below(300)) / 1000.0F;
        }
        album.library_id = names.chance(85) ? 1 : 2;
        album.library_name = *album.library_id == 1 ? "Music" : "Archive \u00b7 Vinyl rips";

        // Only albums of eight tracks or more are split, into two or three discs, so that even the
        // last disc has a track.
        const std::size_t discs = counts[a] >= 8 && names.chance(6) ? 2 + names.below(2) : 1;
        if (discs > 1 && names.chance(50))
            album.disc_titles = {{1, "Studio"}, {2, "Live at the Stra\u00dfe"}};
        // Rounded up, so that the last disc is the short one: 10 tracks on 3 discs give 4, 4 and
        // 2. Rounded down, the tenth track would land on a fourth disc.
        const std::size_t per_disc = (counts[a] + discs - 1) / discs;
        double total_secs = 0;
        for (std::size_t t = 0; t < counts[a]; ++t) {
            Track track;
            // The id is the track's place in the whole library, not in its album, which keeps it
            // unique.
            track.id = fmt::format("tr{:07x}", library.tracks.size());
            track.title = names.title();
            // On a compilation each track draws an artist of its own; otherwise the album's main
            // artist is credited, even on a split.
            const Artist& credited = various ? artists[names.below(artists.size())] : main;
            std::string credit = credited.name;
            std::vector<ArtistRef> track_artists{{credited.id, credited.name}};
            if (names.chance(12)) {
                const Artist& featured = artists[names.below(artists.size())];
                credit += " feat. " + featured.name;
                track_artists.push_back({featured.id, featured.name});
            }
            track.artist = std::move(credit);
            track.artists = std::move(track_artists);
            if (names.chance(6)) {
                const Artist& remixer = artists[names.below(artists.size())];
                track.set_remixer(remixer.name);
                // The title has to be final before the path is built from it further down.
                track.title = track.title + " (" + remixer.name + " Remix)";
            }
            track.album = album.name;
            track.albumId = album.id;
            // With four tracks to a disc, the tenth track has t = 9: disc 1 + 9 / 4 = 3, track 1 +
            // 9 % 4 = 2.
            track.discNumber = static_cast<std::uint32_t>(1 + t / per_disc);
            track.track = static_cast<std::uint32_t>(1 + t % per_disc);
            track.duration = static_cast<std::uint32_t>(90 + names.below(540));
            total_secs += *track.duration;
            track.suffix = std::string(suffixes[names.below(suffixes.size())]);
            if (names.chance(5)) track.set_starred(names.chance(50) ? "2023-05-01T10:00:00Z" : "");
            // About 30 in 100 tracks have no tempo at all, and a few have the tempo 0, so readers
            // meet both.
            if (names.chance(70))
                track.bpm = static_cast<std::uint16_t>(names.chance(3) ? 0 : 70 + names.below(110));
            const bool lossless = *track.suffix == "flac";
            track.bitDepth =
                lossless ? static_cast<std::uint8_t>(names.chance(30) ? 24 : 16) : std::uint8_t{16};
            track.samplingRate = lossless && names.chance(20) ? 96'000 : 44'100;
            track.bitRate = lossless ? static_cast<std::uint32_t>(700 + names.below(800)) : 320;
            track.playCount = names.chance(50) ? static_cast<std::uint32_t>(names.below(60)) : 0;
            track.lastPlayed =
                track.playCount > 0 ? album.added + static_cast<std::int64_t>(names.below(9'000'000)) : 0;
            track.rating = names.chance(10) ? static_cast<std::uint8_t>(1 + names.below(5)) : 0;
            if (names.chance(90)) {
                // A track can have its own gain while the album's two values are unset.
                track.replayGain = {.trackGain = -static_cast<float>(names.below(1500)) / 100.0F,
                                    .albumGain = album.rg_album_gain,
                                    .trackPeak = static_cast<float>(600 + names.below(400)) / 1000.0F,
                                    .albumPeak = album.rg_album_peak};
            }
            if (names.chance(3)) track.set_comment("Recorded live \u2014 one take");
            track.path = fmt::format("{}/{}/{:02} {}.{}", album.artist, album.name, *track.track, track.title,
                                     *track.suffix);
            // The bit rate is in kilobits a second, and 1000 bits are 125 bytes: 200 seconds at
            // 320 make 8,000,000 bytes.
            track.size = static_cast<std::uint64_t>(*track.duration) * *track.bitRate * 125;
            track.libraryId = album.library_id;
            library.tracks.push_back(std::move(track));
        }
        album.song_count = static_cast<std::uint32_t>(counts[a]);
        // The sum of the tracks' own durations, so album and tracks agree.
        album.duration_secs = static_cast<float>(total_secs);
        library.albums.push_back(std::move(album));
    }
    return library;
}

}  // namespace vantor::test
