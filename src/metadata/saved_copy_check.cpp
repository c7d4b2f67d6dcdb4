/*
 * Compares a saved copy with its original through the decoding module. check_saved_copy opens both
 * files and the module, lays the mended first bytes over the original with MendedStart, and hands
 * both sources to check_copy with an allowance for what may differ. rewritten_keys draws the
 * allowed field names from the edit.
 */
#include "metadata/saved_copy_check.hpp"

#include "decoding/byte_source.hpp"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace vantor {
namespace {

// A field's names, as the decoding library gives them in every tag format we write, by plain key.
using KeyNames = std::vector<std::string_view>;

// The original release dates lose their repeats on every save.
const KeyNames always_rewritten = {"originaldate", "originalyear", "tdor", "tory"};

// Only whether a field holds a value is tested, not what the value is, so an edit to an empty text
// counts too. An edit of the title alone gives "title" and "tit2" besides the names that are in
// the set for every edit.
std::set<std::string> rewritten_keys(const TagEdit& edit) {
    const std::pair<const std::optional<std::string>*, KeyNames> fields[] = {
        {&edit.title, {"title", "tit2"}},
        {&edit.artist, {"artist", "tpe1", "artists"}},
        {&edit.album, {"album", "talb"}},
        {&edit.album_artist, {"albumartist", "tpe2"}},
        {&edit.track_number, {"track", "tracknumber", "tracktotal", "totaltracks", "trck"}},
        {&edit.disc_number, {"disc", "discnumber", "disctotal", "totaldiscs", "tpos"}},
        {&edit.date,
         {"date", "year", "tyer", "tdat", "time", "tdrc", "releasedate", "tdrl", "originaldate", "tdor"}},
        {&edit.label, {"label", "publisher", "tpub", "organization"}},
        {&edit.catalog_number, {"catalognumber"}},
        {&edit.release_type, {"releasetype", "musicbrainzalbumtype"}},
        {&edit.genres, {"genre", "tcon", "gnre"}},
        {&edit.bpm, {"bpm", "tbpm", "tmpo"}},
        {&edit.remixer, {"remixer", "tpe4", "mixartist"}},
        {&edit.comment, {"comment", "description", "comm"}},
    };
    std::set<std::string> keys(always_rewritten.begin(), always_rewritten.end());
    for (const auto& [value, names] : fields) {
        if (*value) keys.insert(names.begin(), names.end());
    }
    return keys;
}

/// A file whose first bytes read as `start` gives them.
class MendedStart final : public ByteSource {
  public:
    MendedStart(std::unique_ptr<FileSource> file, std::string_view start)
        : file_(std::move(file)), start_(start) {}

    // Reads the file first, then lays start_ over the part of the buffer it covers, so the file's
    // own count and errors stand. With a start of 10 bytes, a read of 8 at position 6 takes its
    // first 4 bytes from start_ and the rest from the file. An empty start changes nothing.
    Result<std::size_t> read(std::span<char> buffer) override {
        const auto got = file_->read(buffer);
        if (!got) return got;
        if (position_ < start_.size()) {
            const std::size_t covered = std::min<std::size_t>(*got, start_.size() - position_);
            std::memcpy(buffer.data(), start_.data() + position_, covered);
        }
        position_ += *got;
        return got;
    }

    Result<std::uint64_t> seek(std::uint64_t offset) override {
        auto moved = file_->seek(offset);
        // The position follows where the file says it went, not what was asked for, since read()
        // picks the bytes of start_ by it.
        if (moved) position_ = *moved;
        return moved;
    }

    std::optional<std::uint64_t> known_size() const override { return file_->known_size(); }
    bool complete() const override { return true; }

  private:
    std::unique_ptr<FileSource> file_;
    std::string start_;
    std::uint64_t position_ = 0;
};

}  // namespace

Result<void> check_saved_copy(const Path& original, std::string_view original_start, const Path& copy,
                              const TagEdit& edit, const Path& module) {
    auto before = FileSource::open(original);
    if (!before) return fail("{}, so a saved copy can't be checked", before.error());
    auto after = FileSource::open(copy);
    if (!after) return fail("its audio would change");
    const auto decoding = open_decoding_module(module);
    if (!decoding) {
        return fail("the decoding module can't be opened ({}), so a saved copy can't be checked",
                    decoding.error());
    }
    // Takes the file over from `before`, whose pointer is empty from here on.
    MendedStart mended(std::move(*before), original_start);
    // Any choice for the cover other than KeepCover lets the pictures differ.
    const CopyAllowance allowance{.rewritten_keys = rewritten_keys(edit),
                                  .pictures_may_change = !std::holds_alternative<KeepCover>(edit.cover)};
    return (*decoding)->check_copy(mended, **after, allowance);
}

}  // namespace vantor
