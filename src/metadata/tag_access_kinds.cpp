/*
 * Adapts the TagLib tag classes to one interface, TagAccess, so that callers can read and change
 * fields, free-form items and pictures without knowing the container. For a TagKey, the adapters
 * other than the ID3v1 one ask native_key for the name their format uses. Where a format has
 * further names for the same key, reading falls back on them in order until one yields a text, and
 * writing updates those the tag already holds. The adapters borrow their tag pointers, and the
 * changes stay in the TagLib objects: nothing here saves a file. The factories at the end are the
 * way in, as the adapter classes are local to this unit.
 */
#include "metadata/tag_access_kinds.hpp"

#include "base/text.hpp"
#include "metadata/cover_image.hpp"

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cmath>

namespace vantor {
namespace {

using TagLib::ByteVector;
using TagLib::StringList;

// Passing true asks TagLib for UTF-8; false would give Latin-1 and lose the characters outside it.
std::string utf8(const TagLib::String& text) {
    return text.to8Bit(true);
}

// The encoding must be named: TagLib reads a plain std::string as Latin-1 by default, which would
// turn each accented UTF-8 letter into two characters.
TagLib::String tag_text(std::string_view text) {
    return {std::string(text), TagLib::String::UTF8};
}

ByteVector bytes_of(std::string_view bytes) {
    return {bytes.data(), static_cast<unsigned int>(bytes.size())};
}

// The length is passed along with the pointer, so image data with zero bytes inside comes through
// whole.
std::string string_of(const ByteVector& bytes) {
    return {bytes.data(), bytes.size()};
}

// Order and duplicates are kept, and an empty vector gives an empty list.
StringList text_list(const std::vector<std::string>& values) {
    StringList list;
    for (const std::string& value : values) list.append(tag_text(value));
    return list;
}

std::vector<std::string> utf8_list(const StringList& list) {
    std::vector<std::string> texts;
    for (const TagLib::String& text : list) texts.push_back(utf8(text));
    return texts;
}

// A genre written as an ID3v1 number, "17" or "(17)", by its name.
std::string genre_name(std::string text) {
    // number is only a view for parsing; text itself stays untouched, so each failed check can
    // return it as it came.
    std::string_view number = text;
    // The size must exceed 2 so that something is left between the brackets: "(17)" becomes "17",
    // while "()" stays as it is and then fails to parse.
    if (number.size() > 2 && number.front() == '(' && number.back() == ')')
        number = number.substr(1, number.size() - 2);
    const auto index = parse_integer<int>(number);
    // A text such as "+17" is kept as a name rather than read as an index.
    if (!index || *index < 0 || *index > 255 || number.starts_with('+')) return text;
    const TagLib::String name = TagLib::ID3v1::genre(*index);
    // An index without a name in the ID3v1 list gives an empty string, and the number is then
    // returned as written. "17" and "(17)" both become "Rock".
    return name.isEmpty() ? text : utf8(name);
}

// The header of a frame, which the tag library keeps to the frame classes: reached through a
// class of that family, never made.
struct FrameHeader : TagLib::ID3v2::Frame {
    // The header accessor is protected in Frame. Naming it through this derived class satisfies
    // the access check, yet the member pointer has the type of a Frame member, so it applies to
    // any frame without a cast to FrameHeader.
    static TagLib::ID3v2::Frame::Header* of(const TagLib::ID3v2::Frame& frame) {
        return (frame.*&FrameHeader::header)();
    }
};

// Maps keys to ID3v2 frames. An id is a plain frame id, "COMM" for the comment, or "TXXX:"
// followed by the description of a user text frame; frames_of, texts_of and set_frames all tell
// these three forms apart.
class Id3v2Access final : public TagAccess {
  public:
    explicit Id3v2Access(TagLib::ID3v2::Tag* tag) : tag_(tag) {}

    TagFormat format() const override { return TagFormat::Id3v2; }

    std::vector<std::string> texts(TagKey key) const override {
        std::vector<std::string> texts = texts_of(native_key(TagFormat::Id3v2, key), key);
        for (const std::string_view other : other_native_keys(TagFormat::Id3v2, key)) {
            // The first name that yields a text wins; values under different names are never
            // merged.
            if (texts.empty()) texts = texts_of(other, key);
        }
        return texts;
    }

    // Frames under the other names are rewritten only where they exist, so they do not keep an
    // outdated value and no new ones appear. Empty values delete the key under all of its names.
    void set_texts(TagKey key, const std::vector<std::string>& values) override {
        set_frames(native_key(TagFormat::Id3v2, key), values);
        for (const std::string_view other : other_native_keys(TagFormat::Id3v2, key)) {
            if (!frames_of(other).isEmpty()) set_frames(other, values);
        }
    }

    // A frame with several values gives one pair for each, with the description repeated: "MOOD"
    // holding "calm" and "warm" becomes two pairs.
    std::vector<std::pair<std::string, std::string>> literal_texts() const override {
        std::vector<std::pair<std::string, std::string>> items;
        for (const auto* user : frames_as<TagLib::ID3v2::UserTextIdentificationFrame>("TXXX")) {
            std::vector<std::string> values;
            append_user_values(user, values);
            for (std::string& value : values) items.emplace_back(utf8(user->description()), std::move(value));
        }
        return items;
    }

    void remove_literals(bool (*matches)(std::string_view key)) override {
        // The loop walks the vector that frames_as built, not the tag's list, because removeFrame
        // changes that list and deletes the frame.
        for (auto* user : frames_as<TagLib::ID3v2::UserTextIdentificationFrame>("TXXX")) {
            if (matches(utf8(user->description()))) tag_->removeFrame(user);
        }
    }

    void add_literal(std::string_view key, std::string_view text) override {
        // The tag takes ownership of the new frame. A frame with the same description is not
        // replaced, so repeated calls with one key add up.
        tag_->addFrame(
            new TagLib::ID3v2::UserTextIdentificationFrame(tag_text(key), StringList(tag_text(text))));
    }

    std::vector<TagPicture> pictures() const override {
        std::vector<TagPicture> pictures;
        for (const auto* picture : frames_as<TagLib::ID3v2::AttachedPictureFrame>("APIC")) {
            pictures.push_back({.type = static_cast<int>(picture->type()),
                                .mime_type = utf8(picture->mimeType()),
                                .data = string_of(picture->picture())});
        }
        return pictures;
    }

    void remove_pictures(int type) override {
        // As in remove_literals, the frames are gathered first, since each removal changes the
        // tag's own list.
        for (auto* picture : frames_as<TagLib::ID3v2::AttachedPictureFrame>("APIC")) {
            if (picture->type() == type) tag_->removeFrame(picture);
        }
    }

    // Adds beside the pictures already there, even one of the same type; a caller that wants to
    // replace a picture calls remove_pictures first.
    void add_picture(const TagPicture& picture) override {
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setTextEncoding(TagLib::String::UTF8);
        frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(picture.type));
        frame->setMimeType(tag_text(picture.mime_type));
        frame->setPicture(bytes_of(picture.data));
        // From here on the tag owns the frame and deletes it.
        tag_->addFrame(frame);
    }

    // The tag library writes every frame back without the marks of its header, so an encrypted
    // frame would come back as a plain frame of its scrambled bytes.
    bool would_spoil_on_save() const override {
        const TagLib::ID3v2::FrameList& frames = tag_->frameList();
        return std::any_of(frames.begin(), frames.end(), [](const TagLib::ID3v2::Frame* frame) {
            return FrameHeader::of(*frame)->encryption();
        });
    }

    // Read from the tag's header. set_frames uses it to choose how several values are written, and
    // id3v2_version hands it to callers.
    int version() const { return static_cast<int>(tag_->header()->majorVersion()); }

  private:
    // Collects the values of all frames that match the id, in tag order, so two frames of one id
    // read like one frame with two values.
    std::vector<std::string> texts_of(std::string_view id, TagKey key) const {
        std::vector<std::string> texts;
        if (id.empty()) return texts;
        for (TagLib::ID3v2::Frame* frame : frames_of(id)) {
            if (const auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame)) {
                // A comment frame holds a single text, so it adds one value whatever the text
                // contains.
                texts.push_back(utf8(comment->text()));
            } else if (const auto* user = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame)) {
                // This test has to come before the one for text frames: a user text frame is also
                // a TextIdentificationFrame, and the general branch would list its description as
                // a value.
                append_user_values(user, texts);
            } else if (const auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame)) {
                for (const TagLib::String& value : text->fieldList()) {
                    // Only genres are translated, so a track number "17" stays "17" while a genre
                    // "17" reads as "Rock".
                    texts.push_back(key == TagKey::Genre ? genre_name(utf8(value)) : utf8(value));
                }
            }
        }
        return texts;
    }

    // Replaces all frames of an id with at most one new frame. The values come as a copy because
    // an ID3v2.3 tag may need them joined into one.
    void set_frames(std::string_view id, std::vector<std::string> values) {
        if (id.empty()) return;
        // Several values in one frame are an ID3v2.4 form: the readers of an ID3v2.3 tag show the
        // first alone. They get the values as the editor shows them.
        if (version() == 3 && values.size() > 1) values = {join(values, "; ")};
        // A rewritten comment keeps the language of the one it replaces, the last one if there
        // were several; "eng" serves when there was none. The language has to be read before
        // removeFrame deletes the frame.
        ByteVector language("eng", 3);
        for (TagLib::ID3v2::Frame* frame : frames_of(id)) {
            if (const auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame))
                language = comment->language();
            tag_->removeFrame(frame);
        }
        // The old frames are gone by now, so empty values amount to a deletion.
        if (values.empty()) return;
        if (id == "COMM") {
            auto* comment = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
            comment->setLanguage(language);
            // A comment frame has room for one text, so several values are joined here for every
            // tag version.
            comment->setText(tag_text(join(values, "; ")));
            tag_->addFrame(comment);
        } else if (id.starts_with("TXXX:")) {
            // The description is what follows the five characters of "TXXX:", so "TXXX:MOOD"
            // writes "MOOD". Matching ignores case, so an old frame described as "mood" was
            // removed above and takes this spelling.
            tag_->addFrame(
                new TagLib::ID3v2::UserTextIdentificationFrame(tag_text(id.substr(5)), text_list(values)));
        } else {
            auto* text = new TagLib::ID3v2::TextIdentificationFrame(bytes_of(id), TagLib::String::UTF8);
            text->setText(text_list(values));
            tag_->addFrame(text);
        }
    }

    // The frames of an id that TagLib could read as their kind. One it could not parse comes as
    // an unknown frame of that id: it is left as it is, and written back unchanged.
    template <typename Kind>
    std::vector<Kind*> frames_as(std::string_view id) const {
        std::vector<Kind*> found;
        for (TagLib::ID3v2::Frame* frame : tag_->frameList(bytes_of(id))) {
            if (auto* kind = dynamic_cast<Kind*>(frame)) found.push_back(kind);
        }
        return found;
    }

    // The frames that hold a key, of the kind that key needs: a copy, since removing a frame changes
    // the tag's own lists.
    TagLib::ID3v2::FrameList frames_of(std::string_view id) const {
        // This list holds the pointers without owning them; the tag remains the owner until a
        // frame is removed.
        TagLib::ID3v2::FrameList found;
        if (id == "COMM") {
            for (auto* comment : frames_as<TagLib::ID3v2::CommentsFrame>(id)) {
                // Comments that carry a description are passed over: they do not show up as the
                // comment text, and set_frames leaves them in place.
                if (comment->description().isEmpty()) found.append(comment);
            }
        } else if (id.starts_with("TXXX:")) {
            for (auto* user : frames_as<TagLib::ID3v2::UserTextIdentificationFrame>("TXXX")) {
                // Descriptions are compared without regard to ASCII case, so "TXXX:MOOD" also
                // finds a frame described as "Mood".
                if (equals_ignoring_ascii_case(utf8(user->description()), id.substr(5))) found.append(user);
            }
        } else {
            for (auto* text : frames_as<TagLib::ID3v2::TextIdentificationFrame>(id)) found.append(text);
        }
        return found;
    }

    // A user frame's field list starts with its description.
    static void append_user_values(const TagLib::ID3v2::UserTextIdentificationFrame* frame,
                                   std::vector<std::string>& texts) {
        const StringList fields = frame->fieldList();
        for (auto field = fields.begin(); field != fields.end(); ++field) {
            // Only the first field can be the description. With the description "MOOD", the fields
            // "MOOD", "calm" give "calm", and a later value that happens to equal the description
            // is still kept.
            if (field == fields.begin() && *field == frame->description()) continue;
            texts.push_back(utf8(*field));
        }
    }

    // Borrowed, never null: the methods use it unchecked, and it has to outlive this object.
    TagLib::ID3v2::Tag* tag_;
};

// Maps keys to the fields of a Xiph comment, where one name can hold several values. Pictures live
// either in the comment or in the FLAC file, and the choice rests on flac_ alone.
class XiphAccess final : public TagAccess {
  public:
    // A FLAC file keeps its pictures in blocks of its own, beside the comment.
    XiphAccess(TagLib::Ogg::XiphComment* tag, TagLib::FLAC::File* flac) : tag_(tag), flac_(flac) {}

    TagFormat format() const override { return TagFormat::Xiph; }

    std::vector<std::string> texts(TagKey key) const override {
        std::vector<std::string> texts = texts_of(native_key(TagFormat::Xiph, key));
        for (const std::string_view other : other_native_keys(TagFormat::Xiph, key)) {
            if (texts.empty()) texts = texts_of(other);
        }
        return texts;
    }

    void set_texts(TagKey key, const std::vector<std::string>& values) override {
        set_fields(native_key(TagFormat::Xiph, key), values);
        for (const std::string_view other : other_native_keys(TagFormat::Xiph, key)) {
            // Another name is written only if the tag has it already, which keeps old duplicates
            // in step without adding new ones.
            if (tag_->contains(tag_text(other))) set_fields(other, values);
        }
    }

    // Lists all fields of the comment, including those that a TagKey also reaches, since this
    // format has no separate place for user-defined ones.
    std::vector<std::pair<std::string, std::string>> literal_texts() const override {
        std::vector<std::pair<std::string, std::string>> items;
        for (const auto& [name, values] : tag_->fieldListMap()) {
            for (const TagLib::String& value : values) items.emplace_back(utf8(name), utf8(value));
        }
        return items;
    }

    void remove_literals(bool (*matches)(std::string_view key)) override {
        // The names are copied first, because removing a field while walking the map would
        // invalidate the iterator.
        std::vector<TagLib::String> names;
        for (const auto& field : tag_->fieldListMap()) {
            if (matches(utf8(field.first))) names.push_back(field.first);
        }
        for (const TagLib::String& name : names) tag_->removeFields(name);
    }

    void add_literal(std::string_view key, std::string_view text) override {
        // The false means "do not replace": the text joins the values already under that name.
        tag_->addField(tag_text(key), tag_text(text), false);
    }

    std::vector<TagPicture> pictures() const override {
        std::vector<TagPicture> pictures;
        for (TagLib::FLAC::Picture* picture : picture_list()) {
            pictures.push_back({.type = static_cast<int>(picture->type()),
                                .mime_type = utf8(picture->mimeType()),
                                .data = string_of(picture->data())});
        }
        return pictures;
    }

    void remove_pictures(int type) override {
        // picture_list returns a list of its own, so removing pictures does not disturb this loop.
        for (TagLib::FLAC::Picture* picture : picture_list()) {
            if (picture->type() != type) continue;
            // A picture has to be removed from the same owner that picture_list took it from,
            // which then deletes it.
            if (flac_) {
                flac_->removePicture(picture);
            } else {
                tag_->removePicture(picture);
            }
        }
    }

    void add_picture(const TagPicture& picture) override {
        auto* added = new TagLib::FLAC::Picture;
        added->setType(static_cast<TagLib::FLAC::Picture::Type>(picture.type));
        added->setMimeType(tag_text(picture.mime_type));
        added->setData(bytes_of(picture.data));
        // Readers size the picture by its block, before they decode it.
        if (const auto image = inspect_cover_image(picture.data)) {
            added->setWidth(static_cast<int>(image->width));
            added->setHeight(static_cast<int>(image->height));
        }
        // Whichever object receives the picture takes ownership of it.
        if (flac_) {
            flac_->addPicture(added);
        } else {
            tag_->addPicture(added);
        }
    }

  private:
    std::vector<std::string> texts_of(std::string_view name) const {
        if (name.empty()) return {};
        const auto& fields = tag_->fieldListMap();
        // The lookup is exact and TagLib keeps the field names upper-cased, so the name has to be
        // given in upper case.
        const auto found = fields.find(tag_text(name));
        return found == fields.end() ? std::vector<std::string>{} : utf8_list(found->second);
    }

    void set_fields(std::string_view name, const std::vector<std::string>& values) {
        if (name.empty()) return;
        tag_->removeFields(tag_text(name));
        // Each value becomes a field of its own. The false matters here: with replacement on,
        // every turn would drop the value before it and only the last would remain.
        for (const std::string& value : values) tag_->addField(tag_text(name), tag_text(value), false);
    }

    // The one place that decides where pictures are read from; remove_pictures and add_picture
    // test flac_ in the same way and have to stay in step with it.
    TagLib::List<TagLib::FLAC::Picture*> picture_list() const {
        return flac_ ? flac_->pictureList() : tag_->pictureList();
    }

    TagLib::Ogg::XiphComment* tag_;
    // Null when the comment does not belong to a FLAC file; borrowed, like tag_.
    TagLib::FLAC::File* flac_;
};

// MP4 names its atoms in Latin-1: "\251nam" is one byte 0xa9 and three letters.
TagLib::String mp4_key(std::string_view name) {
    // Read as UTF-8, the single byte 0xa9 would be malformed and the key would match no atom.
    return {std::string(name), TagLib::String::Latin1};
}

// Maps keys to MP4 items. Unlike the other adapters it has to mind the value type: "trkn" and
// "disk" hold a pair of integers, "tmpo" holds one integer, and the remaining names are treated as
// text.
class Mp4Access final : public TagAccess {
  public:
    explicit Mp4Access(TagLib::MP4::Tag* tag) : tag_(tag) {}

    TagFormat format() const override { return TagFormat::Mp4; }

    std::vector<std::string> texts(TagKey key) const override {
        std::vector<std::string> texts = texts_of(native_key(TagFormat::Mp4, key));
        for (const std::string_view other : other_native_keys(TagFormat::Mp4, key)) {
            if (texts.empty()) texts = texts_of(other);
        }
        return texts;
    }

    // Numbers go into the atoms that hold numbers only when they read as numbers.
    void set_texts(TagKey key, const std::vector<std::string>& values) override {
        set_items(native_key(TagFormat::Mp4, key), values);
        for (const std::string_view other : other_native_keys(TagFormat::Mp4, key)) {
            // present_key ignores case for freeform names, so another tagger's spelling counts as
            // present and is updated too.
            if (present_key(other)) set_items(other, values);
        }
    }

    std::vector<std::pair<std::string, std::string>> literal_texts() const override {
        std::vector<std::pair<std::string, std::string>> items;
        for (const auto& [name, item] : tag_->itemMap()) {
            // Items that hold numbers or covers have no string list and so give no pairs.
            for (const TagLib::String& value : item.toStringList())
                items.emplace_back(utf8(name), utf8(value));
        }
        return items;
    }

    void remove_literals(bool (*matches)(std::string_view key)) override {
        std::vector<TagLib::String> names;
        for (const auto& item : tag_->itemMap()) {
            if (matches(utf8(item.first))) names.push_back(item.first);
        }
        for (const TagLib::String& name : names) tag_->removeItem(name);
    }

    void add_literal(std::string_view key, std::string_view text) override {
        StringList values;
        // An item holds all its texts under one name and setItem replaces it whole, so the present
        // values are read back first: adding "b" to an item with "a" writes "a", "b".
        if (tag_->contains(mp4_key(key))) values = tag_->item(mp4_key(key)).toStringList();
        values.append(tag_text(text));
        tag_->setItem(mp4_key(key), values);
    }

    // MP4 gives its pictures no types: every one is a front cover.
    std::vector<TagPicture> pictures() const override {
        std::vector<TagPicture> pictures;
        // Without this check, asking for an absent item would have nothing to convert; a file with
        // no cover gives an empty list.
        if (!tag_->contains("covr")) return pictures;
        for (const TagLib::MP4::CoverArt& art : tag_->item("covr").toCoverArtList()) {
            pictures.push_back({.mime_type = mime_type_of(art.format()), .data = string_of(art.data())});
        }
        return pictures;
    }

    void remove_pictures(int type) override {
        // One item holds all the covers, so they go together. Asking for any other type changes
        // nothing, as no picture here has one.
        if (type == front_cover_picture) tag_->removeItem("covr");
    }

    void add_picture(const TagPicture& picture) override {
        TagLib::MP4::CoverArtList covers;
        // The covers already in the file are carried over, since setItem replaces the whole item;
        // the new one goes last.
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
        if (name.empty()) return std::nullopt;
        for (const auto& item : tag_->itemMap()) {
            if (same_item(item.first, name)) return item.first;
        }
        return std::nullopt;
    }

    std::vector<std::string> texts_of(std::string_view name) const {
        const std::optional<TagLib::String> present = present_key(name);
        if (!present) return {};
        const TagLib::MP4::Item item = tag_->item(*present);
        if (name == "trkn" || name == "disk") {
            const auto [number, total] = item.toIntPair();
            // A pair of zeros means that nothing is set. The pair 3 and 12 reads "3/12", 3 and 0
            // reads "3", and 0 and 12 reads "0/12".
            if (number <= 0 && total <= 0) return {};
            return {total > 0 ? fmt::format("{}/{}", number, total) : fmt::format("{}", number)};
        }
        if (name == "tmpo") return {fmt::format("{}", item.toInt())};
        return utf8_list(item.toStringList());
    }

    // Written under the file's own spelling of the name, where it has one.
    void set_items(std::string_view name, const std::vector<std::string>& values) {
        if (name.empty()) return;
        // The spelling is looked up before the removal below; afterwards the file's own name could
        // no longer be found.
        const TagLib::String key = present_key(name).value_or(mp4_key(name));
        // Two taggers may have left the same item in different cases, such as "Label" and "LABEL".
        // All spellings are collected and removed, so only one item remains after the write. They
        // are gathered first because removal changes the map.
        std::vector<TagLib::String> spellings;
        for (const auto& item : tag_->itemMap()) {
            if (same_item(item.first, name)) spellings.push_back(item.first);
        }
        for (const TagLib::String& spelling : spellings) tag_->removeItem(spelling);
        if (values.empty()) return;
        if (name == "trkn" || name == "disk") {
            const auto [number, total] =
                split_once(values.front(), '/').value_or(std::pair(values.front(), ""));
            const auto first = parse_integer<int>(trim(number));
            // Nothing after the slash counts as a total of 0, which texts_of takes for no total:
            // "3/" is stored as 3 and 0 and reads back as "3".
            const auto second = total.empty() ? std::optional(0) : parse_integer<int>(trim(total));
            // Both parts have to be whole numbers of at least 0. "3/12" is stored as 3 and 12; for
            // "A/12" no item is written.
            if (first && second && *first >= 0 && *second >= 0) tag_->setItem(key, {*first, *second});
        } else if (name == "tmpo") {
            // The atom takes a whole number, so a tempo of "127.6" is stored as 128.
            const auto bpm = parse_double(values.front());
            if (bpm && *bpm >= 0 && *bpm < 65536) tag_->setItem(key, static_cast<int>(std::lround(*bpm)));
        } else if (values.size() > 1 && !name.starts_with("----")) {
            // Readers show the first of several texts in one of the common atoms alone: they get the
            // values as the editor shows them.
            tag_->setItem(key, TagLib::StringList(tag_text(join(values, "; "))));
        } else {
            // Freeform items keep their values apart, and a single value needs no joining.
            tag_->setItem(key, text_list(values));
        }
    }

    static std::string mime_type_of(TagLib::MP4::CoverArt::Format format) {
        switch (format) {
            case TagLib::MP4::CoverArt::JPEG: return "image/jpeg";
            case TagLib::MP4::CoverArt::PNG: return "image/png";
            case TagLib::MP4::CoverArt::BMP: return "image/bmp";
            case TagLib::MP4::CoverArt::GIF: return "image/gif";
            // A format with no known type gives an empty string, which leaves it to the caller to
            // tell what the data is.
            default: return "";
        }
    }

    static TagLib::MP4::CoverArt::Format format_of(std::string_view mime_type) {
        if (mime_type == "image/png") return TagLib::MP4::CoverArt::PNG;
        if (mime_type == "image/gif") return TagLib::MP4::CoverArt::GIF;
        if (mime_type == "image/bmp") return TagLib::MP4::CoverArt::BMP;
        if (mime_type == "image/jpeg") return TagLib::MP4::CoverArt::JPEG;
        // The image is stored even when its type is not one of these four; reading it back then
        // gives an empty MIME type.
        return TagLib::MP4::CoverArt::Unknown;
    }

    TagLib::MP4::Tag* tag_;
};

// Maps keys to APE items, which are either text or binary. Text reading passes over the binary
// items, and pictures are looked for only among them.
class ApeAccess final : public TagAccess {
  public:
    explicit ApeAccess(TagLib::APE::Tag* tag) : tag_(tag) {}

    TagFormat format() const override { return TagFormat::Ape; }

    std::vector<std::string> texts(TagKey key) const override {
        std::vector<std::string> texts = texts_of(native_key(TagFormat::Ape, key));
        for (const std::string_view other : other_native_keys(TagFormat::Ape, key)) {
            if (texts.empty()) texts = texts_of(other);
        }
        return texts;
    }

    void set_texts(TagKey key, const std::vector<std::string>& values) override {
        set_item(native_key(TagFormat::Ape, key), values);
        for (const std::string_view other : other_native_keys(TagFormat::Ape, key)) {
            // This map lookup is exact, so the name is upper-cased first to match the keys TagLib
            // stores.
            if (tag_->itemListMap().contains(tag_text(ascii_upper(other)))) set_item(other, values);
        }
    }

    std::vector<std::pair<std::string, std::string>> literal_texts() const override {
        std::vector<std::pair<std::string, std::string>> items;
        for (const auto& [name, item] : tag_->itemListMap()) {
            // Binary items such as cover art have no texts to list.
            if (item.type() != TagLib::APE::Item::Text) continue;
            for (const TagLib::String& value : item.values()) items.emplace_back(utf8(name), utf8(value));
        }
        return items;
    }

    void remove_literals(bool (*matches)(std::string_view key)) override {
        std::vector<TagLib::String> names;
        for (const auto& item : tag_->itemListMap()) {
            // Only the key is tested, so a binary item is removed too if its name matches.
            if (matches(utf8(item.first))) names.push_back(item.first);
        }
        for (const TagLib::String& name : names) tag_->removeItem(name);
    }

    void add_literal(std::string_view key, std::string_view text) override {
        // The false keeps the present values, and the text is added to them.
        tag_->addValue(tag_text(key), tag_text(text), false);
    }

    // A picture item holds a file name, a zero byte and the image.
    std::vector<TagPicture> pictures() const override {
        std::vector<TagPicture> pictures;
        for (const auto& [name, item] : tag_->itemListMap()) {
            if (item.type() != TagLib::APE::Item::Binary || !utf8(name).starts_with("COVER ART")) continue;
            const std::string data = string_of(item.binaryData());
            // The image begins after the first zero byte, where the file name ends. Data without a
            // zero byte is taken as the image as a whole.
            const auto zero = data.find('\0');
            // Only the front cover is told apart by name; the other cover art items get type 0.
            // The MIME type is not set, as the item does not record it.
            pictures.push_back({.type = name == "COVER ART (FRONT)" ? front_cover_picture : 0,
                                .data = zero == std::string::npos ? data : data.substr(zero + 1)});
        }
        return pictures;
    }

    // Removes the front cover alone; cover art items of other names stay, whatever type is asked
    // for.
    void remove_pictures(int type) override {
        if (type == front_cover_picture) tag_->removeItem("COVER ART (FRONT)");
    }

    void add_picture(const TagPicture& picture) override {
        // sizeof counts the closing zero, so the prefix is "cover" plus one zero byte, 6 bytes in
        // all. That zero is the separator pictures() looks for.
        const std::string data = std::string("cover", sizeof "cover") + picture.data;
        // The picture is stored as the front cover whatever its type says, and it replaces the one
        // already there. The last argument marks the item as binary, without which pictures()
        // would pass over it.
        tag_->setItem("Cover Art (Front)", TagLib::APE::Item("Cover Art (Front)", bytes_of(data), true));
    }

  private:
    // Item keys are matched in any case; the library keeps them upper-cased.
    std::vector<std::string> texts_of(std::string_view name) const {
        if (name.empty()) return {};
        const auto& items = tag_->itemListMap();
        const auto found = items.find(tag_text(ascii_upper(name)));
        // A binary item under a text key is treated as absent rather than shown as text.
        if (found == items.end() || found->second.type() != TagLib::APE::Item::Text) return {};
        return utf8_list(found->second.values());
    }

    // Replaces the item as a whole. Several values stay separate within the one item, and empty
    // values leave it removed.
    void set_item(std::string_view name, const std::vector<std::string>& values) {
        if (name.empty()) return;
        tag_->removeItem(tag_text(name));
        if (!values.empty())
            tag_->setItem(tag_text(name), TagLib::APE::Item(tag_text(name), text_list(values)));
    }

    TagLib::APE::Tag* tag_;
};

// INFO and ID3v1 hold one text per field and no pictures. We keep them in step with the primary tag
// where a file has them, since some readers prefer them.
class SimpleTagAccess : public TagAccess {
  public:
    void remove_literals(bool (*)(std::string_view)) override {}
    void add_literal(std::string_view, std::string_view) override {}
    void remove_pictures(int) override {}
    void add_picture(const TagPicture&) override {}
};

// TagLib returns an empty string for an unset field, so an empty text is reported as no value at
// all.
std::vector<std::string> one_text(const TagLib::String& text) {
    return text.isEmpty() ? std::vector<std::string>{} : std::vector{utf8(text)};
}

class InfoAccess final : public SimpleTagAccess {
  public:
    explicit InfoAccess(TagLib::RIFF::Info::Tag* tag) : tag_(tag) {}

    TagFormat format() const override { return TagFormat::RiffInfo; }

    std::vector<std::string> texts(TagKey key) const override {
        const std::string_view id = native_key(TagFormat::RiffInfo, key);
        return id.empty() ? std::vector<std::string>{} : one_text(tag_->fieldText(bytes_of(id)));
    }

    void set_texts(TagKey key, const std::vector<std::string>& values) override {
        const std::string_view id = native_key(TagFormat::RiffInfo, key);
        // An empty id means that INFO has no field for this key, so the value is left out of this
        // tag.
        if (id.empty()) return;
        if (values.empty()) {
            tag_->removeField(bytes_of(id));
        } else {
            // A field holds one text, so the values "A" and "B" are written as "A; B".
            tag_->setFieldText(bytes_of(id), tag_text(join(values, "; ")));
        }
    }

  private:
    TagLib::RIFF::Info::Tag* tag_;
};

// Maps keys straight to the fixed slots of ID3v1 with a switch, without native_key. Keys that have
// no slot read as empty and are ignored when written.
class Id3v1Access final : public SimpleTagAccess {
  public:
    explicit Id3v1Access(TagLib::ID3v1::Tag* tag) : tag_(tag) {}

    TagFormat format() const override { return TagFormat::Id3v1; }

    std::vector<std::string> texts(TagKey key) const override {
        // Year and track are plain numbers in which 0 stands for unset, so 0 gives no value
        // instead of the text "0".
        const auto number = [](unsigned int value) {
            return value == 0 ? std::vector<std::string>{} : std::vector{fmt::format("{}", value)};
        };
        switch (key) {
            case TagKey::Title: return one_text(tag_->title());
            case TagKey::Artist: return one_text(tag_->artist());
            case TagKey::Album: return one_text(tag_->album());
            case TagKey::Comment: return one_text(tag_->comment());
            case TagKey::Genre: return one_text(tag_->genre());
            case TagKey::RecordingDate: return number(tag_->year());
            case TagKey::TrackNumber: return number(tag_->track());
            default: return {};
        }
    }

    void set_texts(TagKey key, const std::vector<std::string>& values) override {
        // Joining no values gives an empty text, and setting that clears the slot.
        const TagLib::String text = tag_text(join(values, "; "));
        // The slots hold numbers from the first digits on: "2019-03-08" is the year 2019.
        const auto leading_number = [&]() -> unsigned int {
            const std::string value = values.empty() ? "" : values.front();
            const auto digits = std::find_if_not(value.begin(), value.end(), is_ascii_digit) - value.begin();
            // Only the digits at the front of the first value count: "3/12" gives 3. A value that
            // starts with anything else, or no value, gives 0, which clears the slot.
            return parse_integer<unsigned int>(std::string_view(value).substr(0, digits)).value_or(0);
        };
        switch (key) {
            case TagKey::Title: tag_->setTitle(text); break;
            case TagKey::Artist: tag_->setArtist(text); break;
            case TagKey::Album: tag_->setAlbum(text); break;
            case TagKey::Comment: tag_->setComment(text); break;
            // ID3v1 stores the genre as an index into a fixed list of names, so a joined text like
            // "Rock; Pop" would match none of them. The first value alone is used.
            case TagKey::Genre: tag_->setGenre(values.empty() ? "" : tag_text(values.front())); break;
            case TagKey::RecordingDate: tag_->setYear(leading_number()); break;
            case TagKey::TrackNumber: tag_->setTrack(leading_number()); break;
            default: break;
        }
    }

  private:
    TagLib::ID3v1::Tag* tag_;
};

}  // namespace

// As with the factories below, the result only borrows the tag: it has to be non-null and to
// outlive the returned object, and so does the file that owns it.
std::unique_ptr<TagAccess> id3v2_access(TagLib::ID3v2::Tag* tag) {
    return std::make_unique<Id3v2Access>(tag);
}

// flac may be null, and pictures are then kept inside the comment itself. If given, it too has to
// outlive the result.
std::unique_ptr<TagAccess> xiph_access(TagLib::Ogg::XiphComment* tag, TagLib::FLAC::File* flac) {
    return std::make_unique<XiphAccess>(tag, flac);
}

std::unique_ptr<TagAccess> mp4_access(TagLib::MP4::Tag* tag) {
    return std::make_unique<Mp4Access>(tag);
}

std::unique_ptr<TagAccess> ape_access(TagLib::APE::Tag* tag) {
    return std::make_unique<ApeAccess>(tag);
}

std::unique_ptr<TagAccess> info_access(TagLib::RIFF::Info::Tag* tag) {
    return std::make_unique<InfoAccess>(tag);
}

std::unique_ptr<TagAccess> id3v1_access(TagLib::ID3v1::Tag* tag) {
    return std::make_unique<Id3v1Access>(tag);
}

std::optional<unsigned> id3v2_version(const TagAccess* tag) {
    // The cast gives null both for a null tag and for an adapter of another kind, so either case
    // ends in no version.
    const auto* id3v2 = dynamic_cast<const Id3v2Access*>(tag);
    if (id3v2 == nullptr) return std::nullopt;
    return static_cast<unsigned>(id3v2->version());
}

}  // namespace vantor
