#include "metadata/audio_file.hpp"

#include "base/text.hpp"
#include "metadata/id3v2_repair.hpp"
#include "metadata/tag_access_kinds.hpp"
#include "metadata/tag_stream.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2header.h>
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
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace vantor {
namespace {

using TagLib::ByteVector;

// The library drops the ID3v2.3 frames that ID3v2.4 has no place for as it reads them, even when the
// tag is written back as ID3v2.3. Those it makes up again from others (dates) it may drop; these it
// would lose.
template <class R, class C, class A>
A argument_of(R (C::*)(A) const);

// The library keeps the type of a frame header to itself, but not from its own signature.
struct FrameFactoryBase : TagLib::ID3v2::FrameFactory {
    using HeaderPointer = decltype(argument_of(&FrameFactoryBase::updateFrame));
};

class KeepingFrameFactory final : public FrameFactoryBase {
  protected:
    bool updateFrame(HeaderPointer header) const override {
        const ByteVector id = header->frameID();
        if (header->version() == 3 && (id == "EQUA" || id == "RVAD" || id == "TRDA" || id == "TSIZ"))
            return true;
        return FrameFactory::updateFrame(header);
    }
};

std::unique_ptr<TagLib::File> open_as(AudioFormat format, TagStream* stream) {
    namespace T = TagLib;
    static KeepingFrameFactory keeping;
    auto* frames = &keeping;
    switch (format) {
        case AudioFormat::Mpeg: return std::make_unique<T::MPEG::File>(stream, frames, true);
        case AudioFormat::Flac: return std::make_unique<T::FLAC::File>(stream, frames, true);
        case AudioFormat::Mp4: return std::make_unique<T::MP4::File>(stream, true);
        case AudioFormat::OggVorbis: return std::make_unique<T::Ogg::Vorbis::File>(stream, true);
        case AudioFormat::OggOpus: return std::make_unique<T::Ogg::Opus::File>(stream, true);
        case AudioFormat::OggFlac: return std::make_unique<T::Ogg::FLAC::File>(stream, true);
        case AudioFormat::OggSpeex: return std::make_unique<T::Ogg::Speex::File>(stream, true);
        case AudioFormat::Wav: return std::make_unique<T::RIFF::WAV::File>(stream, true);
        case AudioFormat::Aiff: return std::make_unique<T::RIFF::AIFF::File>(stream, true);
        case AudioFormat::Ape: return std::make_unique<T::APE::File>(stream, true);
        case AudioFormat::WavPack: return std::make_unique<T::WavPack::File>(stream, true);
        case AudioFormat::Mpc: return std::make_unique<T::MPC::File>(stream, true);
    }
    return nullptr;
}

// The tag library misreads some ID3v2 tags that other programs write, and would save what it
// misread. A copy of ours is mended in place; another file is read as if it were. Gives the mended
// tag to read in place of the file's, or nothing.
/// The ID3v2 tag at `offset`, as the file holds it; none when there is none whole.
std::optional<std::string> id3v2_tag_at(int descriptor, std::uint64_t offset) {
    std::string head(10, '\0');
    if (::pread(descriptor, head.data(), head.size(), static_cast<off_t>(offset)) !=
        static_cast<ssize_t>(head.size()))
        return std::nullopt;
    const std::uint64_t length = id3v2_tag_length(head);
    struct stat status {};
    if (length == 0 || ::fstat(descriptor, &status) != 0 ||
        offset + length > static_cast<std::uint64_t>(status.st_size))
        return std::nullopt;
    std::string tag(length, '\0');
    const ssize_t read = ::pread(descriptor, tag.data(), tag.size(), static_cast<off_t>(offset));
    if (read != static_cast<ssize_t>(tag.size())) return std::nullopt;
    return tag;
}

Result<std::string> mend_id3v2_tag(int descriptor, bool writable) {
    const std::optional<std::string> tag = id3v2_tag_at(descriptor, 0);
    if (!tag) return {};
    std::optional<std::string> mended = repaired_id3v2_tag(*tag);
    // The library reads only the first of the tags that lie one after the other, and a save would
    // leave the others, which other readers still read, behind it: they become one tag.
    for (std::string joined = mended.value_or(*tag);;) {
        const std::optional<std::string> next = id3v2_tag_at(descriptor, joined.size());
        if (!next) break;
        std::optional<std::string> both =
            joined_id3v2_tags(joined, repaired_id3v2_tag(*next).value_or(*next));
        if (!both) break;
        joined = std::move(*both);
        mended = joined;
    }
    if (!mended) return {};
    if (!writable) return std::move(*mended);
    if (::pwrite(descriptor, mended->data(), mended->size(), 0) != static_cast<ssize_t>(mended->size()))
        return fail_with(describe(last_error()));
    return {};
}

}  // namespace

std::optional<AudioFormat> identify_audio_format(const Path& path, const File& file) {
    const auto read = [&](std::uint64_t offset) {
        std::string bytes(64, '\0');
        bytes.resize(file.read_at(offset, bytes).value_or(0));
        return bytes;
    };
    const std::string head = read(0);
    // What follows the ID3v2 tags in front, of which taggers may have stacked a few.
    std::string after = head;
    std::uint64_t offset = 0;
    for (int tags = 0; tags < 4 && after.size() >= 10 && after.starts_with("ID3"); ++tags) {
        std::uint64_t size = 0;
        for (std::size_t i = 6; i < 10; ++i) size = size << 7 | (static_cast<unsigned char>(after[i]) & 0x7f);
        const bool footer = (static_cast<unsigned char>(after[5]) & 0x10) != 0;
        offset += 10 + size + (footer ? 10 : 0);
        after = read(offset);
    }
    const auto at = [&](std::size_t at, std::string_view magic) {
        return head.size() >= at && head.substr(at).starts_with(magic);
    };
    // A signature says more than a name that may be wrong.
    if (at(0, "fLaC") || after.starts_with("fLaC")) return AudioFormat::Flac;
    if (at(0, "OggS")) {
        if (at(28, "OpusHead")) return AudioFormat::OggOpus;
        if (at(28,
               "\x7f"
               "FLAC"))
            return AudioFormat::OggFlac;
        if (at(28, "Speex   ")) return AudioFormat::OggSpeex;
        if (at(28, "\x01vorbis")) return AudioFormat::OggVorbis;
        return std::nullopt;
    }
    if (at(0, "RIFF") && at(8, "WAVE")) return AudioFormat::Wav;
    if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"))) return AudioFormat::Aiff;
    if (at(4, "ftyp")) return AudioFormat::Mp4;
    if (at(0, "MAC ")) return AudioFormat::Ape;
    if (at(0, "wvpk")) return AudioFormat::WavPack;
    if (at(0, "MPCK") || at(0, "MP+")) return AudioFormat::Mpc;
    // An MPEG frame's sync and a layer, at the start or right after the tags.
    const bool mpeg_sync = after.size() >= 2 && static_cast<unsigned char>(after[0]) == 0xff &&
                           (static_cast<unsigned char>(after[1]) & 0xe0) == 0xe0 &&
                           (static_cast<unsigned char>(after[1]) & 0x06) != 0;
    if (mpeg_sync) return AudioFormat::Mpeg;

    static constexpr std::pair<std::string_view, AudioFormat> extensions[] = {
        {".mp3", AudioFormat::Mpeg},      {".mp2", AudioFormat::Mpeg},     {".aac", AudioFormat::Mpeg},
        {".flac", AudioFormat::Flac},     {".m4a", AudioFormat::Mp4},      {".m4b", AudioFormat::Mp4},
        {".mp4", AudioFormat::Mp4},       {".alac", AudioFormat::Mp4},     {".ogg", AudioFormat::OggVorbis},
        {".oga", AudioFormat::OggVorbis}, {".opus", AudioFormat::OggOpus}, {".spx", AudioFormat::OggSpeex},
        {".wav", AudioFormat::Wav},       {".aif", AudioFormat::Aiff},     {".aiff", AudioFormat::Aiff},
        {".aifc", AudioFormat::Aiff},     {".ape", AudioFormat::Ape},      {".wv", AudioFormat::WavPack},
        {".mpc", AudioFormat::Mpc},
    };
    const std::string extension = ascii_lower(path.extension().native());
    for (const auto& [name, format] : extensions) {
        if (extension == name) return format;
    }
    if (at(0, "ID3")) return AudioFormat::Mpeg;
    return std::nullopt;
}

struct AudioFile::State {
    AudioFormat format;
    std::unique_ptr<TagStream> stream;
    std::unique_ptr<TagLib::File> file;
    std::unique_ptr<TagAccess> primary;
    std::vector<std::unique_ptr<TagAccess>> others;

    template <class F>
    F* as() const {
        return static_cast<F*>(file.get());
    }

    bool has_primary() const;
    TagAccess* make_primary();
    void find_tags();
    void find_all_tags();
};

bool AudioFile::State::has_primary() const {
    namespace T = TagLib;
    switch (format) {
        case AudioFormat::Mpeg: return as<T::MPEG::File>()->hasID3v2Tag();
        case AudioFormat::Flac: return as<T::FLAC::File>()->hasXiphComment();
        case AudioFormat::Mp4: return as<T::MP4::File>()->hasMP4Tag();
        case AudioFormat::Wav: return as<T::RIFF::WAV::File>()->hasID3v2Tag();
        case AudioFormat::Aiff: return as<T::RIFF::AIFF::File>()->hasID3v2Tag();
        case AudioFormat::Ape: return as<T::APE::File>()->hasAPETag();
        case AudioFormat::WavPack: return as<T::WavPack::File>()->hasAPETag();
        case AudioFormat::Mpc: return as<T::MPC::File>()->hasAPETag();
        default: return true;  // an Ogg stream always has its comment header
    }
}

TagAccess* AudioFile::State::make_primary() {
    namespace T = TagLib;
    if (primary) return primary.get();
    switch (format) {
        case AudioFormat::Mpeg: primary = id3v2_access(as<T::MPEG::File>()->ID3v2Tag(true)); break;
        case AudioFormat::Flac: {
            auto* flac = as<T::FLAC::File>();
            primary = xiph_access(flac->xiphComment(true), flac);
            break;
        }
        case AudioFormat::Mp4: primary = mp4_access(as<T::MP4::File>()->tag()); break;
        case AudioFormat::OggVorbis:
        case AudioFormat::OggOpus:
        case AudioFormat::OggFlac:
        case AudioFormat::OggSpeex:
            primary = xiph_access(static_cast<T::Ogg::XiphComment*>(file->tag()), nullptr);
            break;
        case AudioFormat::Wav: primary = id3v2_access(as<T::RIFF::WAV::File>()->ID3v2Tag()); break;
        case AudioFormat::Aiff: primary = id3v2_access(as<T::RIFF::AIFF::File>()->tag()); break;
        case AudioFormat::Ape: primary = ape_access(as<T::APE::File>()->APETag(true)); break;
        case AudioFormat::WavPack: primary = ape_access(as<T::WavPack::File>()->APETag(true)); break;
        case AudioFormat::Mpc: primary = ape_access(as<T::MPC::File>()->APETag(true)); break;
    }
    return primary.get();
}

namespace {

// Whether a tag holds anything that the editor shows.
bool holds_fields(const TagView& tag) {
    for (std::size_t key = 0; key < tag_key_count; ++key) {
        if (!tag.texts(static_cast<TagKey>(key)).empty()) return true;
    }
    return !tag.pictures().empty() || std::ranges::any_of(tag.literal_texts(), [](const auto& item) {
        return is_release_type_key(item.first);
    });
}

}  // namespace

void AudioFile::State::find_tags() {
    find_all_tags();
    // A tag of the primary format that holds nothing (a FLAC file's comment block with only its
    // vendor, beside the ID3v2 tag that an old tagger wrote) is no tag: the one that holds the
    // fields is shown, and a save starts the primary tag from it.
    if (primary && !holds_fields(*primary) &&
        std::ranges::any_of(others, [](const auto& other) { return holds_fields(*other); })) {
        primary.reset();
    }
}

void AudioFile::State::find_all_tags() {
    namespace T = TagLib;
    if (has_primary()) make_primary();
    const auto add_id3v1 = [&](auto* typed) {
        if (typed->hasID3v1Tag()) others.push_back(id3v1_access(typed->ID3v1Tag()));
    };
    switch (format) {
        case AudioFormat::Mpeg: {
            auto* mpeg = as<T::MPEG::File>();
            if (mpeg->hasAPETag()) others.push_back(ape_access(mpeg->APETag()));
            add_id3v1(mpeg);
            break;
        }
        case AudioFormat::Flac: {
            auto* flac = as<T::FLAC::File>();
            if (flac->hasID3v2Tag()) others.push_back(id3v2_access(flac->ID3v2Tag()));
            add_id3v1(flac);
            break;
        }
        case AudioFormat::Wav: {
            auto* wav = as<T::RIFF::WAV::File>();
            if (wav->hasInfoTag()) others.push_back(info_access(wav->InfoTag()));
            break;
        }
        case AudioFormat::Ape: add_id3v1(as<T::APE::File>()); break;
        case AudioFormat::WavPack: add_id3v1(as<T::WavPack::File>()); break;
        case AudioFormat::Mpc: add_id3v1(as<T::MPC::File>()); break;
        default: break;
    }
}

Result<AudioFile> AudioFile::open(const Path& path, AudioFormat format, bool writable) {
    const int descriptor = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (descriptor < 0) return fail_with(describe(last_error()));
    auto state = std::make_unique<State>(State{.format = format});
    state->stream = std::make_unique<TagStream>(File(descriptor), path, writable);
    if (format == AudioFormat::Mpeg) {
        if (auto mended = mend_id3v2_tag(descriptor, writable); !mended)
            return fail_with(mended.error());
        else if (!mended->empty())
            state->stream->read_start_as(std::move(*mended));
    }
    state->file = open_as(format, state->stream.get());
    if (state->stream->error()) return fail_with(describe(state->stream->error()));
    // The library takes nearly anything for some formats, a text file for MP3 among them: what has
    // no sound is not audio.
    const TagLib::AudioProperties* properties = state->file->audioProperties();
    if (!state->file->isValid() || !properties || properties->sampleRate() <= 0 ||
        properties->channels() <= 0) {
        return fail("not a readable audio file");
    }
    state->find_tags();
    return AudioFile(std::move(state));
}

AudioFile::AudioFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
AudioFile::AudioFile(AudioFile&&) noexcept = default;
AudioFile& AudioFile::operator=(AudioFile&&) noexcept = default;
AudioFile::~AudioFile() = default;

AudioFormat AudioFile::format() const {
    return state_->format;
}

AudioShape AudioFile::shape() const {
    const TagLib::AudioProperties* properties = state_->file->audioProperties();
    return {.sample_rate = properties->sampleRate(),
            .channels = properties->channels(),
            .length_ms = properties->lengthInMilliseconds()};
}

TagFormat AudioFile::primary_format() const {
    switch (state_->format) {
        case AudioFormat::Mpeg:
        case AudioFormat::Wav:
        case AudioFormat::Aiff: return TagFormat::Id3v2;
        case AudioFormat::Mp4: return TagFormat::Mp4;
        case AudioFormat::Ape:
        case AudioFormat::WavPack:
        case AudioFormat::Mpc: return TagFormat::Ape;
        default: return TagFormat::Xiph;
    }
}

TagAccess* AudioFile::primary_tag() {
    return state_->primary.get();
}

TagAccess* AudioFile::create_primary_tag() {
    return state_->make_primary();
}

std::vector<TagAccess*> AudioFile::other_tags() {
    std::vector<TagAccess*> tags;
    for (const auto& other : state_->others) tags.push_back(other.get());
    return tags;
}

std::vector<const TagView*> AudioFile::tags() const {
    std::vector<const TagView*> tags;
    if (state_->primary) tags.push_back(state_->primary.get());
    for (const auto& other : state_->others) tags.push_back(other.get());
    return tags;
}

const std::string& AudioFile::mended_start() const {
    return state_->stream->start_read_as();
}

std::error_code AudioFile::io_error() const {
    return state_->stream->error();
}

namespace {

/// Puts back the ID3v2.3 of an ID3v2 tag in front of a FLAC stream, which the library's save
/// always writes as ID3v2.4: the same tag, rendered as ID3v2.3 and padded to the length just
/// written, so that nothing after it moves. Leaves the ID3v2.4 tag where the other is longer.
void restore_flac_id3v2_version_3(TagLib::FLAC::File& flac) {
    if (!flac.hasID3v2Tag()) return;
    flac.seek(0);
    const TagLib::ByteVector head = flac.readBlock(10);
    const std::uint64_t written = id3v2_tag_length(std::string_view(head.data(), head.size()));
    if (written == 0 || static_cast<unsigned char>(head[3]) != 4) return;
    const TagLib::ByteVector rendered = flac.ID3v2Tag()->render(TagLib::ID3v2::v3);
    if (rendered.size() < 10 || rendered.size() > written) return;
    std::string tag(rendered.data(), rendered.size());
    tag.resize(written, '\0');
    const std::uint64_t body = written - 10;
    for (std::size_t i = 0; i < 4; ++i) tag[6 + i] = static_cast<char>((body >> (21 - 7 * i)) & 0x7f);
    flac.seek(0);
    flac.writeBlock(TagLib::ByteVector(tag.data(), static_cast<unsigned>(tag.size())));
}

/// Puts back the mark of the last metadata block on the last header packet of an Ogg FLAC stream,
/// which the library's save takes off the comment block it writes there: without it, readers take
/// the first audio packet for a metadata block, and the library itself no longer reads the file.
void restore_ogg_flac_last_block(TagLib::Ogg::FLAC::File& flac) {
    // The stream's first packet counts the header packets after it, at bytes 7 and 8.
    const TagLib::ByteVector first = flac.packet(0);
    if (first.size() < 9 || first[0] != '\x7f' || first.mid(1, 4) != "FLAC") return;
    const unsigned last = static_cast<unsigned char>(first[7]) << 8 | static_cast<unsigned char>(first[8]);
    if (last == 0) return;
    TagLib::ByteVector block = flac.packet(last);
    if (block.isEmpty() || (static_cast<unsigned char>(block[0]) & 0x80) != 0) return;
    block[0] = static_cast<char>(static_cast<unsigned char>(block[0]) | 0x80);
    flac.setPacket(last, block);
    flac.TagLib::Ogg::File::save();
}

}  // namespace

Result<void> AudioFile::save() {
    namespace T = TagLib;
    State& state = *state_;
    // A FLAC block counts its length in 24 bits: a longer picture would make the file unreadable.
    if (state.format == AudioFormat::Flac) {
        for (T::FLAC::Picture* picture : state.as<T::FLAC::File>()->pictureList()) {
            if (picture->render().size() >= (1U << 24)) {
                return fail("the cover image is too large for a FLAC file (at most 16 MiB)");
            }
        }
    }
    // Keep the ID3v2 version, add no ID3v1 tag and strip no other tag. The library can't write
    // ID3v2.2: its tags become ID3v2.3, which the same readers read.
    const auto kept_version = [&] {
        const std::optional<unsigned> version = id3v2_version(state.primary.get());
        return version && *version <= 3U ? T::ID3v2::v3 : T::ID3v2::v4;
    };
    bool saved = false;
    switch (state.format) {
        case AudioFormat::Mpeg:
            saved = state.as<T::MPEG::File>()->save(T::MPEG::File::AllTags, T::File::StripNone,
                                                    kept_version(), T::File::DoNotDuplicate);
            break;
        case AudioFormat::Wav:
            saved = state.as<T::RIFF::WAV::File>()->save(T::RIFF::WAV::File::AllTags, T::File::StripNone,
                                                         kept_version());
            break;
        case AudioFormat::Aiff: saved = state.as<T::RIFF::AIFF::File>()->save(kept_version()); break;
        case AudioFormat::OggFlac: {
            auto* flac = state.as<T::Ogg::FLAC::File>();
            saved = flac->save();
            if (saved) restore_ogg_flac_last_block(*flac);
            break;
        }
        case AudioFormat::Flac: {
            auto* flac = state.as<T::FLAC::File>();
            const bool id3v2_version_3 =
                flac->hasID3v2Tag() && flac->ID3v2Tag()->header()->majorVersion() <= 3;
            saved = flac->save();
            if (saved && id3v2_version_3) restore_flac_id3v2_version_3(*flac);
            break;
        }
        default: saved = state.file->save(); break;
    }
    if (state.stream->error()) return fail_with(describe(state.stream->error()));
    if (!saved) return fail("the tag library could not write the tags");
    return {};
}

}  // namespace vantor
