#include "library/cache_files.hpp"

#include "base/files.hpp"
#include "base/paths.hpp"

namespace vantor {
namespace {

/// `{"version":N,"<key>":[...]}`, read in object or array form.
template <class T>
struct CacheIn {
    std::uint32_t version = 0;
    std::vector<T> items;
};

constexpr auto json_fields(json::Tag<CacheIn<Album>>) {
    return json::fields("CacheIn", json::required("version", &CacheIn<Album>::version),
                        json::required("albums", &CacheIn<Album>::items));
}

constexpr auto json_fields(json::Tag<CacheIn<Track>>) {
    return json::fields("CacheIn", json::required("version", &CacheIn<Track>::version),
                        json::required("tracks", &CacheIn<Track>::items));
}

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
std::optional<std::vector<T>> parse_cache(std::string_view text, std::uint32_t version) {
    auto cache = json::parse<CacheIn<T>>(text);
    if (!cache || cache->version != version) return std::nullopt;
    return std::move(cache->items);
}

template <class T>
std::optional<std::vector<T>> load_cache(const Path& path, std::uint32_t version) {
    const auto text = read_file(path);
    if (!text) return std::nullopt;
    return parse_cache<T>(*text, version);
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
    return parse_cache<Album>(text, library_cache_version);
}

std::optional<std::vector<Track>> parse_tracks_cache(std::string_view text) {
    return parse_cache<Track>(text, tracks_cache_version);
}

std::optional<std::vector<Album>> load_library_cache(const Path& path) {
    return load_cache<Album>(path, library_cache_version);
}

std::optional<std::vector<Track>> load_tracks_cache(const Path& path) {
    return load_cache<Track>(path, tracks_cache_version);
}

Result<void> write_library_cache(const Path& path, const std::vector<Album>& albums) {
    return save_file(path, library_cache_text(albums));
}

Result<void> write_tracks_cache(const Path& path, const std::vector<Track>& tracks) {
    return save_file(path, tracks_cache_text(tracks));
}

}  // namespace vantor
