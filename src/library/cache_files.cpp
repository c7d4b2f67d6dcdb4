#include "library/cache_files.hpp"

#include "base/files.hpp"
#include "base/paths.hpp"

namespace vantor {
namespace {

/// A list that is given its room before it is read: growing a list of 100,000 tracks step by
/// step would copy it again and again. Room that is never filled costs no memory, since pages that
/// are not touched are not given to the process.
template <class T>
struct RoomyList {
    std::size_t room = 0;
    std::vector<T> items;
    /// Ends the read partway once set, looked at every `records_per_stop_check` records.
    const CancelFlag* stop = nullptr;
};

/// A few hundred records take well under a millisecond to read, and an atomic load costs nothing
/// beside them.
constexpr std::size_t records_per_stop_check = 256;

/// `{"version":N,"<key>":[...]}`, read in object or array form.
template <class T>
struct CacheIn {
    std::uint32_t version = 0;
    RoomyList<T> items;
};

/// About the fewest bytes that the writer gives one album or track, with every value absent.
constexpr std::size_t smallest_record_bytes = 300;

constexpr auto json_fields(json::Tag<CacheIn<Album>>) {
    return json::fields("CacheIn", json::required("version", &CacheIn<Album>::version),
                        json::required("albums", &CacheIn<Album>::items));
}

constexpr auto json_fields(json::Tag<CacheIn<Track>>) {
    return json::fields("CacheIn", json::required("version", &CacheIn<Track>::version),
                        json::required("tracks", &CacheIn<Track>::items));
}

}  // namespace
}  // namespace vantor

namespace vantor::json {

template <class T>
struct Codec<RoomyList<T>> {
    static void read(Value value, RoomyList<T>& out) {
        out.items.reserve(out.room);
        if (out.stop == nullptr) {
            Codec<std::vector<T>>::read(value, out.items);
            return;
        }
        value.elements([&](Value element) {
            if (out.items.size() % records_per_stop_check == 0 && out.stop->cancelled())
                element.fail("stopped");
            json::read(element, out.items.emplace_back());
        });
    }
    static void write(Writer& writer, const RoomyList<T>& list) { json::write(writer, list.items); }
};

}  // namespace vantor::json

namespace vantor {
namespace {

template <class T>
std::string cache_text(std::uint32_t version, const std::vector<T>& items) {
    // A track is some 500 bytes written out; one reservation saves the copies of a growing buffer.
    json::Writer writer;
    writer.reserve(128 + items.size() * 512);
    json::write(writer, CacheIn<T>{version, {}});
    std::string text = std::move(writer).text();
    // The envelope of an empty list ends in "[]}"; the items go between the brackets.
    text.resize(text.size() - 2);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += ',';
        text += json::to_text(items[i]);
    }
    text += "]}";
    return text;
}

template <class T>
std::optional<std::vector<T>> parse_cache(std::string_view text, std::uint32_t version,
                                          const CancelFlag* stop = nullptr) {
    CacheIn<T> cache;
    cache.items.room = text.size() / smallest_record_bytes;
    cache.items.stop = stop;
    const auto read = json::read_document(text, [&](json::Value root) { json::read(root, cache); });
    if (!read || cache.version != version) return std::nullopt;
    return std::move(cache.items.items);
}

template <class T>
std::optional<std::vector<T>> load_cache(const Path& path, std::uint32_t version,
                                         const CancelFlag* stop = nullptr) {
    const auto text = read_file(path);
    if (!text || (stop != nullptr && stop->cancelled())) return std::nullopt;
    return parse_cache<T>(*text, version, stop);
}

}  // namespace

Path library_cache_path() {
    return cache_folder() / "library.json";
}

Path tracks_cache_path() {
    return cache_folder() / "tracks.json";
}

std::string library_cache_text(const std::vector<Album>& albums) {
    return cache_text(library_cache_version, albums);
}

std::string tracks_cache_text(const std::vector<Track>& tracks) {
    return cache_text(tracks_cache_version, tracks);
}

std::optional<std::vector<Album>> parse_library_cache(std::string_view text) {
    const AlbumSharing sharing;
    return parse_cache<Album>(text, library_cache_version);
}

std::optional<std::vector<Track>> parse_tracks_cache(std::string_view text) {
    const TrackSharing sharing;
    return parse_cache<Track>(text, tracks_cache_version);
}

std::optional<std::vector<Album>> load_library_cache(const Path& path) {
    const AlbumSharing sharing;
    return load_cache<Album>(path, library_cache_version);
}

std::optional<std::vector<Track>> load_tracks_cache(const Path& path) {
    const TrackSharing sharing;
    return load_cache<Track>(path, tracks_cache_version);
}

std::optional<std::vector<Track>> load_tracks_cache(const Path& path, const CancelFlag& stop) {
    const TrackSharing sharing;
    return load_cache<Track>(path, tracks_cache_version, &stop);
}

Result<void> write_library_cache(const Path& path, const std::vector<Album>& albums) {
    return save_file(path, library_cache_text(albums));
}

Result<void> write_tracks_cache(const Path& path, const std::vector<Track>& tracks) {
    return save_file(path, tracks_cache_text(tracks));
}

}  // namespace vantor
