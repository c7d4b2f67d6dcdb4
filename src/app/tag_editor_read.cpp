/*
 * Gathers the paths and tag values that fill the editor, all on the calling thread. Paths already
 * known are used as they are; otherwise `server_files` asks the server for them. Each file is then
 * read in turn, and the result is an album's merged values, a track's values, or the text of the
 * first failure.
 */
#include "app/tag_editor_read.hpp"

#include "metadata/tag_reader.hpp"
#include "metadata/tag_writer.hpp"

namespace vantor {

namespace {

ServerResult<Track> fetch_song(const SubsonicClient& client, const std::string& id) {
    const auto body = get_response_body(client.method_url("getSong", {{"id", id}}));
    if (!body) return fail_with(body.error());
    auto song = read_song_reply(*body);
    if (!song) return fail_with(song.error());
    // A reply can parse well and still hold no song, so the result and the optional inside it are
    // checked separately.
    if (!*song) return fail_with(ServerError::unexpected("missing song in getSong response"));
    return **std::move(song);
}

/// The files the server knows for the target when the player knows none, or why there are none.
Result<KnownFiles> server_files(const EditTarget& target, const std::optional<SubsonicClient>& client,
                                const TrackIndex& synced) {
    if (const auto* album = std::get_if<EditTarget::Album>(&target.value)) {
        if (!client) return fail("Sign in to Navidrome to look up track file paths.");
        const auto tracks = client->get_album(album->id);
        if (!tracks) return fail("Couldn't fetch album tracks: {}", tracks.error().text());
        KnownFiles known = album_files(*tracks, synced);
        // Only an album without a single path fails here; one with some paths goes on, with the
        // rest counted in `skipped`.
        if (known.paths.empty()) return fail("Navidrome did not return file paths for this album.");
        return known;
    }
    const auto& track = std::get<EditTarget::Track>(target.value);
    if (!client) return fail("Sign in to Navidrome to look up track file path.");
    const auto song = fetch_song(*client, track.id);
    if (!song) return fail("Couldn't fetch track info: {}", song.error().text());
    const std::optional<std::string>& path = song->path;
    if (!path || path->empty()) return fail("Navidrome did not return a file path for this track.");
    return KnownFiles{{*path}, 0};
}

Result<TagValues> read_file(const std::string& path) {
    // A relative path would be taken from wherever the program was started.
    if (!Path(path).is_absolute()) return fail_with(check_audio_file_present(path));
    return read_tags_for_editor(path);
}

}  // namespace

EditorRead load_editor_values(KnownFiles known, const EditTarget& target,
                              const std::optional<SubsonicClient>& client, const TrackIndex& synced) {
    if (known.paths.empty()) {
        auto found = server_files(target, client, synced);
        // A string in the braces selects the failure alternative of `EditorRead`.
        if (!found) return {found.error()};
        known = *std::move(found);
    }
    std::vector<TagValues> files;
    files.reserve(known.paths.size());
    for (const std::string& path : known.paths) {
        auto values = read_file(path);
        // One unreadable file abandons the whole read, so a merge never covers just part of the
        // files.
        if (!values) return {values.error()};
        files.push_back(*std::move(values));
    }
    // `front()` is valid because `server_files` fails rather than returning an empty list.
    if (!target.is_album()) return {EditorRead::Track{known.paths.front(), std::move(files.front())}};
    return {EditorRead::Album{std::move(known.paths), known.skipped, merge_album_values(files)}};
}

}  // namespace vantor
