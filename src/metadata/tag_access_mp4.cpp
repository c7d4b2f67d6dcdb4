/*
 * Reads and writes the tag of an MP4 file through TagLib's item map, behind the TagAccess
 * interface that the other formats implement too. A TagKey becomes atom names through native_key()
 * and other_native_keys(); present_key() finds the spelling the file uses, and texts_of() and
 * set_items() convert between items and texts. The literal methods take raw item names and bypass
 * that table. Covers share the one "covr" item. Changes land in the TagLib tag in memory, and
 * nothing here saves the file.
 */
#include "base/text.hpp"
#include "metadata/tag_access_kinds.hpp"
#include "metadata/tag_texts.hpp"

#include <fmt/format.h>
#include <taglib/mp4tag.h>

#include <cmath>

namespace vantor {
namespace {

using TagLib::StringList;

// MP4 names its atoms in Latin-1: "\251nam" is one byte 0xa9 and three letters.
TagLib::String mp4_key(std::string_view name) {
    // The type matters: read as UTF-8, a lone 0xa9 is not a valid sequence, and the key would
    // match no item.
    return {std::string(name), TagLib::String::Latin1};
}

class Mp4Access final : public TagAccess {
  public:
    explicit Mp4Access(TagLib::MP4::Tag* tag) : tag_(tag) {}

    TagFormat format() const override { return TagFormat::Mp4; }

    std::vector<std::string> texts(TagKey key) const override {
        std::vector<std::string> texts = texts_of(native_key(TagFormat::Mp4, key));
        // The other names are fallbacks in table order: a comment is looked for in "\251cmt" first
        // and in "desc" when that gives nothing.
        for (const std::string_view other : other_native_keys(TagFormat::Mp4, key)) {
            if (texts.empty()) texts = texts_of(other);
        }
        return texts;
    }

    // Numbers go into the atoms that hold numbers only when they read as numbers.
    void set_texts(TagKey key, const std::vector<std::string>& values) override {
        set_items(native_key(TagFormat::Mp4, key), values);
        for (const std::string_view other : other_native_keys(TagFormat::Mp4, key)) {
            // Another name is updated where the file has it but never created. Left alone, an old
            // "desc" would come back through texts() as soon as the comment is cleared.
            if (present_key(other)) set_items(other, values);
        }
    }

    std::vector<std::pair<std::string, std::string>> literal_texts() const override {
        std::vector<std::pair<std::string, std::string>> items;
        for (const auto& [name, item] : tag_->itemMap()) {
            // An item with several texts yields one pair per text, all under the same name. Items
            // of numbers or pictures have no string list and yield nothing.
            for (const TagLib::String& value : item.toStringList())
                items.emplace_back(utf8(name), utf8(value));
        }
        return items;
    }

    void remove_literals(bool (*matches)(std::string_view key)) override {
        // The names are collected first because removing an item while walking the map would
        // invalidate the iterator.
        std::vector<TagLib::String> names;
        for (const auto& item : tag_->itemMap()) {
            if (matches(utf8(item.first))) names.push_back(item.first);
        }
        for (const TagLib::String& name : names) tag_->removeItem(name);
    }

    void add_literal(std::string_view key, std::string_view text) override {
        StringList values;
        // setItem() replaces the whole item, so the texts already there are read first and the new
        // one goes behind them. The key is matched exactly here, case included.
        if (tag_->contains(mp4_key(key))) values = tag_->item(mp4_key(key)).toStringList();
        values.append(tag_text(text));
        tag_->setItem(mp4_key(key), values);
    }

    // MP4 gives its pictures no types: every one is a front cover.
    std::vector<TagPicture> pictures() const override {
        std::vector<TagPicture> pictures;
        if (!tag_->contains("covr")) return pictures;
        for (const TagLib::MP4::CoverArt& art : tag_->item("covr").toCoverArtList()) {
            pictures.push_back({.mime_type = mime_type_of(art.format()), .data = string_of(art.data())});
        }
        return pictures;
    }

    void remove_pictures(int type) override {
        // Other types are ignored, since no picture here has one. For a front cover the whole item
        // goes, with every picture in it.
        if (type == front_cover_picture) tag_->removeItem("covr");
    }

    void add_picture(const TagPicture& picture) override {
        TagLib::MP4::CoverArtList covers;
        // As with texts, the present covers are read back first, or setItem() would drop them.
        if (tag_->contains("covr")) covers = tag_->item("covr").toCoverArtList();
        covers.append(TagLib::MP4::CoverArt(format_of(picture.mime_type), bytes_of(picture.data)));
        tag_->setItem("covr", covers);
    }

  private:
    // Freeform names are matched as readers match them, whatever their case: one tagger writes
    // "----:com.apple.iTunes:Label" where another writes "LABEL".
    static bool same_item(const TagLib::String& present, std::string_view name) {
        return present == mp4_key(name) ||
               (name.starts_with("----") && equals_ignoring_ascii_case(utf8(present), name));
    }

    // The name under which the file holds an item, if it does.
    std::optional<TagLib::String> present_key(std::string_view name) const {
        // An empty name means that the format has no place for the field.
        if (name.empty()) return std::nullopt;
        for (const auto& item : tag_->itemMap()) {
            if (same_item(item.first, name)) return item.first;
        }
        return std::nullopt;
    }

    std::vector<std::string> texts_of(std::string_view name) const {
        const std::optional<TagLib::String> present = present_key(name);
        if (!present) return {};
        // The item is fetched under the file's spelling, while the tests below use the table's
        // name, which decides how the value is stored.
        const TagLib::MP4::Item item = tag_->item(*present);
        if (name == "trkn" || name == "disk") {
            const auto [number, total] = item.toIntPair();
            // A pair without a positive part counts as absent. (3, 12) reads as "3/12", (3, 0) as
            // "3" and (0, 12) as "0/12".
            if (number <= 0 && total <= 0) return {};
            return {total > 0 ? fmt::format("{}/{}", number, total) : fmt::format("{}", number)};
        }
        if (name == "tmpo") return {fmt::format("{}", item.toInt())};
        return utf8_list(item.toStringList());
    }

    // Written under the file's own spelling of the name, where it has one.
    void set_items(std::string_view name, const std::vector<std::string>& values) {
        if (name.empty()) return;
        // Looked up before the removal below, after which the file's spelling could no longer be
        // found.
        const TagLib::String key = present_key(name).value_or(mp4_key(name));
        std::vector<TagLib::String> spellings;
        // A file can hold both "LABEL" and "Label" as freeform names. All spellings go and one is
        // written back, so no old value stays beside the new one.
        for (const auto& item : tag_->itemMap()) {
            if (same_item(item.first, name)) spellings.push_back(item.first);
        }
        for (const TagLib::String& spelling : spellings) tag_->removeItem(spelling);
        // With the old items gone, an empty list has done its work: the field is cleared.
        if (values.empty()) return;
        if (name == "trkn" || name == "disk") {
            const auto [number, total] =
                split_once(values.front(), '/').value_or(std::pair(values.front(), ""));
            const auto first = parse_integer<int>(trim(number));
            // An empty total is stored as 0, which texts_of() leaves out again.
            const auto second = total.empty() ? std::optional(0) : parse_integer<int>(trim(total));
            if (first && second && *first >= 0 && *second >= 0) tag_->setItem(key, {*first, *second});
        } else if (name == "tmpo") {
            const auto bpm = parse_double(values.front());
            // The atom holds an integer, so the tempo is rounded: "127.6" is stored as 128. Text
            // that is no number sets no item.
            if (bpm && *bpm >= 0 && *bpm < 65536) tag_->setItem(key, static_cast<int>(std::lround(*bpm)));
        } else if (values.size() > 1 && !name.starts_with("----")) {
            // Readers show the first of several texts in one of the common atoms alone: they get the
            // values as the editor shows them.
            tag_->setItem(key, TagLib::StringList(tag_text(join(values, "; "))));
        } else {
            // Reached by a single text and by freeform items, which keep several values as
            // separate entries.
            tag_->setItem(key, text_list(values));
        }
    }

    static std::string mime_type_of(TagLib::MP4::CoverArt::Format format) {
        switch (format) {
            case TagLib::MP4::CoverArt::JPEG: return "image/jpeg";
            case TagLib::MP4::CoverArt::PNG: return "image/png";
            case TagLib::MP4::CoverArt::BMP: return "image/bmp";
            case TagLib::MP4::CoverArt::GIF: return "image/gif";
            default: return "";
        }
    }

    // The counterpart of mime_type_of(). The match is exact, so "image/jpg" or "IMAGE/PNG" gives
    // Unknown.
    static TagLib::MP4::CoverArt::Format format_of(std::string_view mime_type) {
        if (mime_type == "image/png") return TagLib::MP4::CoverArt::PNG;
        if (mime_type == "image/gif") return TagLib::MP4::CoverArt::GIF;
        if (mime_type == "image/bmp") return TagLib::MP4::CoverArt::BMP;
        if (mime_type == "image/jpeg") return TagLib::MP4::CoverArt::JPEG;
        return TagLib::MP4::CoverArt::Unknown;
    }

    // Borrowed: nothing here deletes it, so it has to outlive this object.
    TagLib::MP4::Tag* tag_;
};

}  // namespace

std::unique_ptr<TagAccess> mp4_access(TagLib::MP4::Tag* tag) {
    return std::make_unique<Mp4Access>(tag);
}

}  // namespace vantor
