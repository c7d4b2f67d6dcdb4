// Saves an edit into any bytes named like audio, and fails when a save that reports success changed
// the sound or a field that it was not asked to change, or when one that failed touched the file.
// The mutator also varies the size and the header form of the MP4 atoms, the ID3v2 frames and the
// FLAC blocks, where tag writers go wrong.
//
// An input is one byte that picks the file name's extension, one that picks the edit, then the file.

#include "base/files.hpp"
#include "base/text.hpp"
#include "decoding/decoder.hpp"
#include "metadata/tag_reader.hpp"
#include "metadata/tag_writer.hpp"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

// The fuzzing library's own mutation; absent where the inputs are only replayed.
extern "C" __attribute__((weak)) std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size,
                                                              std::size_t max_size);

namespace {

using vantor::Path;
using vantor::TagEdit;
using vantor::TagValues;

class NoTrash final : public vantor::Trash {
  public:
    vantor::Result<void> move_to_trash(const Path&) override { return vantor::fail("no trash here"); }
};

const Path& folder() {
    static const Path path = [] {
        char name[] = "/tmp/vantor-fuzz-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        // The notes of staged copies go under the home folder: one of the fuzzer's own.
        const Path home = Path(name) / "home";
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        return Path(name) / "music";
    }();
    return path;
}

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "save check failed: %s\n", what);
    std::abort();
}

// A PNG of one pixel.
const std::string one_pixel(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
    "c\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99=\x1d\0\0\0\0IEND\xae\x42\x60\x82",
    67);

std::vector<TagEdit> edits() {
    std::string long_comment;
    for (int i = 0; long_comment.size() < 3000; ++i) long_comment += fmt::format("word {} ", i);
    return {
        {.comment = "Fuzzed comment"},
        {.title = "Fuzzed"},
        {.artist = "A; B"},
        {.comment = long_comment},  // more than a tag's usual padding: what holds the tag must grow
        {.date = "2021", .cover = vantor::RemoveCover{}},
        {.album = "New Album", .cover = vantor::NewCover{one_pixel, "image/png"}},
    };
}

// The decoded sound, as the player hears it, bit for bit, and how its decoding ended.
std::pair<std::string, vantor::DecodeStep> sound_of(std::string bytes, const char* suffix) {
    std::vector<float> samples;
    auto decoder =
        vantor::OpenedDecoder::open(std::make_unique<vantor::MemorySource>(std::move(bytes)), suffix);
    vantor::DecodeStep step = vantor::DecodeStep::Failed;
    if (decoder) {
        for (int packet = 0; packet < 4000; ++packet) {
            step = (*decoder)->decode_next(samples).step;
            if (step != vantor::DecodeStep::Samples) break;
        }
    }
    return {std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float)), step};
}

// The fields of `before` that `edit` leaves alone read the same in `after`.
void check_fields(const TagValues& before, const TagValues& after, const TagEdit& edit) {
    const std::pair<const std::optional<std::string>*, std::string TagValues::*> fields[] = {
        {&edit.title, &TagValues::title},
        {&edit.artist, &TagValues::artist},
        {&edit.album, &TagValues::album},
        {&edit.album_artist, &TagValues::album_artist},
        {&edit.track_number, &TagValues::track_number},
        {&edit.disc_number, &TagValues::disc_number},
        {&edit.label, &TagValues::label},
        {&edit.catalog_number, &TagValues::catalog_number},
        {&edit.release_type, &TagValues::release_type},
        {&edit.genres, &TagValues::genres},
        {&edit.bpm, &TagValues::bpm},
        {&edit.remixer, &TagValues::remixer},
        {&edit.comment, &TagValues::comment},
    };
    for (const auto& [typed, value] : fields) {
        if (!*typed) {
            check(before.*value == after.*value, "a field that was not edited changed");
        } else {
            check(after.*value == vantor::trim(**typed) ||
                      (value == &TagValues::artist && after.*value == "A; B"),
                  "an edited field does not read back as typed");
        }
    }
    // A save drops repeats of the original release date, which may show a fuller date of that year.
    if (!edit.date) check(after.date.starts_with(before.date), "the date changed");
    if (std::holds_alternative<vantor::KeepCover>(edit.cover)) {
        check(before.picture == after.picture, "the picture changed");
    }
}

}  // namespace

// The decoding module is opened before the first input, so that its coverage counts from the start.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    static_cast<void>(vantor::open_decoding_module(vantor::installed_decoding_module()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::array<const char*, 12> suffixes = {"mp3",  "flac", "m4a", "ogg", "opus", "wav",
                                                             "aiff", "ape",  "wv",  "mpc", "spx",  "bin"};
    static const std::vector<TagEdit> choices = edits();
    if (size < 2 || size > (2U << 20)) return 0;
    const char* suffix = suffixes[data[0] % suffixes.size()];
    const TagEdit& edit = choices[data[1] % choices.size()];
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    const Path path = folder() / (std::string("input.") + suffix);
    if (!vantor::atomic_write(path, bytes)) std::abort();

    const auto before = vantor::read_tags_for_editor(path.native());
    NoTrash trash;
    const auto saved = vantor::write_tags(std::vector{path.native()}, edit, false, trash);
    check(std::distance(std::filesystem::directory_iterator(folder()), {}) == 1, "a staged copy was left");
    if (!saved) {
        check(vantor::read_file(path).value_or("") == bytes, "a failed save changed the file");
        return 0;
    }
    check(before.has_value(), "a file that can't be read was saved");
    const auto after = vantor::read_tags_for_editor(path.native());
    check(after.has_value(), "the saved file can't be read");
    check_fields(*before, *after, edit);
    const std::string written = vantor::read_file(path).value_or("");
    check(sound_of(bytes, suffix) == sound_of(written, suffix), "the sound changed");
    return 0;
}

namespace {

std::uint32_t big_endian(const std::string& bytes, std::size_t at, int count = 4) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void put_big_endian(std::string& bytes, std::size_t at, std::uint64_t value, int count = 4) {
    for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (count - 1 - i)));
}

enum class Field { Atom, Frame, Block };

struct SizeField {
    Field field;
    std::size_t at;
};

// The atoms of an MP4 file, as far as they add up.
void find_atoms(const std::string& file, std::size_t begin, std::size_t end, int depth,
                std::vector<SizeField>& found) {
    static constexpr std::array<std::string_view, 10> containers = {"moov", "trak", "mdia", "minf", "stbl",
                                                                    "udta", "meta", "ilst", "moof", "traf"};
    for (std::size_t at = begin; at + 8 <= end && depth < 8;) {
        found.push_back({Field::Atom, at});
        std::uint64_t length = big_endian(file, at);
        std::size_t header = 8;
        if (length == 1 && at + 16 <= end) {
            length = (std::uint64_t{big_endian(file, at + 8)} << 32) | big_endian(file, at + 12);
            header = 16;
        }
        if (length < header || length > end - at) return;
        const std::string_view name = std::string_view(file).substr(at + 4, 4);
        if (std::find(containers.begin(), containers.end(), name) != containers.end()) {
            find_atoms(file, at + header + (name == "meta" ? 4 : 0), at + length, depth + 1, found);
        }
        at += length;
    }
}

std::vector<SizeField> size_fields(const std::string& file) {
    std::vector<SizeField> found;
    if (file.size() > 8 && file.compare(4, 4, "ftyp") == 0) find_atoms(file, 0, file.size(), 0, found);
    if (file.size() > 10 && file.starts_with("ID3")) {
        const bool v3 = file[3] == 3;
        for (std::size_t at = 10;
             at + 10 <= file.size() && std::isupper(static_cast<unsigned char>(file[at]));) {
            found.push_back({Field::Frame, at});
            std::uint32_t size = big_endian(file, at + 4);
            if (!v3)
                size = (size & 0x7f) | (size >> 8 & 0x7f) << 7 | (size >> 16 & 0x7f) << 14 |
                       (size >> 24 & 0x7f) << 21;
            at += 10 + size;
        }
    }
    if (file.starts_with("fLaC")) {
        for (std::size_t at = 4; at + 4 <= file.size();) {
            found.push_back({Field::Block, at});
            if ((file[at] & 0x80) != 0) break;
            at += 4 + big_endian(file, at + 1, 3);
        }
    }
    return found;
}

// Another size, or another form of the header, for one atom, frame or block.
void mutate_size(std::string& file, const SizeField& field, std::minstd_rand& random) {
    const auto nudge = [&](std::uint32_t size) {
        switch (random() % 4) {
            case 0: return std::uint32_t{0};
            case 1: return size + 1 + static_cast<std::uint32_t>(random() % 16);
            case 2: return size - 1 - static_cast<std::uint32_t>(random() % 16);
            default: return std::uint32_t{0xffffffff};
        }
    };
    switch (field.field) {
        case Field::Atom:
            if (random() % 3 == 0 && big_endian(file, field.at) > 1) {
                // The 64-bit form of the same size, which some muxers write.
                std::string header(8, '\0');
                put_big_endian(header, 0, big_endian(file, field.at) + 8ULL, 8);
                put_big_endian(file, field.at, 1);
                file.insert(field.at + 8, header);
            } else {
                put_big_endian(file, field.at, nudge(big_endian(file, field.at)));
            }
            break;
        case Field::Frame:
            if (random() % 3 == 0) {
                file[field.at + 9] =
                    static_cast<char>(file[field.at + 9] ^ (1 << (random() % 8)));  // a format flag
            } else {
                put_big_endian(file, field.at + 4, nudge(big_endian(file, field.at + 4)) & 0x7f7f7f7f);
            }
            break;
        case Field::Block:
            put_big_endian(file, field.at + 1, nudge(big_endian(file, field.at + 1, 3)), 3);
            break;
    }
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    std::minstd_rand random(seed);
    if (size < 3 || random() % 2 == 0) return LLVMFuzzerMutate(data, size, max_size);
    std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::vector<SizeField> fields = size_fields(file);
    if (fields.empty()) return LLVMFuzzerMutate(data, size, max_size);
    mutate_size(file, fields[random() % fields.size()], random);
    if (file.size() + 2 > max_size) return LLVMFuzzerMutate(data, size, max_size);
    std::memcpy(data + 2, file.data(), file.size());
    return file.size() + 2;
}
