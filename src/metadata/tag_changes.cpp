/*
 * Carries out a save on one tag, whatever its format, by calls to the TagAccess interface.
 * apply_edit() walks the tag_fields table, skips what the edit leaves out and lets each field's
 * rule choose how the text is written. It then changes the cover and, last, thins out the original
 * release dates, which the date rule may just have rewritten. seed_tag() copies texts key by key
 * from the shown tag into a new one.
 */
#include "metadata/tag_changes.hpp"

#include "base/text.hpp"
#include "metadata/tag_fields.hpp"

#include <algorithm>

namespace vantor {
namespace {

// An empty text becomes an empty list, not a list with one empty string: the empty list is what
// clears a field.
std::vector<std::string> one_value(std::string_view text) {
    return text.empty() ? std::vector<std::string>{} : std::vector{std::string(text)};
}

// A track or disc number typed without its total keeps the total the file had: "4" over "3/12"
// gives "4/12".
std::vector<std::string> with_kept_total(std::string_view number, const std::vector<std::string>& old) {
    // An empty number clears the field along with its total, and a typed "4/10" is taken as it is.
    // Over an old "3" there is no total to keep, so "4" stays "4".
    if (!number.empty() && !contains(number, "/") && !old.empty()) {
        if (const auto parts = split_once(old.front(), '/'); parts && !trim(parts->second).empty()) {
            return {fmt::format("{}/{}", number, trim(parts->second))};
        }
    }
    return one_value(number);
}

void apply_date(TagAccess& tag, std::string_view date) {
    bool had_any = false;
    // Clearing empties every date key. A new date goes only to the keys that already have one,
    // each at its own precision: with "2020" typed, "2019-03-08" becomes "2020-03-08" and "2019"
    // becomes "2020".
    for (const TagKey key : date_keys) {
        if (date.empty()) {
            tag.update_texts(key, {});
            continue;
        }
        const std::vector<std::string> old = tag.texts(key);
        if (old.empty()) continue;
        had_any = true;
        tag.update_texts(key, rewrite_dates(date, old));
    }
    // The tag had no date at all, so one key has to be chosen for it.
    if (!date.empty() && !had_any) {
        tag.update_texts(holds(tag.format(), TagKey::RecordingDate) ? TagKey::RecordingDate : TagKey::Year,
                         {std::string(date)});
    }
}

void apply_bpm(TagAccess& tag, std::string_view bpm) {
    const TagFormat format = tag.format();
    const bool integer =
        format == TagFormat::Id3v2 || format == TagFormat::Mp4 || !holds(format, TagKey::TextBpm);
    const std::vector<std::string> value = one_value(bpm);
    // One of the two keys gets the tempo and the other is cleared, so a tag does not end up with
    // two that disagree.
    tag.update_texts(TagKey::TextBpm, integer ? std::vector<std::string>{} : value);
    tag.update_texts(TagKey::IntegerBpm, integer ? value : std::vector<std::string>{});
}

void apply_release_type(TagAccess& tag, std::string_view release_type) {
    // Every known spelling goes first, because add_literal() adds to what is there. An empty type
    // ends with the removal.
    tag.remove_literals(is_release_type_key);
    if (!release_type.empty()) tag.add_literal(release_type_key(tag.format()), release_type);
}

}  // namespace

void seed_tag(TagAccess& tag, const TagView& shown) {
    for (std::size_t index = 0; index < tag_key_count; ++index) {
        const auto key = static_cast<TagKey>(index);
        // Keys that two formats share would be copied twice.
        if (key == TagKey::Publisher &&
            native_key(tag.format(), key) == native_key(tag.format(), TagKey::Label)) {
            continue;
        }
        if (const std::vector<std::string> texts = shown.texts(key); !texts.empty())
            tag.update_texts(key, texts);
    }
}

void apply_edit(TagAccess& tag, const TagEdit& edit) {
    for (const TagField& field : tag_fields) {
        const std::optional<std::string>& typed = edit.*field.edit;
        // Absent means untouched. A blank text is present, goes on as an empty one and clears the
        // field.
        if (!typed) continue;
        const std::string_view text = trim(*typed);
        switch (field.rule) {
            case FieldRule::Single:
                if (field.key == TagKey::TrackNumber || field.key == TagKey::DiscNumber) {
                    tag.update_texts(field.key, with_kept_total(text, tag.texts(field.key)));
                } else {
                    tag.update_texts(field.key, one_value(text));
                }
                break;
            case FieldRule::Several: tag.update_texts(field.key, split_values(text)); break;
            case FieldRule::Date: apply_date(tag, text); break;
            case FieldRule::Label:
                // In ID3v2 both keys name the TPUB frame, and clearing the publisher would hit the
                // label itself. In Xiph they are apart, and an old PUBLISHER would stay beside the
                // new LABEL.
                if (native_key(tag.format(), TagKey::Publisher) != native_key(tag.format(), TagKey::Label)) {
                    tag.update_texts(TagKey::Publisher, {});
                }
                tag.update_texts(TagKey::Label, split_values(text));
                break;
            case FieldRule::ReleaseType: apply_release_type(tag, text); break;
            case FieldRule::Bpm: apply_bpm(tag, text); break;
        }
    }

    if (!std::holds_alternative<KeepCover>(edit.cover)) {
        // Without a front cover, a picture of no stated kind is the cover that the editor showed
        // and that other players show: it goes too, or it would stay in the new one's place.
        const std::vector<TagPicture> pictures = tag.pictures();
        // Worked out before the removal below, after which no front cover would be left to find.
        const bool has_front = std::ranges::any_of(
            pictures, [](const TagPicture& picture) { return picture.type == front_cover_picture; });
        tag.remove_pictures(front_cover_picture);
        if (!has_front) tag.remove_pictures(other_picture);
    }
    // Added after the removal, which would otherwise take the new cover with it. RemoveCover adds
    // nothing.
    if (const auto* cover = std::get_if<NewCover>(&edit.cover))
        tag.add_picture({.type = front_cover_picture, .mime_type = cover->mime_type, .data = cover->bytes});

    // Runs on every save, even when no date was edited: "1999" beside "1999-05-01" is reduced to
    // the fuller one.
    const std::vector<std::string> original = tag.texts(TagKey::OriginalReleaseDate);
    if (original.size() > 1) tag.update_texts(TagKey::OriginalReleaseDate, unique_original_dates(original));
}

}  // namespace vantor
