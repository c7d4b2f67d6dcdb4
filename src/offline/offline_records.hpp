#pragma once

#include "base/json.hpp"
#include "base/text.hpp"
#include "library/track.hpp"

#include <cstdint>
#include <string>
#include <vector>

// What an account keeps on this machine, as `index.json` and `plays.json` hold it.

namespace vantor {

enum class KeepKind : std::uint8_t { Album, Label, Playlist };

constexpr auto json_names(json::Tag<KeepKind>) {
    return std::array<std::string_view, 3>{"album", "label", "playlist"};
}

/// One thing the user keeps. A label's id is its `fold_key`.
struct KeepTarget {
    KeepKind kind = KeepKind::Album;
    std::string id;

    friend bool operator==(const KeepTarget&, const KeepTarget&) = default;
};

constexpr auto json_fields(json::Tag<KeepTarget>) {
    return json::fields("KeepTarget", json::required("kind", &KeepTarget::kind),
                        json::required("id", &KeepTarget::id));
}

/// The audio file of one track, in the store's `files` folder.
struct KeptFile {
    /// A plain file name; any other text counts as no file at all.
    std::string name;
    /// As stored; 0 never counts as a file.
    std::uint64_t bytes = 0;
    /// What the server announced for the transfer, else `bytes`.
    std::uint64_t source_size = 0;
    /// Empty when the track has no album.
    std::string album_id;

    friend bool operator==(const KeptFile&, const KeptFile&) = default;
};

constexpr auto json_fields(json::Tag<KeptFile>) {
    return json::fields("KeptFile", json::required("name", &KeptFile::name),
                        json::required("bytes", &KeptFile::bytes),
                        json::required("source_size", &KeptFile::source_size),
                        json::required("album_id", &KeptFile::album_id));
}

/// A kept playlist's own copy, so that it plays without the server.
struct KeptPlaylist {
    PlaylistSummary summary;
    std::vector<Track> tracks;

    friend bool operator==(const KeptPlaylist&, const KeptPlaylist&) = default;
};

constexpr auto json_fields(json::Tag<KeptPlaylist>) {
    return json::fields("KeptPlaylist", json::required("summary", &KeptPlaylist::summary),
                        json::required("tracks", &KeptPlaylist::tracks));
}

/// What the user keeps, and which files are on disk. The three parts are not tied together here:
/// the plan keeps them consistent.
struct Index {
    /// In the order they were kept.
    std::vector<KeepTarget> kept;
    /// Track id to its file.
    StringMap<KeptFile> files;
    /// Playlist id to its copy.
    StringMap<KeptPlaylist> playlists;

    friend bool operator==(const Index&, const Index&) = default;
};

constexpr auto json_fields(json::Tag<Index>) {
    return json::fields("Index", json::defaulted("kept", &Index::kept),
                        json::defaulted("files", &Index::files),
                        json::defaulted("playlists", &Index::playlists));
}

/// A counted play that the server has not heard of yet.
struct Play {
    std::string track_id;
    /// Unix milliseconds.
    std::int64_t at_ms = 0;

    friend bool operator==(const Play&, const Play&) = default;
};

constexpr auto json_fields(json::Tag<Play>) {
    return json::fields("Play", json::required("track_id", &Play::track_id),
                        json::required("at_ms", &Play::at_ms));
}

}  // namespace vantor
