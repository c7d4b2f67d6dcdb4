#pragma once

#include "base/cancel.hpp"
#include "base/clock.hpp"
#include "base/function_ref.hpp"
#include "library/track_index.hpp"
#include "metadata/tag_edit.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What the tag editor decides: which files an edit covers, how the files' values become the form,
// and which of the form's fields a save writes. Pure; safe from any thread.

namespace vantor {

/// What the editor was opened for. Two targets are the same only when every field is.
struct EditTarget {
    struct Album {
        std::string id;
        std::string name;
        bool operator==(const Album&) const = default;
    };
    struct Track {
        std::string id;
        std::string title;
        std::optional<std::string> album_id;
        bool operator==(const Track&) const = default;
    };
    std::variant<Album, Track> value;

    bool is_album() const { return std::holds_alternative<Album>(value); }
    /// The album the edit touches: the album itself, or the track's, when it has one.
    std::optional<std::string> album_id() const;
    /// The album's name or the track's title, as the menu knew it.
    const std::string& name() const;
    bool operator==(const EditTarget&) const = default;
};

/// The inputs of the form: the album's eight first, then the six that only a track edit has.
enum class FormKey : std::uint8_t {
    AlbumTitle,
    AlbumArtist,
    Date,
    Label,
    CatalogNumber,
    ReleaseType,
    Genres,
    Comment,
    Title,
    Artist,
    TrackNumber,
    DiscNumber,
    Bpm,
    Remixer,
};
constexpr std::size_t album_field_count = 8;
constexpr std::size_t form_key_count = 14;

/// One input: what it was filled with, what it holds now, and whether the files disagreed.
struct FormField {
    FormKey key = FormKey::AlbumTitle;
    /// Empty for a mixed field.
    std::string baseline;
    std::string text;
    std::string placeholder;
    /// The files of an album edit hold different values; never set in a track edit.
    bool mixed = false;
};

/// The picture the dialog shows: the files' own, or one picked in this editor.
struct CoverPreview {
    CoverImage image;
    bool is_new = false;
};

struct EditorForm {
    /// In `FormKey` order: eight for an album edit, fourteen for a track edit.
    std::vector<FormField> fields;
    std::optional<CoverPreview> cover_preview;
    CoverChange cover_change;
    /// The preview is the album folder's image, since the file holds none (track edits only).
    bool cover_from_folder = false;

    FormField* field(FormKey key);
    const FormField* field(FormKey key) const;
};

/// The name QML knows a field by ("album_title"), and the key of such a name.
std::string_view form_key_name(FormKey key);
std::optional<FormKey> form_key_named(std::string_view name);

/// The audio files an edit covers, as far as the player knows them, and how many tracks of the
/// album have no file.
struct KnownFiles {
    std::vector<std::string> paths;
    std::size_t skipped = 0;
};

/// The files of an album's tracks, in track order. A track's path from the song sync wins over the
/// one an album reply gave, which the server makes up from the tags.
KnownFiles album_files(std::span<const Track> album_tracks, const TrackIndex& synced);

/// The eight album values that every file shares; none where the files disagree.
struct MergedAlbum {
    std::array<std::optional<std::string>, album_field_count> values;
    /// The first file's picture that has one.
    std::optional<CoverImage> picture;
};
MergedAlbum merge_album_values(std::span<const TagValues> files);

EditorForm album_form(const MergedAlbum& merged);
EditorForm track_form(const TagValues& values);

/// The changes a save writes: each field whose trimmed text differs from its trimmed baseline, or,
/// for a mixed one, that holds text at all, and the pending cover change.
TagEdit form_changes(const EditorForm& form);
bool has_changes(const TagEdit& edit);

/// The toast after a successful save.
std::string saved_toast(const TagWriteOutcome& outcome, bool scan_started);

/// How long a save waits for the server's rescan, and how often it asks.
constexpr std::chrono::milliseconds scan_wait_limit{4000};
constexpr std::chrono::milliseconds scan_poll_interval{250};

/// Waits for a rescan: a pause, then while `scanning` says yes and the limit has not passed, another
/// pause and another question. Stops early when `cancel` is set. Blocks.
void wait_for_scan(const Clock& clock, FunctionRef<bool()> scanning,
                   FunctionRef<void(std::chrono::milliseconds)> pause, const CancelFlag& cancel);

}  // namespace vantor
