// Feeds the readers of server replies whatever bytes come, as a hostile or broken server might send.
// The first byte picks the reader. What a reply turns into must also survive the caches unchanged.

#include "library/cache_files.hpp"
#include "server/native_conversion.hpp"
#include "server/native_listing.hpp"
#include "server/subsonic_client.hpp"

#include <cstdlib>

using namespace vantor;

namespace {

void check(bool promise) {
    if (!promise) std::abort();
}

void read_songs(std::string_view text) {
    const auto page = json::parse<std::vector<NdSong>>(text);
    if (!page) return;
    std::vector<Track> tracks;
    for (const NdSong& song : *page) tracks.push_back(track_from_native(song));
    check(parse_tracks_cache(tracks_cache_text(tracks)) == tracks);
}

void read_albums(std::string_view text) {
    const auto page = json::parse<std::vector<NdAlbum>>(text);
    if (!page) return;
    std::vector<Album> albums;
    for (const NdAlbum& album : *page) albums.push_back(album_from_native(album));
    check(parse_library_cache(library_cache_text(albums)).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
        case 0: read_songs(text); break;
        case 1: read_albums(text); break;
        case 2: static_cast<void>(check_status_response(text)); break;
        case 3:
            if (const auto song = read_song_reply(text); song && *song) {
                check(parse_tracks_cache(tracks_cache_text({**song})) == std::vector<Track>{**song});
            }
            break;
        default: static_cast<void>(refreshed_token(text)); static_cast<void>(total_count(text));
    }
    return 0;
}
