#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// ID3v2 tags as other programs write them, in a form that the tag library reads right. Internal to
// this folder. Pure; safe from any thread.

namespace vantor {

/// The whole length of the ID3v2 tag that `head` starts with, its header included; 0 when it starts
/// with none. `head` needs only its first 10 bytes.
std::uint64_t id3v2_tag_length(std::string_view head);

/// The tag `tag` (as long as `id3v2_tag_length` says) with what the tag library misreads mended, at
/// the same length, so that it can take the tag's place in the file; none when there is nothing to
/// mend, or when the tag has a form that can't be mended in place (an ID3v2.4 tag unsynchronised, or
/// a footer). The frames keep their bytes, except:
/// - an ID3v2.3 tag unsynchronised whole, which the decoding library misreads, is synchronised;
/// - an ID3v2.3 extended header, whose length the library reads in the ID3v2.4 way, is left out;
/// - a frame of no bytes, at which the library stops reading the tag, is left out;
/// - the group byte of a frame in a group, which the library takes for the frame's text, is left out;
/// - an ID3v2.4 data length that disagrees with the frame's own, which makes the library read on into
///   the next frame, is set to the frame's;
/// - a text in UTF-16 without the byte order mark that its encoding byte promises, for which the
///   library drops the frame, is written in big-endian order without one, as ID3v2.4 allows, in
///   the order its bytes show.
/// The frames close up, and the tag's padding grows by what was left out.
std::optional<std::string> repaired_id3v2_tag(std::string_view tag);

/// Two ID3v2 tags of one version that lie one after the other (a tagger that didn't find the first
/// put a new one in front of it) as one tag as long as both: the first one's frames, then the
/// second one's, then padding, so that readers find the first one's value of a field first, as
/// they did. None when the versions
/// differ, when a header adds to the frames (unsynchronisation, an extended header, a footer), or
/// when either holds what can't be read as frames.
std::optional<std::string> joined_id3v2_tags(std::string_view first, std::string_view second);

}  // namespace vantor
