/*
 * Gives RIFF INFO and ID3v1 tags the same TagAccess interface as the richer formats, so that one
 * edit can be applied to any of them. InfoAccess finds its fields by the names from native_key(),
 * while Id3v1Access switches over the key, because its slots are fixed. Several values are joined
 * into one text on writing and are not split again on reading: "Rock" and "Pop" in an INFO field
 * come back as the single value "Rock; Pop".
 */
#include "base/text.hpp"
#include "metadata/tag_access_kinds.hpp"
#include "metadata/tag_texts.hpp"

#include <fmt/format.h>
#include <taglib/id3v1tag.h>
#include <taglib/infotag.h>

#include <algorithm>

namespace vantor {
namespace {

// INFO and ID3v1 hold one text per field and no pictures. We keep them in step with the primary tag
// where a file has them, since some readers prefer them.
class SimpleTagAccess : public TagAccess {
  public:
    // These four do nothing rather than fail, so apply_edit() can run the same steps on these tags
    // as on any other. A release type or a cover is simply not stored.
    void remove_literals(bool (*)(std::string_view)) override {}
    void add_literal(std::string_view, std::string_view) override {}
    void remove_pictures(int) override {}
    void add_picture(const TagPicture&) override {}
};

// An empty text and a missing field look alike here: both become an empty list, which callers test
// for.
std::vector<std::string> one_text(const TagLib::String& text) {
    return text.isEmpty() ? std::vector<std::string>{} : std::vector{utf8(text)};
}

class InfoAccess final : public SimpleTagAccess {
  public:
    explicit InfoAccess(TagLib::RIFF::Info::Tag* tag) : tag_(tag) {}

    TagFormat format() const override { return TagFormat::RiffInfo; }

    std::vector<std::string> texts(TagKey key) const override {
        const std::string_view id = native_key(TagFormat::RiffInfo, key);
        // A field that INFO has no name for reads as absent, and set_texts() below ignores it in
        // the same way.
        return id.empty() ? std::vector<std::string>{} : one_text(tag_->fieldText(bytes_of(id)));
    }

    void set_texts(TagKey key, const std::vector<std::string>& values) override {
        const std::string_view id = native_key(TagFormat::RiffInfo, key);
        if (id.empty()) return;
        if (values.empty()) {
            tag_->removeField(bytes_of(id));
        } else {
            tag_->setFieldText(bytes_of(id), tag_text(join(values, "; ")));
        }
    }

  private:
    TagLib::RIFF::Info::Tag* tag_;
};

class Id3v1Access final : public SimpleTagAccess {
  public:
    explicit Id3v1Access(TagLib::ID3v1::Tag* tag) : tag_(tag) {}

    TagFormat format() const override { return TagFormat::Id3v1; }

    std::vector<std::string> texts(TagKey key) const override {
        // ID3v1 has no mark for a missing number, so 0 stands for none and is not shown as "0".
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
        // Values beyond the first survive in the text slots through this join. Genre and the
        // numbers use the first value alone.
        const TagLib::String text = tag_text(join(values, "; "));
        // The slots hold numbers from the first digits on: "2019-03-08" is the year 2019.
        const auto leading_number = [&]() -> unsigned int {
            const std::string value = values.empty() ? "" : values.front();
            // The count of leading digits: 4 for "2019-03-08", 1 for "4/12" and 0 for "March".
            // With no digits the parse fails and the slot gets 0, the same as clearing it.
            const auto digits = std::find_if_not(value.begin(), value.end(), is_ascii_digit) - value.begin();
            return parse_integer<unsigned int>(std::string_view(value).substr(0, digits)).value_or(0);
        };
        switch (key) {
            case TagKey::Title: tag_->setTitle(text); break;
            case TagKey::Artist: tag_->setArtist(text); break;
            case TagKey::Album: tag_->setAlbum(text); break;
            case TagKey::Comment: tag_->setComment(text); break;
            // ID3v1 stores a genre as an index into a fixed list of names. A joined "Rock; Pop"
            // would match none of them, so the first value goes in alone.
            case TagKey::Genre: tag_->setGenre(values.empty() ? "" : tag_text(values.front())); break;
            case TagKey::RecordingDate: tag_->setYear(leading_number()); break;
            case TagKey::TrackNumber: tag_->setTrack(leading_number()); break;
            // Fields without a slot, such as the label, are dropped silently.
            default: break;
        }
    }

  private:
    // Borrowed, like the INFO tag above: it has to outlive this object.
    TagLib::ID3v1::Tag* tag_;
};

}  // namespace

std::unique_ptr<TagAccess> info_access(TagLib::RIFF::Info::Tag* tag) {
    return std::make_unique<InfoAccess>(tag);
}

std::unique_ptr<TagAccess> id3v1_access(TagLib::ID3v1::Tag* tag) {
    return std::make_unique<Id3v1Access>(tag);
}

}  // namespace vantor
