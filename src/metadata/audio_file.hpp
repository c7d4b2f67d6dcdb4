#pragma once

#include "base/file.hpp"
#include "metadata/tag_keys.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One audio file opened by the tag library, through a class that we choose, and its tags as texts
// under our keys. Internal to this folder. Not thread-safe; blocking.

namespace vantor {

enum class AudioFormat {
    Mpeg,
    Flac,
    Mp4,
    OggVorbis,
    OggOpus,
    OggFlac,
    OggSpeex,
    Wav,
    Aiff,
    Ape,
    WavPack,
    Mpc
};

/// The format by the file's first bytes, past any ID3v2 tags in front, and by its extension when
/// they say nothing: a name may be wrong (an MP3 saved as ".flac" by a program that kept the old
/// name). None for a file that is no audio we can tag, or can't be read.
std::optional<AudioFormat> identify_audio_format(const Path& path, const File& file);

/// Where a file's audio stands, which a save must leave as it was.
struct AudioShape {
    int sample_rate = 0;
    int channels = 0;
    int length_ms = 0;
    int bits_per_sample = 0;
    bool operator==(const AudioShape&) const = default;
};

/// A picture inside a tag. `type` is the ID3v2 picture type (3 for the front cover).
struct TagPicture {
    int type = 3;
    std::string mime_type;  // may be empty
    std::string data;
};
constexpr int front_cover_picture = 3;
/// A picture of no stated kind, as several taggers write the only cover.
constexpr int other_picture = 0;

/// One tag of a file, to read.
class TagView {
  public:
    virtual ~TagView() = default;

    virtual TagFormat format() const = 0;
    /// The text items of a key, in order; none when the format has no place for it.
    virtual std::vector<std::string> texts(TagKey key) const = 0;
    /// Every text item under the format's own key names, for keys such as the release type.
    virtual std::vector<std::pair<std::string, std::string>> literal_texts() const { return {}; }
    virtual std::vector<TagPicture> pictures() const { return {}; }
    /// Whether the tag holds items that the tag library would write back changed, so that saving
    /// it would spoil them.
    virtual bool would_spoil_on_save() const { return false; }
};

/// A tag that we write.
class TagAccess : public TagView {
  public:
    /// Replaces every item of the key with one item per value; no values remove them. Does nothing
    /// for a key that the format has no place for, or a value that it cannot hold.
    virtual void set_texts(TagKey key, const std::vector<std::string>& values) = 0;
    virtual void remove_literals(bool (*matches)(std::string_view key)) = 0;
    virtual void add_literal(std::string_view key, std::string_view text) = 0;
    virtual void remove_pictures(int type) = 0;
    virtual void add_picture(const TagPicture& picture) = 0;

    /// `set_texts` that leaves the tag untouched when the values are already these.
    void update_texts(TagKey key, const std::vector<std::string>& values) {
        if (holds(format(), key) && texts(key) != values) set_texts(key, values);
    }
};

class AudioFile {
  public:
    /// Opens `path` as `format`; `writable` opens it for saving. A file that the tag library cannot
    /// read as audio of that format fails with the library's words or ours.
    static Result<AudioFile> open(const Path& path, AudioFormat format, bool writable);

    AudioFile(AudioFile&&) noexcept;
    AudioFile& operator=(AudioFile&&) noexcept;
    ~AudioFile();

    AudioFormat format() const;
    AudioShape shape() const;
    TagFormat primary_format() const;

    /// The tag of the primary format, if the file has one.
    TagAccess* primary_tag();
    /// The tag of the primary format, made empty when the file has none.
    TagAccess* create_primary_tag();
    /// The tags the file holds, the primary one first.
    std::vector<const TagView*> tags() const;
    /// The tags the file holds beside the primary one.
    std::vector<TagAccess*> other_tags();

    /// What reads of the file's first bytes give in place of its own: the tag that other programs
    /// wrote, mended so that the tag library reads it as they meant it. Empty when that is the file's.
    const std::string& mended_start() const;

    /// Writes the tags into the file. Fails when the library or any write fails.
    Result<void> save();
    /// The first read or write that failed, if any: the system's own error, such as a full disk.
    std::error_code io_error() const;

  private:
    struct State;
    explicit AudioFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vantor
