#pragma once

#include <taglib/tbytevector.h>
#include <taglib/tstring.h>
#include <taglib/tstringlist.h>

#include <string>
#include <string_view>
#include <vector>

// Texts between our UTF-8 strings and the tag library's own, for the classes that read each kind
// of tag.

namespace vantor {

inline std::string utf8(const TagLib::String& text) {
    return text.to8Bit(true);
}

inline TagLib::String tag_text(std::string_view text) {
    return {std::string(text), TagLib::String::UTF8};
}

inline TagLib::ByteVector bytes_of(std::string_view bytes) {
    return {bytes.data(), static_cast<unsigned int>(bytes.size())};
}

inline std::string string_of(const TagLib::ByteVector& bytes) {
    return {bytes.data(), bytes.size()};
}

inline TagLib::StringList text_list(const std::vector<std::string>& values) {
    TagLib::StringList list;
    for (const std::string& value : values) list.append(tag_text(value));
    return list;
}

inline std::vector<std::string> utf8_list(const TagLib::StringList& list) {
    std::vector<std::string> texts;
    for (const TagLib::String& text : list) texts.push_back(utf8(text));
    return texts;
}

}  // namespace vantor
