#pragma once

#include "metadata/tag_edit.hpp"
#include "metadata/tag_keys.hpp"

#include <optional>
#include <string>

// The fields of the editor, in the order they are written, with the key each one lives under. The
// reader and the writer both walk this table.

namespace vantor {

enum class FieldRule {
    Single,       // one value
    Several,      // values separated by ";"
    Date,         // under the four date keys, each keeping its precision
    Label,        // the label, with the publisher cleared, which some formats share it with
    ReleaseType,  // a key of each format's own
    Bpm,          // a text or an integer key, by format
};

struct TagField {
    std::optional<std::string> TagEdit::*edit;
    std::string TagValues::*value;
    FieldRule rule;
    TagKey key;  // for the single and several rules; the others pick their keys themselves
};

inline constexpr TagField tag_fields[] = {
    {&TagEdit::title, &TagValues::title, FieldRule::Single, TagKey::Title},
    {&TagEdit::artist, &TagValues::artist, FieldRule::Several, TagKey::Artist},
    {&TagEdit::album, &TagValues::album, FieldRule::Single, TagKey::Album},
    {&TagEdit::album_artist, &TagValues::album_artist, FieldRule::Several, TagKey::AlbumArtist},
    {&TagEdit::track_number, &TagValues::track_number, FieldRule::Single, TagKey::TrackNumber},
    {&TagEdit::disc_number, &TagValues::disc_number, FieldRule::Single, TagKey::DiscNumber},
    {&TagEdit::date, &TagValues::date, FieldRule::Date, TagKey::RecordingDate},
    {&TagEdit::label, &TagValues::label, FieldRule::Label, TagKey::Label},
    {&TagEdit::catalog_number, &TagValues::catalog_number, FieldRule::Single, TagKey::CatalogNumber},
    {&TagEdit::release_type, &TagValues::release_type, FieldRule::ReleaseType, TagKey::Comment},
    {&TagEdit::genres, &TagValues::genres, FieldRule::Several, TagKey::Genre},
    {&TagEdit::bpm, &TagValues::bpm, FieldRule::Bpm, TagKey::TextBpm},
    {&TagEdit::remixer, &TagValues::remixer, FieldRule::Several, TagKey::Remixer},
    {&TagEdit::comment, &TagValues::comment, FieldRule::Single, TagKey::Comment},
};

}  // namespace vantor
