#include "base/text.hpp"
#include "metadata/tag_access_kinds.hpp"
#include "metadata/tag_texts.hpp"

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>

namespace vantor {
namespace {

using TagLib::ByteVector;
using TagLib::StringList;

// A genre written as an ID3v1 number, "17" or "(17)", by its name.
std::string genre_name(std::string text) {
    std::string_view number = text;
    if (number.size() > 2 && number.front() == '(' && number.back() == ')')
        number = number.substr(1, number.size() - 2);
    const auto index = parse_integer<int>(number);
    if (!index || *index < 0 || *index > 255 || number.starts_with('+')) return text;
    const TagLib::String name = TagLib::ID3v1::genre(*index);
    return name.isEmpty() ? text : utf8(name);
}

// The header of a frame, which the tag library keeps to the frame classes: reached through a
// class of that family, never made.
struct FrameHeader : TagLib::ID3v2::Frame {
    static TagLib::ID3v2::Frame::Header* of(const TagLib::ID3v2::Frame& frame) {
        return (frame.*&FrameHeader::header)();
    }
};

class Id3v2Access final : public TagAccess {
  public:
    explicit Id3v2Access(TagLib::ID3v2::Tag* tag) : tag_(tag) {}

    TagFormat format() const override { return TagFormat::Id3v2; }

    std::vector<std::string> texts(TagKey key) const override {
        std::vector<std::string> texts = texts_of(native_key(TagFormat::Id3v2, key), key);
        for (const std::string_view other : other_native_keys(TagFormat::Id3v2, key)) {
            if (texts.empty()) texts = texts_of(other, key);
        }
        return texts;
    }

    void set_texts(TagKey key, const std::vector<std::string>& values) override {
        set_frames(native_key(TagFormat::Id3v2, key), values);
        for (const std::string_view other : other_native_keys(TagFormat::Id3v2, key)) {
            if (!frames_of(other).isEmpty()) set_frames(other, values);
        }
    }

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
        for (auto* user : frames_as<TagLib::ID3v2::UserTextIdentificationFrame>("TXXX")) {
            if (matches(utf8(user->description()))) tag_->removeFrame(user);
        }
    }

    void add_literal(std::string_view key, std::string_view text) override {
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
        for (auto* picture : frames_as<TagLib::ID3v2::AttachedPictureFrame>("APIC")) {
            if (picture->type() == type) tag_->removeFrame(picture);
        }
    }

    void add_picture(const TagPicture& picture) override {
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setTextEncoding(TagLib::String::UTF8);
        frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(picture.type));
        frame->setMimeType(tag_text(picture.mime_type));
        frame->setPicture(bytes_of(picture.data));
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

    int version() const { return static_cast<int>(tag_->header()->majorVersion()); }

  private:
    std::vector<std::string> texts_of(std::string_view id, TagKey key) const {
        std::vector<std::string> texts;
        if (id.empty()) return texts;
        for (TagLib::ID3v2::Frame* frame : frames_of(id)) {
            if (const auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame)) {
                texts.push_back(utf8(comment->text()));
            } else if (const auto* user = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame)) {
                append_user_values(user, texts);
            } else if (const auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame)) {
                for (const TagLib::String& value : text->fieldList()) {
                    texts.push_back(key == TagKey::Genre ? genre_name(utf8(value)) : utf8(value));
                }
            }
        }
        return texts;
    }

    void set_frames(std::string_view id, std::vector<std::string> values) {
        if (id.empty()) return;
        // Several values in one frame are an ID3v2.4 form: the readers of an ID3v2.3 tag show the
        // first alone. They get the values as the editor shows them, and so do those of an ID3v2.2
        // tag, which is saved as ID3v2.3 (where the library would write several genres as ID3v1
        // numbers, "(17)(8)", of which they read the first).
        if (version() <= 3 && values.size() > 1) values = {join(values, "; ")};
        ByteVector language("eng", 3);
        for (TagLib::ID3v2::Frame* frame : frames_of(id)) {
            if (const auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame))
                language = comment->language();
            tag_->removeFrame(frame);
        }
        if (values.empty()) return;
        if (id == "COMM") {
            auto* comment = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
            comment->setLanguage(language);
            comment->setText(tag_text(join(values, "; ")));
            tag_->addFrame(comment);
        } else if (id.starts_with("TXXX:")) {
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
        TagLib::ID3v2::FrameList found;
        if (id == "COMM") {
            for (auto* comment : frames_as<TagLib::ID3v2::CommentsFrame>(id)) {
                if (comment->description().isEmpty()) found.append(comment);
            }
        } else if (id.starts_with("TXXX:")) {
            for (auto* user : frames_as<TagLib::ID3v2::UserTextIdentificationFrame>("TXXX")) {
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
            if (field == fields.begin() && *field == frame->description()) continue;
            texts.push_back(utf8(*field));
        }
    }

    TagLib::ID3v2::Tag* tag_;
};

}  // namespace

std::unique_ptr<TagAccess> id3v2_access(TagLib::ID3v2::Tag* tag) {
    return std::make_unique<Id3v2Access>(tag);
}

std::optional<unsigned> id3v2_version(const TagAccess* tag) {
    const auto* id3v2 = dynamic_cast<const Id3v2Access*>(tag);
    if (id3v2 == nullptr) return std::nullopt;
    return static_cast<unsigned>(id3v2->version());
}

}  // namespace vantor
