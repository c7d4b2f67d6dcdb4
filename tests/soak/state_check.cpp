// Reads every state file that the player keeps under $HOME with the player's own readers, strictly:
// a file that the player would only get past by falling back to its defaults counts as lost. Also
// refuses the traces of a reader that gave up (a file set aside as "<name>.bak").
//
//     soak_state_check        prints one line per file, exits 1 when any does not read

#include "app/column_prefs.hpp"
#include "app/pins.hpp"
#include "app/prefs.hpp"
#include "app/saved_searches.hpp"
#include "base/files.hpp"
#include "base/json.hpp"
#include "base/paths.hpp"
#include "library/cache_files.hpp"
#include "library/config.hpp"
#include "offline/offline_records.hpp"
#include "offline/offline_store.hpp"
#include "player/queue/saved_queue.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <functional>

namespace {

using vantor::Path;

/// Why the text does not read, or nothing when it does.
using Reader = std::function<std::optional<std::string>(std::string_view)>;

template <class T>
Reader strict() {
    return [](std::string_view text) -> std::optional<std::string> {
        auto parsed = vantor::json::parse<T>(text);
        if (parsed) return std::nullopt;
        return std::string(parsed.error());
    };
}

struct Checker {
    int failures = 0;

    void check(const Path& path, const Reader& reader) {
        const auto bytes = vantor::read_file(path);
        if (!bytes) {
            std::error_code ignored;
            if (std::filesystem::exists(path, ignored)) fail(path, "exists but can't be read");
            return;
        }
        if (const auto why = reader(*bytes)) {
            fail(path, *why);
        } else {
            fmt::print("ok    {}\n", vantor::path_text(path));
        }
    }

    void fail(const Path& path, std::string_view why) {
        ++failures;
        fmt::print("LOST  {}: {}\n", vantor::path_text(path), why);
    }

    /// A ".bak" is what a reader leaves when it could not use a file.
    void refuse_set_aside(const Path& folder) {
        std::error_code failed;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, failed);
             !failed && it != std::filesystem::recursive_directory_iterator(); it.increment(failed)) {
            if (it->path().extension() == ".bak") fail(it->path(), "a reader set it aside");
        }
    }
};

}  // namespace

int main() {
    using namespace vantor;
    Checker checker;

    checker.check(config_path(), [](std::string_view) -> std::optional<std::string> {
        auto config = load_config(config_path());
        if (config) return std::nullopt;
        return std::string(config.error());
    });
    checker.check(prefs_path(), [](std::string_view text) -> std::optional<std::string> {
        auto prefs = prefs_from_text(text);
        if (prefs) return std::nullopt;
        return std::string(prefs.error());
    });
    checker.check(queue_json_path(), strict<SavedQueueIn>());
    checker.check(columns_path(), strict<ColumnPrefs>());
    checker.check(pins_path(), strict<std::vector<Pin>>());
    checker.check(saved_searches_path(), strict<std::vector<SavedSearch>>());
    checker.check(library_cache_path(), [](std::string_view text) -> std::optional<std::string> {
        if (parse_library_cache(text)) return std::nullopt;
        return "not a library cache of this version";
    });
    checker.check(tracks_cache_path(), [](std::string_view text) -> std::optional<std::string> {
        if (parse_tracks_cache(text)) return std::nullopt;
        return "not a tracks cache of this version";
    });

    std::error_code failed;
    for (auto it = std::filesystem::directory_iterator(offline_root(), failed);
         !failed && it != std::filesystem::directory_iterator(); it.increment(failed)) {
        if (!it->is_directory()) continue;
        checker.check(it->path() / "index.json", strict<Index>());
        checker.check(it->path() / "plays.json", strict<std::vector<Play>>());
    }

    checker.refuse_set_aside(support_folder());
    checker.refuse_set_aside(cache_folder());
    return checker.failures == 0 ? 0 : 1;
}
