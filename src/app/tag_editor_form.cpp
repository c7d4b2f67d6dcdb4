/*
 * Turns the tags of one or more audio files into the editor's form, and the edited form back into
 * the set of changes to write. One table, `form_specs`, drives both directions: filling a field
 * reads a `TagValues` member through its row, and collecting changes writes the matching `TagEdit`
 * member. An album's files go through `merge_album_values` and then `album_form`, a single track
 * goes straight to `track_form`, and `form_changes` ends both paths. There is no shared mutable
 * state; the only function that blocks is `wait_for_scan`, through the `pause` it is given.
 */
#include "app/tag_editor_form.hpp"

#include "base/overloaded.hpp"
#include "base/text.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace vantor {

namespace {

/// One input of the form: its name for the views, where its value comes from and goes to, and its
/// placeholders in an album edit and a track edit.
struct FormSpec {
    FormKey key;
    std::string_view name;
    // Pointers to members let a loop over the rows read any value and set any edit without a
    // switch over the keys.
    std::string TagValues::*value;
    std::optional<std::string> TagEdit::*edit;
    std::string_view album_placeholder;
    std::string_view track_placeholder;
};

// Row order matters twice: `spec_of` uses the key's number as the index, and the album loops take
// the first `album_field_count` rows. A new key needs its row at the same position as in
// `FormKey`.
constexpr FormSpec form_specs[] = {
    {FormKey::AlbumTitle, "album_title", &TagValues::album, &TagEdit::album, "Album title", "Album title"},
    {FormKey::AlbumArtist, "album_artist", &TagValues::album_artist, &TagEdit::album_artist,
     "Artist (; separates multiple)", "Album artist"},
    {FormKey::Date, "date", &TagValues::date, &TagEdit::date, "YYYY-MM-DD", "YYYY-MM-DD"},
    {FormKey::Label, "label", &TagValues::label, &TagEdit::label, "Label 1; Label 2", "Label 1; Label 2"},
    {FormKey::CatalogNumber, "catalog_number", &TagValues::catalog_number, &TagEdit::catalog_number,
     "e.g. HES012", "e.g. HES012"},
    {FormKey::ReleaseType, "release_type", &TagValues::release_type, &TagEdit::release_type,
     "Album, EP, Single…", "Album, EP, Single…"},
    {FormKey::Genres, "genres", &TagValues::genres, &TagEdit::genres, "Electronic; Dubstep…",
     "Electronic; Dubstep…"},
    {FormKey::Comment, "comment", &TagValues::comment, &TagEdit::comment, "Notes or pressing info",
     "Notes or pressing info"},
    {FormKey::Title, "title", &TagValues::title, &TagEdit::title, "", "Track title"},
    {FormKey::Artist, "artist", &TagValues::artist, &TagEdit::artist, "", "Artist (; separates multiple)"},
    {FormKey::TrackNumber, "track_number", &TagValues::track_number, &TagEdit::track_number, "", "#"},
    {FormKey::DiscNumber, "disc_number", &TagValues::disc_number, &TagEdit::disc_number, "", "1"},
    {FormKey::Bpm, "bpm", &TagValues::bpm, &TagEdit::bpm, "", "BPM"},
    {FormKey::Remixer, "remixer", &TagValues::remixer, &TagEdit::remixer, "", "Remixer"},
};
// Catches a missing or extra row, but not two rows in the wrong order.
static_assert(std::size(form_specs) == form_key_count);

const FormSpec& spec_of(FormKey key) {
    return form_specs[static_cast<std::size_t>(key)];
}

constexpr std::string_view mixed_placeholder = "— multiple values —";

FormField filled(const FormSpec& spec, std::string text, std::string_view placeholder) {
    // Baseline and text start out equal, so an untouched field counts as unchanged in
    // `form_changes`.
    return FormField{
        .key = spec.key, .baseline = text, .text = text, .placeholder = std::string(placeholder)};
}

}  // namespace

std::optional<std::string> EditTarget::album_id() const {
    // Both lambdas must return the same type for `std::visit`, hence the explicit optional around
    // the album's id.
    return std::visit(Overloaded{
                          [](const Album& album) { return std::optional(album.id); },
                          [](const Track& track) { return track.album_id; },
                      },
                      value);
}

const std::string& EditTarget::name() const {
    // The spelled-out reference return types are needed: a plain lambda would return a copy, and
    // the caller would get a reference to a dead temporary.
    return std::visit(Overloaded{
                          [](const Album& album) -> const std::string& { return album.name; },
                          [](const Track& track) -> const std::string& { return track.title; },
                      },
                      value);
}

FormField* EditorForm::field(FormKey key) {
    const auto found = std::ranges::find(fields, key, &FormField::key);
    // Null when the form lacks the key, as an album form does for `Bpm`. The pointer goes stale
    // when `fields` grows.
    return found == fields.end() ? nullptr : &*found;
}

const FormField* EditorForm::field(FormKey key) const {
    // The cast only shares the lookup; the other overload modifies nothing.
    return const_cast<EditorForm*>(this)->field(key);
}

std::string_view form_key_name(FormKey key) {
    return spec_of(key).name;
}

std::optional<FormKey> form_key_named(std::string_view name) {
    for (const FormSpec& spec : form_specs) {
        if (spec.name == name) return spec.key;
    }
    return std::nullopt;
}

KnownFiles album_files(std::span<const Track> album_tracks, const TrackIndex& synced) {
    KnownFiles known;
    for (const Track& track : album_tracks) {
        const Track* own = synced.track_by_id(track.id);
        const auto known_file = [](const SharedPath& path) { return path && !(*path).empty(); };
        // A synced track with a null or empty path falls back to the path in the album's own
        // entry.
        const SharedPath& path = own && known_file(own->path) ? own->path : track.path;
        if (known_file(path)) known.paths.push_back(*path);
    }
    // With 12 tracks and 11 usable paths, this gives 1.
    known.skipped = album_tracks.size() - known.paths.size();
    return known;
}

MergedAlbum merge_album_values(std::span<const TagValues> files) {
    MergedAlbum merged;
    // Leaves before `front()`, which needs at least one file.
    if (files.empty()) return merged;
    for (std::size_t i = 0; i < album_field_count; ++i) {
        std::string TagValues::*value = form_specs[i].value;
        const std::string& first = files.front().*value;
        // The comparison is exact, so "2020" and "2020 " disagree. A value that is empty in every
        // file is shared, and its field is then empty rather than mixed.
        const bool shared =
            std::ranges::all_of(files, [&](const TagValues& file) { return file.*value == first; });
        if (shared) merged.values[i] = first;
    }
    const auto pictured =
        std::ranges::find_if(files, [](const TagValues& file) { return file.picture.has_value(); });
    if (pictured != files.end()) merged.picture = pictured->picture;
    return merged;
}

EditorForm album_form(const MergedAlbum& merged) {
    EditorForm form;
    for (std::size_t i = 0; i < album_field_count; ++i) {
        const FormSpec& spec = form_specs[i];
        if (merged.values[i]) {
            form.fields.push_back(filled(spec, *merged.values[i], spec.album_placeholder));
        } else {
            // Text and baseline stay empty, and only the placeholder tells the user that the files
            // differ.
            form.fields.push_back(
                FormField{.key = spec.key, .placeholder = std::string(mixed_placeholder), .mixed = true});
        }
    }
    if (merged.picture) form.cover_preview = CoverPreview{*merged.picture, false};
    return form;
}

EditorForm track_form(const TagValues& values) {
    EditorForm form;
    for (const FormSpec& spec : form_specs)
        form.fields.push_back(filled(spec, values.*spec.value, spec.track_placeholder));
    if (values.picture) form.cover_preview = CoverPreview{*values.picture, false};
    form.cover_from_folder = values.picture_from_folder;
    return form;
}

TagEdit form_changes(const EditorForm& form) {
    TagEdit edit;
    for (const FormField& field : form.fields) {
        const std::string_view typed = trim(field.text);
        // A mixed field left blank keeps each file's own value, so an album edit cannot clear it.
        // Any other field can be cleared: baseline "Warp" with blank text yields an edit holding
        // an empty string, which is distinct from no edit. Going from "Warp" to " Warp " changes
        // nothing.
        const bool changed = field.mixed ? !typed.empty() : typed != trim(field.baseline);
        if (changed) edit.*spec_of(field.key).edit = std::string(typed);
    }
    edit.cover = form.cover_change;
    return edit;
}

bool has_changes(const TagEdit& edit) {
    // Copying the cover into the blank edit makes the comparison cover the text fields alone; the
    // second test then counts a cover change by itself.
    return edit != TagEdit{.cover = edit.cover} || !std::holds_alternative<KeepCover>(edit.cover);
}

std::string saved_toast(const TagWriteOutcome& outcome, bool scan_started) {
    const std::string count =
        outcome.files_written == 1 ? std::string("1 file") : fmt::format("{} files", outcome.files_written);
    // The cover note wins over the rescan text when both apply.
    if (outcome.cover_note) return fmt::format("Saved tags to {}, but {}", count, *outcome.cover_note);
    if (scan_started) return fmt::format("Saved tags to {} · Rescanning Navidrome…", count);
    return fmt::format("Saved tags to {}", count);
}

void wait_for_scan(const Clock& clock, FunctionRef<bool()> scanning,
                   FunctionRef<void(std::chrono::milliseconds)> pause, const CancelFlag& cancel) {
    // Taken before the first pause, so that pause counts towards the limit. If asking took no
    // time, 4000 ms at 250 ms each would allow 16 pauses and 15 questions.
    const Instant deadline = clock.now() + scan_wait_limit;
    // Without this pause, a scan not yet reported as running would end the wait at the first
    // question.
    pause(scan_poll_interval);
    while (!cancel.cancelled() && clock.now() < deadline && scanning()) pause(scan_poll_interval);
}

}  // namespace vantor
