#pragma once

#include "metadata/audio_file.hpp"

#include <memory>
#include <optional>

// Reading and writing the fields of each kind of tag, behind `TagAccess`.

namespace TagLib {
namespace APE {
class Tag;
}
namespace FLAC {
class File;
}
namespace ID3v1 {
class Tag;
}
namespace ID3v2 {
class Tag;
}
namespace MP4 {
class Tag;
}
namespace Ogg {
class XiphComment;
}
namespace RIFF::Info {
class Tag;
}
}  // namespace TagLib

namespace vantor {

std::unique_ptr<TagAccess> id3v2_access(TagLib::ID3v2::Tag* tag);
/// With `flac`, pictures go into the FLAC file's own picture blocks.
std::unique_ptr<TagAccess> xiph_access(TagLib::Ogg::XiphComment* tag, TagLib::FLAC::File* flac);
std::unique_ptr<TagAccess> mp4_access(TagLib::MP4::Tag* tag);
std::unique_ptr<TagAccess> ape_access(TagLib::APE::Tag* tag);
/// INFO and ID3v1 hold one text per field and no pictures.
std::unique_ptr<TagAccess> info_access(TagLib::RIFF::Info::Tag* tag);
std::unique_ptr<TagAccess> id3v1_access(TagLib::ID3v1::Tag* tag);

/// The major version of an ID3v2 tag as it was read, such as 3 or 4; none for another kind of tag.
std::optional<unsigned> id3v2_version(const TagAccess* tag);

}  // namespace vantor
