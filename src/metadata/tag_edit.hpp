#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// The records that pass between the tag editor and the files: what a save changes, what it did, and
// what a file holds.

namespace vantor {

/// A cover image as the user picked it.
struct NewCover {
    std::string bytes;
    std::string mime_type;  // "image/jpeg" and the like
    bool operator==(const NewCover&) const = default;
};

struct KeepCover {
    bool operator==(const KeepCover&) const = default;
};
struct RemoveCover {
    bool operator==(const RemoveCover&) const = default;
};

/// What a save does to the front cover: nothing, a new picture, or no picture at all.
using CoverChange = std::variant<KeepCover, NewCover, RemoveCover>;

/// The changes of one save, the same for every file. An absent field leaves each file's own value;
/// a present one replaces it everywhere, and one that is blank once trimmed clears it. Fields that
/// hold several values separate them with ";".
struct TagEdit {
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<std::string> album_artist;
    std::optional<std::string> track_number;
    std::optional<std::string> disc_number;
    std::optional<std::string> date;
    std::optional<std::string> label;
    std::optional<std::string> catalog_number;
    std::optional<std::string> release_type;
    std::optional<std::string> genres;
    std::optional<std::string> bpm;
    std::optional<std::string> remixer;
    std::optional<std::string> comment;
    CoverChange cover;

    bool operator==(const TagEdit&) const = default;
};

struct TagWriteOutcome {
    std::size_t files_written = 0;
    /// What went wrong with the album folder's images, as a sentence; the tags are saved all the same.
    std::optional<std::string> cover_note;
};

/// An encoded image with its size in pixels; 0 × 0 when the size could not be read.
struct CoverImage {
    std::string bytes;
    std::string mime_type;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const CoverImage&) const = default;
};

/// One file's values as the editor shows them: each trimmed, several values joined with "; ".
struct TagValues {
    std::string title;
    std::string artist;
    std::string album;
    std::string album_artist;
    std::string track_number;
    std::string disc_number;
    std::string date;
    std::string label;
    std::string catalog_number;
    std::string release_type;
    std::string genres;
    std::string bpm;
    std::string remixer;
    std::string comment;
    std::optional<CoverImage> picture;
    /// The picture is the album folder's image, since the file itself holds none.
    bool picture_from_folder = false;
    bool operator==(const TagValues&) const = default;
};

}  // namespace vantor
