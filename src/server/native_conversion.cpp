/*
 * Maps the server's album and song records field by field onto the library's types, with small
 * helpers that settle what counts as "not given". Empty texts, zero numbers and unusable loudness
 * values mostly become empty optionals, while missing play times become 0. People are taken from
 * the participants by role and deduplicated by a shared key. An album is built in two steps, since
 * its collaborators and its year depend on artists and a date that must be filled in first.
 */
#include "server/native_conversion.hpp"

#include "base/date.hpp"
#include "base/numbers.hpp"
#include "base/text.hpp"
#include "library/fold_key.hpp"

#include <cmath>

namespace vantor {
namespace {

// Gives a reference in every case: to the list inside `participants`, which must outlive it, or to
// one shared empty list when the role is absent.
const std::vector<NdParticipant>& role(const NdParticipants& participants, std::string_view name) {
    static const std::vector<NdParticipant> none;
    const auto found = participants.find(std::string(name));
    return found != participants.end() ? found->second : none;
}

// The id decides when there is one, so two people of the same name with different ids stay apart.
// An entry with an id and one without never match by name.
std::string artist_key(std::string_view id, std::string_view name) {
    return !id.empty() ? std::string(id) : fold_key(name);
}

std::optional<std::string> non_empty(std::string_view text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

template <class T>
std::optional<T> non_zero(T value) {
    return value != 0 ? std::optional<T>(value) : std::nullopt;
}

std::optional<float> finite(std::optional<float> value) {
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// Zero and negative peaks are dropped along with NaN and infinity.
std::optional<float> finite_peak(std::optional<float> value) {
    return value && std::isfinite(*value) && *value > 0 ? value : std::nullopt;
}

/// A gain beside its peak. Releases before 0.57 write a song with no loudness tags as 0 dB with a
/// peak of 0, where newer ones write null; no tagged file has a peak of 0, which only silence reaches.
std::optional<float> tagged_gain(std::optional<float> gain, std::optional<float> peak) {
    // Both must be 0: a gain of 0 dB beside a peak of 0.98 is a real measurement and stays, as
    // does a gain of 0 without a peak.
    if (gain && peak && *gain == 0 && *peak == 0) return std::nullopt;
    return finite(gain);
}

// Absent and unreadable times both become 0.
std::int64_t unix_time_or_zero(const std::optional<std::string>& text) {
    return text ? parse_rfc3339(*text).value_or(0) : 0;
}

/// The year at the start of a date: four digits, or "+" and three.
std::optional<std::uint16_t> year_of(std::string_view date) {
    // The four bytes taken below must not end inside a UTF-8 character, which a continuation byte
    // right after them would show.
    if (date.size() < 4 || (date.size() > 4 && (static_cast<unsigned char>(date[4]) & 0xC0) == 0x80)) {
        return std::nullopt;
    }
    const std::string_view head = date.substr(0, 4);
    const std::string_view digits = head.starts_with('+') ? head.substr(1) : head;
    // Checked by hand so that no second sign gets through to the number parser. "1994-05-10" gives
    // 1994 and "+199" gives 199, while "199" is too short and "0000" is no year.
    if (!std::ranges::all_of(digits, is_ascii_digit)) return std::nullopt;
    const auto year = parse_integer<std::uint16_t>(digits);
    return year && *year != 0 ? year : std::nullopt;
}

// An absolute path stands as it is; a relative one is put under the library's folder, with one
// slash added if the folder lacks it: "/music" and "a/b.flac" give "/music/a/b.flac". Without a
// folder the path stays relative.
std::optional<std::string> track_path(const NdSong& song) {
    const std::string_view path = trim(song.path);
    if (path.empty()) return std::nullopt;
    if (path.starts_with('/')) return std::string(path);
    const std::string_view library = trim(song.libraryPath);
    if (library.empty()) return std::string(path);
    return fmt::format("{}{}{}", library, library.ends_with('/') ? "" : "/", path);
}

std::uint32_t whole_seconds(float duration) {
    // Written as a negation so that NaN, which fails every comparison, gives 0 as well. Otherwise
    // it rounds to the nearest second: 187.6 becomes 188, and 0.4 becomes 0.
    if (!(duration > 0)) return 0;
    // Up to the largest that a track's duration holds.
    return std::min(saturating_cast<std::uint32_t>(std::round(static_cast<double>(duration))),
                    CompactOptional<std::uint32_t>::largest);
}

}  // namespace

std::vector<ArtistRef> artist_refs_from_participants(const std::vector<NdParticipant>& people,
                                                     const std::vector<ArtistRef>& already) {
    std::vector<ArtistRef> kept;
    StringSet keys;
    // Seeding the keys with `already` keeps those people out of the result without listing them
    // again.
    for (const ArtistRef& ref : already) keys.insert(artist_key(ref.id, ref.name));
    for (const NdParticipant& person : people) {
        const std::string_view name = trim(person.name);
        if (name.empty()) continue;
        // The first entry with a key wins, and its spelling of the name is the one kept. The name
        // is trimmed before it serves as a key, so stray blanks don't make a second person.
        if (!keys.insert(artist_key(person.id, name)).second) continue;
        kept.push_back({person.id, std::string(name)});
    }
    return kept;
}

std::vector<std::string> take_tag_values(const std::map<std::string, std::vector<std::string>>& tags,
                                         std::string_view name) {
    std::vector<std::string> values;
    if (const auto found = tags.find(std::string(name)); found != tags.end()) {
        for (const std::string& value : found->second) {
            if (const std::string_view trimmed = trim(value); !trimmed.empty()) values.emplace_back(trimmed);
        }
    }
    return values;
}

// "1994" followed by "1994-05-10" gives the longer date, but followed by "2010-03-01" it stays
// "1994", because a later date may only refine the year already chosen. Once a fuller date is
// held, nothing replaces it. A lone "0" counts as empty.
std::optional<std::string> choose_album_date(const NdAlbum& album) {
    std::optional<std::string_view> chosen;
    for (const std::string* candidate : {&album.originalDate, &album.date, &album.releaseDate}) {
        const std::string_view text = trim(*candidate);
        if (text.empty() || text == "0") continue;
        if (!chosen) {
            chosen = text;
        } else if (chosen->size() == 4 && text.size() > 4 && text.starts_with(*chosen)) {
            chosen = text;
        }
    }
    return chosen ? std::optional<std::string>(*chosen) : std::nullopt;
}

// Entries whose key is not a number or whose title is blank are left out. If two keys give the
// same number, the one later in the map's text order wins.
std::map<std::uint32_t, std::string> disc_titles_from_native(
    const std::map<std::string, std::string>& discs) {
    std::map<std::uint32_t, std::string> titles;
    for (const auto& [key, title] : discs) {
        const auto number = parse_integer<std::uint32_t>(key);
        const std::string_view trimmed = trim(title);
        if (number && !trimmed.empty()) titles.insert_or_assign(*number, std::string(trimmed));
    }
    return titles;
}

Album album_from_native(const NdAlbum& native) {
    const auto& album_artists = role(native.participants, "albumartist");
    const bool by_album_artists = !album_artists.empty();
    // Without album artists the track artists are credited in their place. Ratings above 5 are cut
    // to 5.
    Album album{
        .id = native.id,
        .name = native.name,
        .artist = native.albumArtist,
        .artist_id = native.albumArtistId,
        .artists = artist_refs_from_participants(by_album_artists ? album_artists
                                                                  : role(native.participants, "artist")),
        .labels = take_tag_values(native.tags, "recordlabel"),
        .catalog_num = non_empty(trim(native.catalogNum)),
        .genres = take_tag_values(native.tags, "genre"),
        .date = choose_album_date(native),
        .created_at = native.createdAt,
        .added = parse_rfc3339(native.createdAt).value_or(0),
        .song_count = native.songCount,
        .duration_secs = native.duration,
        .starred = native.starred,
        .play_count = native.playCount,
        .last_played = unix_time_or_zero(native.playDate),
        .rating = std::min<std::uint8_t>(native.rating, 5),
        .rg_album_gain = tagged_gain(native.rgAlbumGain, native.rgAlbumPeak),
        .rg_album_peak = finite_peak(native.rgAlbumPeak),
        .disc_titles =
            native.discs ? disc_titles_from_native(*native.discs) : std::map<std::uint32_t, std::string>{},
        .library_id = non_zero(native.libraryId.value_or(0)),
        .library_name = native.libraryName ? non_empty(trim(*native.libraryName)) : std::nullopt,
    };

    // Track artists count as collaborators only if album artists took the main credit; otherwise
    // they are in `album.artists` already. Remixers are added either way, and whoever is credited
    // on the album itself is filtered out.
    std::vector<NdParticipant> others;
    if (by_album_artists) others = role(native.participants, "artist");
    const auto& remixers = role(native.participants, "remixer");
    others.insert(others.end(), remixers.begin(), remixers.end());
    album.collaborators = artist_refs_from_participants(others, album.artists);

    if (const auto types = take_tag_values(native.tags, "releasetype"); !types.empty())
        album.release_type = types[0];
    // The year fields outrank the date text, which is parsed only when both are 0 and may still
    // yield no year.
    if (native.maxOriginalYear != 0) {
        album.year = native.maxOriginalYear;
    } else if (native.maxYear != 0) {
        album.year = native.maxYear;
    } else if (album.date) {
        album.year = year_of(*album.date);
    }
    return album;
}

// Unlike the artists, remixers are not deduplicated: each non-blank name goes into the joined text
// in the server's order.
Track track_from_native(const NdSong& native) {
    std::vector<std::string> remixers;
    for (const NdParticipant& person : role(native.participants, "remixer")) {
        if (const std::string_view name = trim(person.name); !name.empty()) remixers.emplace_back(name);
    }
    Track track{
        .id = native.id,
        .title = native.title,
        .artist = native.artist,
        .artists = artist_refs_from_participants(role(native.participants, "artist")),
        .album = non_empty(native.album),
        .albumId = non_empty(native.albumId),
        .suffix = non_empty(native.suffix),
        .path = track_path(native),
        .lastPlayed = unix_time_or_zero(native.playDate),
        .size = non_zero(native.size),
        .track = non_zero(native.trackNumber),
        .discNumber = non_zero(native.discNumber),
        .duration = whole_seconds(native.duration),
        .samplingRate = non_zero(native.sampleRate),
        .bitRate = non_zero(native.bitRate),
        .libraryId = non_zero(native.libraryId.value_or(0)),
        .playCount = native.playCount,
        .replayGain = {.trackGain = tagged_gain(native.rgTrackGain, native.rgTrackPeak),
                       .albumGain = tagged_gain(native.rgAlbumGain, native.rgAlbumPeak),
                       .trackPeak = finite_peak(native.rgTrackPeak),
                       .albumPeak = finite_peak(native.rgAlbumPeak)},
        .bpm = non_zero(native.bpm),
        .bitDepth = non_zero(native.bitDepth),
        .rating = std::min<std::uint8_t>(native.rating, 5),
    };
    if (native.starred) track.set_starred(native.starredAt.value_or(""));
    if (!remixers.empty()) track.set_remixer(join(remixers, ", "));
    track.set_comment(non_empty(trim(native.comment)));
    return track;
}

}  // namespace vantor
