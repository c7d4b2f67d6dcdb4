/*
 * Reads and writes Vorbis comments, and the pictures that go with them, behind the TagAccess
 * interface. Texts live in the comment, where a name can occur several times, so several values
 * are kept as separate fields. Pictures live in one of two places: in the FLAC file's own blocks
 * when the object was given a FLAC file, otherwise in the comment. All three picture methods
 * choose by the same test of flac_, so what one of them adds the others find.
 */
#include "metadata/cover_image.hpp"
#include "metadata/tag_access_kinds.hpp"
#include "metadata/tag_texts.hpp"

#include <taglib/flacfile.h>
#include <taglib/xiphcomment.h>

namespace vantor {
namespace {

class XiphAccess final : public TagAccess {
  public:
    // A FLAC file keeps its pictures in blocks of its own, beside the comment.
    XiphAccess(TagLib::Ogg::XiphComment* tag, TagLib::FLAC::File* flac) : tag_(tag), flac_(flac) {}

    TagFormat format() const override { return TagFormat::Xiph; }

    std::vector<std::string> texts(TagKey key) const override {
        std::vector<std::string> texts = texts_of(native_key(TagFormat::Xiph, key));
        for (const std::string_view other : other_native_keys(TagFormat::Xiph, key)) {
            // The first name with any value wins; the values of different names are not merged.
            if (texts.empty()) texts = texts_of(other);
        }
        return texts;
    }

    void set_texts(TagKey key, const std::vector<std::string>& values) override {
        set_fields(native_key(TagFormat::Xiph, key), values);
        for (const std::string_view other : other_native_keys(TagFormat::Xiph, key)) {
            // Fallback names are rewritten where present, so that texts() cannot fall back to an
            // old ORGANIZATION after the label is cleared.
            if (tag_->contains(tag_text(other))) set_fields(other, values);
        }
    }

    std::vector<std::pair<std::string, std::string>> literal_texts() const override {
        std::vector<std::pair<std::string, std::string>> items;
        for (const auto& [name, values] : tag_->fieldListMap()) {
            for (const TagLib::String& value : values) items.emplace_back(utf8(name), utf8(value));
        }
        return items;
    }

    void remove_literals(bool (*matches)(std::string_view key)) override {
        // Collected first, since removing fields changes the map being walked.
        std::vector<TagLib::String> names;
        for (const auto& field : tag_->fieldListMap()) {
            if (matches(utf8(field.first))) names.push_back(field.first);
        }
        for (const TagLib::String& name : names) tag_->removeFields(name);
    }

    void add_literal(std::string_view key, std::string_view text) override {
        // The false keeps the fields already under this name; true would replace them.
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
        // picture_list() returns a list by value, so removing pictures from the file or the
        // comment does not disturb this loop. TagLib deletes a picture when it removes it, so the
        // pointer must not be used afterwards.
        for (TagLib::FLAC::Picture* picture : picture_list()) {
            if (picture->type() != type) continue;
            if (flac_) {
                flac_->removePicture(picture);
            } else {
                tag_->removePicture(picture);
            }
        }
    }

    void add_picture(const TagPicture& picture) override {
        // A plain new without a delete: addPicture() below takes ownership, in the file and in the
        // comment alike.
        auto* added = new TagLib::FLAC::Picture;
        added->setType(static_cast<TagLib::FLAC::Picture::Type>(picture.type));
        added->setMimeType(tag_text(picture.mime_type));
        added->setData(bytes_of(picture.data));
        // Readers size the picture by its block, before they decode it.
        if (const auto image = inspect_cover_image(picture.data)) {
            added->setWidth(static_cast<int>(image->width));
            added->setHeight(static_cast<int>(image->height));
        }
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
        // TagLib files the fields under upper-case names, and this lookup is exact. The Xiph names
        // in the key table therefore have to be in upper case.
        const auto found = fields.find(tag_text(name));
        return found == fields.end() ? std::vector<std::string>{} : utf8_list(found->second);
    }

    void set_fields(std::string_view name, const std::vector<std::string>& values) {
        if (name.empty()) return;
        // The old fields have to go first, because each addField() call appends. An empty list
        // stops here and leaves the field cleared.
        tag_->removeFields(tag_text(name));
        for (const std::string& value : values) tag_->addField(tag_text(name), tag_text(value), false);
    }

    TagLib::List<TagLib::FLAC::Picture*> picture_list() const {
        return flac_ ? flac_->pictureList() : tag_->pictureList();
    }

    // Both pointers are borrowed and have to outlive this object.
    TagLib::Ogg::XiphComment* tag_;
    // Null when the comment does not belong to a FLAC file; the pictures then come from the
    // comment.
    TagLib::FLAC::File* flac_;
};

}  // namespace

std::unique_ptr<TagAccess> xiph_access(TagLib::Ogg::XiphComment* tag, TagLib::FLAC::File* flac) {
    return std::make_unique<XiphAccess>(tag, flac);
}

}  // namespace vantor
