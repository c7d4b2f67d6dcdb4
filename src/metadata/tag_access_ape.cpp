/*
 * Reads and changes the fields, free items and pictures of an APE tag through the TagAccess
 * interface. A TagKey becomes a main item name and perhaps other names, and texts_of and set_item
 * do the work for a single name. Changes go to the tag object in memory, which this class neither
 * owns nor saves, so the tag has to outlive it.
 */
#include "base/text.hpp"
#include "metadata/tag_access_kinds.hpp"
#include "metadata/tag_texts.hpp"

#include <taglib/apetag.h>

namespace vantor {
namespace {

class ApeAccess final : public TagAccess {
  public:
    explicit ApeAccess(TagLib::APE::Tag* tag) : tag_(tag) {}

    TagFormat format() const override { return TagFormat::Ape; }

    // The other names are asked in turn only while nothing has been found, so values under two
    // names are never mixed.
    std::vector<std::string> texts(TagKey key) const override {
        std::vector<std::string> texts = texts_of(native_key(TagFormat::Ape, key));
        for (const std::string_view other : other_native_keys(TagFormat::Ape, key)) {
            if (texts.empty()) texts = texts_of(other);
        }
        return texts;
    }

    // Other names are written only where the tag already has them, so that no old value stays
    // beside the new one. An empty list removes the item under each of these names.
    void set_texts(TagKey key, const std::vector<std::string>& values) override {
        set_item(native_key(TagFormat::Ape, key), values);
        for (const std::string_view other : other_native_keys(TagFormat::Ape, key)) {
            if (tag_->itemListMap().contains(tag_text(ascii_upper(other)))) set_item(other, values);
        }
    }

    std::vector<std::pair<std::string, std::string>> literal_texts() const override {
        std::vector<std::pair<std::string, std::string>> items;
        for (const auto& [name, item] : tag_->itemListMap()) {
            if (item.type() != TagLib::APE::Item::Text) continue;
            for (const TagLib::String& value : item.values()) items.emplace_back(utf8(name), utf8(value));
        }
        return items;
    }

    void remove_literals(bool (*matches)(std::string_view key)) override {
        // The names are gathered first because removeItem erases from the map that the loop walks.
        std::vector<TagLib::String> names;
        for (const auto& item : tag_->itemListMap()) {
            if (matches(utf8(item.first))) names.push_back(item.first);
        }
        for (const TagLib::String& name : names) tag_->removeItem(name);
    }

    void add_literal(std::string_view key, std::string_view text) override {
        // The false keeps the values that the item already has and adds this one to them.
        tag_->addValue(tag_text(key), tag_text(text), false);
    }

    // A picture item holds a file name, a zero byte and the image.
    std::vector<TagPicture> pictures() const override {
        std::vector<TagPicture> pictures;
        for (const auto& [name, item] : tag_->itemListMap()) {
            if (item.type() != TagLib::APE::Item::Binary || !utf8(name).starts_with("COVER ART")) continue;
            const std::string data = string_of(item.binaryData());
            const auto zero = data.find('\0');
            pictures.push_back({.type = name == "COVER ART (FRONT)" ? front_cover_picture : 0,
                                .data = zero == std::string::npos ? data : data.substr(zero + 1)});
        }
        return pictures;
    }

    void remove_pictures(int type) override {
        // pictures() gives the other cover items type 0, which doesn't tell them apart, so only
        // the front cover is removed by type.
        if (type == front_cover_picture) tag_->removeItem("COVER ART (FRONT)");
    }

    void add_picture(const TagPicture& picture) override {
        // sizeof counts the closing zero, so six bytes go in front of the image: the name and the
        // zero byte that pictures() looks for. Whatever its type, the picture is stored as the
        // front cover and replaces the one there.
        const std::string data = std::string("cover", sizeof "cover") + picture.data;
        tag_->setItem("Cover Art (Front)", TagLib::APE::Item("Cover Art (Front)", bytes_of(data), true));
    }

  private:
    // Item keys are matched in any case; the library keeps them upper-cased.
    std::vector<std::string> texts_of(std::string_view name) const {
        if (name.empty()) return {};
        const auto& items = tag_->itemListMap();
        const auto found = items.find(tag_text(ascii_upper(name)));
        if (found == items.end() || found->second.type() != TagLib::APE::Item::Text) return {};
        return utf8_list(found->second.values());
    }

    void set_item(std::string_view name, const std::vector<std::string>& values) {
        if (name.empty()) return;
        tag_->removeItem(tag_text(name));
        if (!values.empty())
            tag_->setItem(tag_text(name), TagLib::APE::Item(tag_text(name), text_list(values)));
    }

    TagLib::APE::Tag* tag_;
};

}  // namespace

std::unique_ptr<TagAccess> ape_access(TagLib::APE::Tag* tag) {
    return std::make_unique<ApeAccess>(tag);
}

}  // namespace vantor
