#include "platform/trash.hpp"

#include "base/files.hpp"
#include "base/paths.hpp"
#include "base/url.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

// The freedesktop.org trash: a file goes into "files" under a free name, after an "info" entry that
// says where it came from and when. A file on another file system than the home goes to the trash
// at the top of its own, since a rename cannot cross file systems.

namespace vantor {
namespace {

std::optional<dev_t> device_of(const Path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
    return status.st_dev;
}

Path home_trash() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && Path(data_home).is_absolute()) return Path(data_home) / "Trash";
    return home_folder() / ".local/share/Trash";
}

// The top of the file system that holds `folder`.
Path mount_top(Path folder, dev_t device) {
    while (folder.has_relative_path()) {
        const Path parent = folder.parent_path();
        if (device_of(parent) != device) break;
        folder = parent;
    }
    return folder;
}

// A shared ".Trash" at the top counts only when it is a real sticky folder, as the standard asks.
Result<Path> trash_on(const Path& top) {
    const std::string user = fmt::format("{}", ::getuid());
    struct stat shared {};
    if (::lstat((top / ".Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX)) {
        return top / ".Trash" / user;
    }
    return top / (".Trash-" + user);
}

Result<void> make_trash_folders(const Path& trash) {
    for (const Path& folder : {trash, trash / "files", trash / "info"}) {
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail_with(describe(last_error()));
    }
    return {};
}

std::string deletion_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

class FreedesktopTrash final : public Trash {
  public:
    Result<void> move_to_trash(const Path& path) override {
        const Path absolute = std::filesystem::absolute(path).lexically_normal();
        const auto device = device_of(absolute);
        if (!device) return fail_with(describe(last_error()));

        Path trash = home_trash();
        Path shown = absolute;
        static_cast<void>(create_folders(trash.parent_path()));
        if (device_of(trash.parent_path()) != device) {
            const Path top = mount_top(absolute.parent_path(), *device);
            auto on_top = trash_on(top);
            if (!on_top) return fail_with(on_top.error());
            trash = *on_top;
            shown = absolute.lexically_relative(top);
        }
        if (auto made = make_trash_folders(trash); !made) return made;

        const std::string info =
            fmt::format("[Trash Info]\nPath={}\nDeletionDate={}\n",
                        percent_encode(shown.native(), " %\"#<>?[\\]^`{|}"), deletion_date());
        const std::string name = path_text(absolute.filename());
        for (int attempt = 1; attempt < 1000; ++attempt) {
            const std::string entry = attempt == 1 ? name : fmt::format("{}.{}", name, attempt);
            const Path info_path = trash / "info" / (entry + ".trashinfo");
            auto file = File::create_new(info_path, FileMode::Private);
            if (!file && file.error() == std::errc::file_exists) continue;
            if (!file) return fail_with(describe(file.error()));
            const Path target = trash / "files" / entry;
            if (auto written = file->write_all(info).and_then([&] { return file->sync(); }); !written) {
                ::unlink(info_path.c_str());
                return fail_with(describe(written.error()));
            }
            if (device_of(target)) {
                ::unlink(info_path.c_str());
                continue;
            }
            if (::rename(absolute.c_str(), target.c_str()) != 0) {
                const std::string error = describe(last_error());
                ::unlink(info_path.c_str());
                return fail_with(error);
            }
            return {};
        }
        return fail("too many files named {} in the trash", name);
    }
};

}  // namespace

std::unique_ptr<Trash> system_trash() {
    return std::make_unique<FreedesktopTrash>();
}

}  // namespace vantor
