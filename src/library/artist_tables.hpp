#pragma once

#include "base/text.hpp"
#include "library/track.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor {

/// An artist's id when it has one, else the fold key of its name. Album and track indexes, artist
/// scopes and artist chips are keyed by it.
std::string artist_key(const ArtistRef& ref);

/// What is known of one artist name.
struct ArtistEntry {
    /// The artist key that the name resolves to.
    std::string key;
    /// The trimmed name as it was given.
    std::string name;
    /// How often the artist was named in a structured list of artists; non-zero means "listed".
    std::uint64_t credits = 0;

    friend bool operator==(const ArtistEntry&, const ArtistEntry&) = default;
};

/// Every artist that the library has met, for telling one act from several in a credit text and
/// for finding the id behind a name. The tables only grow.
struct ArtistTables {
    /// Fold key of a trimmed name (never empty) to its entry.
    StringMap<ArtistEntry> by_name;
    /// Artist key to display name; the first name stored for a key stays.
    StringMap<std::string> by_key;

    /// Notes one reference: a name met with an id takes that id as its key. `counted` marks a
    /// reference from a structured list. Whether anything changed.
    bool add_ref(const ArtistRef& ref, bool counted);

    /// Whether the name was met in a structured list.
    bool is_listed(std::string_view fold) const;

    /// Whether the name is known as one artist: never for a key with " & ", " + " or ",".
    bool knows_single_name(std::string_view fold) const;

    /// The reference for a name, with the id that the tables know for it when `id` is empty.
    /// The name is the trimmed `name`, never the stored one.
    ArtistRef resolve(std::string_view id, std::string_view name) const;

    friend bool operator==(const ArtistTables&, const ArtistTables&) = default;
};

}  // namespace vantor
