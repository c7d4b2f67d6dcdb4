// Whatever bytes a file named like audio holds, reading its tags and saving an edit never crash, and
// a save either fails or leaves a file whose tags read back.

#include "base/files.hpp"
#include "metadata/tag_reader.hpp"
#include "metadata/tag_writer.hpp"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

class NoTrash final : public vantor::Trash {
  public:
    vantor::Result<void> move_to_trash(const vantor::Path&) override { return vantor::fail("no trash here"); }
};

const vantor::Path& folder() {
    static const vantor::Path path = [] {
        char name[] = "/tmp/vantor-fuzz-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        return vantor::Path(name);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr const char* extensions[] = {".mp3",  ".flac", ".m4a", ".ogg", ".opus", ".wav",
                                                 ".aiff", ".ape",  ".wv",  ".mpc", ".spx",  ".bin"};
    if (size == 0) return 0;
    const vantor::Path path = folder() / (std::string("input") + extensions[data[0] % std::size(extensions)]);
    if (!vantor::atomic_write(path, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1))) {
        std::abort();
    }
    const auto before = vantor::read_tags_for_editor(path.native());
    NoTrash trash;
    const auto saved =
        vantor::write_tags(std::vector{path.native()},
                           {.title = "Fuzzed", .date = "2021", .cover = vantor::RemoveCover{}}, true, trash);
    if (saved && (!before || !vantor::read_tags_for_editor(path.native()))) std::abort();
    ::unlink(path.c_str());
    return 0;
}
