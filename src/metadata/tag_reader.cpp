/*
 * Gathers a file's editable values from the tags it holds. read_tags_for_editor checks that the
 * path is a regular file, identifies the format, opens the file without write access and turns its
 * tags into a TagValues. With a primary tag only that one is read; without one, the tags are
 * merged in their listed order. Text fields go through the table tag_fields, whose rows pair a key
 * and a reading rule with the member to fill, and the picture is looked up apart from them. The
 * album folder's image is tried last, and only when no tag gave a picture.
 */
#include "metadata/tag_reader.hpp"

#include "base/text.hpp"
#include "metadata/audio_file.hpp"
#include "metadata/cover_image.hpp"
#include "metadata/folder_cover.hpp"
#include "metadata/tag_fields.hpp"
#include "metadata/tag_writer.hpp"

#include <sys/stat.h>

#include <algorithm>

namespace vantor {
namespace {

// Looks at the first value only: when that one is blank the result is empty, even if a second
// value has text.
std::string first_text(const TagView& tag, TagKey key) {
    const std::vector<std::string> texts = tag.texts(key);
    return texts.empty() ? std::string() : std::string(trim(texts.front()));
}

std::string read_field(const TagView& tag, const TagField& field) {
    switch (field.rule) {
        case FieldRule::Single: return first_text(tag, field.key);
        case FieldRule::Several: return join_distinct_values(tag.texts(field.key));
        case FieldRule::Label: {
            std::vector<std::string> labels = tag.texts(TagKey::Label);
            // Where a format keeps both fields under one key, a second read would bring nothing
            // new. Labels go in ahead of publishers, so a name found in both keeps the label's
            // spelling.
            if (native_key(tag.format(), TagKey::Publisher) != native_key(tag.format(), TagKey::Label)) {
                const std::vector<std::string> publishers = tag.texts(TagKey::Publisher);
                labels.insert(labels.end(), publishers.begin(), publishers.end());
            }
            return join_distinct_values(labels);
        }
        case FieldRule::ReleaseType:
            for (const auto& [key, text] : tag.literal_texts()) {
                if (is_release_type_key(key) && !trim(text).empty()) return std::string(trim(text));
            }
            return {};
        case FieldRule::Bpm:
            for (const TagKey key : {TagKey::TextBpm, TagKey::IntegerBpm}) {
                std::string bpm = first_text(tag, key);
                // A "0" counts as no tempo, so a text of "0" beside an integer of "128" gives
                // "128".
                if (!bpm.empty() && bpm != "0") return bpm;
            }
            return {};
        case FieldRule::Date:
            // The order here is the one shown_date expects of its array, not that of date_keys;
            // swapping two entries would change which date wins.
            return shown_date({first_text(tag, TagKey::OriginalReleaseDate),
                               first_text(tag, TagKey::RecordingDate), first_text(tag, TagKey::ReleaseDate),
                               first_text(tag, TagKey::Year)});
    }
    return {};
}

std::optional<CoverImage> tag_picture(const TagView& tag) {
    const std::vector<TagPicture> pictures = tag.pictures();
    if (pictures.empty()) return std::nullopt;
    const auto front = std::find_if(pictures.begin(), pictures.end(), [](const TagPicture& picture) {
        return picture.type == front_cover_picture;
    });
    const TagPicture& picture = front != pictures.end() ? *front : pictures.front();
    // The type found in the bytes themselves is preferred to the one the tag states, which serves
    // only when the bytes can't be read.
    if (auto image = inspect_cover_image(picture.data)) return std::move(*image);
    // A picture that we can't read still shows as what the file says it is.
    return CoverImage{.bytes = picture.data,
                      .mime_type = picture.mime_type.empty() ? "image/jpeg" : picture.mime_type};
}

std::optional<CoverImage> folder_picture(std::string_view path) {
    const Path folder = Path(path).parent_path();
    // A bare file name has no parent part, so no folder is searched for it.
    if (folder.empty()) return std::nullopt;
    // The order of the names is their priority: the first image that loads wins, and one that
    // doesn't load is passed over.
    for (const Path& cover : folder_cover_names(folder)) {
        if (auto image = load_cover_image(cover)) return std::move(*image);
    }
    return std::nullopt;
}

}  // namespace

TagValues tag_values(const TagView& tag) {
    TagValues values;
    for (const TagField& field : tag_fields) values.*field.value = read_field(tag, field);
    values.picture = tag_picture(tag);
    return values;
}

TagValues merged_tag_values(std::span<const TagView* const> tags) {
    TagValues values;
    for (const TagView* tag : tags) {
        const TagValues more = tag_values(*tag);
        for (const TagField& field : tag_fields) {
            // A field is taken whole from one tag and never mixed: with genres "Rock" in the first
            // tag and "Pop" in the second, the result is "Rock".
            if ((values.*field.value).empty()) values.*field.value = more.*field.value;
        }
        if (!values.picture) values.picture = more.picture;
    }
    return values;
}

Result<TagValues> read_tags_for_editor(std::string_view path) {
    const std::string path_text(path);
    struct stat status {};
    if (::stat(path_text.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return fail_with(check_audio_file_present(path));
    }
    const auto opened = File::open_to_read(path_text);
    const auto format = opened ? identify_audio_format(path_text, *opened) : std::nullopt;
    if (!format) return fail("can't open {}: not a supported audio file", path);
    auto file = AudioFile::open(path_text, *format, false);
    if (!file) return fail("can't read tags from {}: {}", path, file.error());

    const std::vector<const TagView*> tags = file->tags();
    // This relies on tags() listing the primary tag first whenever there is one.
    TagValues values = file->primary_tag() != nullptr ? tag_values(*tags.front()) : merged_tag_values(tags);
    if (!values.picture) {
        values.picture = folder_picture(path);
        // Marks the picture as the folder's, so that a caller can tell it from one stored in the
        // file.
        values.picture_from_folder = values.picture.has_value();
    }
    return values;
}

}  // namespace vantor
