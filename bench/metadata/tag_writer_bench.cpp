// Saving and opening the tags of a whole album, as the editor does: every file copied, retagged,
// read back and flushed, and every file's tags read.

#include "metadata/tag_reader.hpp"
#include "metadata/tag_writer.hpp"
#include "support/metadata/audio_fixture.hpp"
#include "support/metadata/fake_trash.hpp"
#include "support/temp_home.hpp"
#include "target.hpp"

#include <fmt/core.h>

namespace vantor::bench {
namespace {

/// Ten tracks of a minute of CD audio, 106 MB in all, with a cover file beside them.
struct Album {
    test::TempDir dir;
    std::vector<std::string> paths;

    Album() {
        const Path first = dir / "01.wav";
        test::make_audio(first,
                         {.container = test::Container::Wav, .tags = {{"title", "One"}}, .seconds = 60});
        test::run_command(
            fmt::format("ffmpeg -nostdin -hide_banner -loglevel error -y -i {} -ac 2 -c:a pcm_s16le {}",
                        test::shell_quoted(first), test::shell_quoted(dir / "stereo.wav")));
        for (int i = 1; i <= 10; ++i) {
            const Path path = dir / fmt::format("{:02}.wav", i);
            std::filesystem::copy_file(dir / "stereo.wav", path,
                                       std::filesystem::copy_options::overwrite_existing);
            paths.push_back(path.native());
        }
        std::filesystem::remove(dir / "stereo.wav");
        test::put_file(dir / "cover.jpg", test::make_image("mjpeg", 600, 600));
    }
};

const Album& album() {
    static const Album made;
    return made;
}

void SaveAnAlbumOf106Megabytes(benchmark::State& state) {
    const Album& files = album();
    const test::TempDir trash_folder;
    test::FakeTrash trash(trash_folder.path());
    const std::string cover = test::make_image("png", 1200, 1200);
    int round = 0;
    for (auto _ : state) {
        const TagEdit edit{.album = fmt::format("Album {}", ++round), .cover = NewCover{cover, "image/png"}};
        if (!write_tags(files.paths, edit, true, trash)) state.SkipWithError("the save failed");
    }
    target_ms(state, 1500);
}
BENCHMARK(SaveAnAlbumOf106Megabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void ReadAnAlbumForTheEditor(benchmark::State& state) {
    const Album& files = album();
    for (auto _ : state) {
        for (const std::string& path : files.paths) benchmark::DoNotOptimize(read_tags_for_editor(path));
    }
    target_ms(state, 50);
}
BENCHMARK(ReadAnAlbumForTheEditor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantor::bench
