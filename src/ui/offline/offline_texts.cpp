/*
 * Words the offline features from counts and questions handed in, keeping no state of its own. A
 * modal takes its fixed texts from confirm_texts and its figures from the summary function that
 * fits the same question. The name of the machine comes from system_words, so the wording can
 * follow the platform.
 */
#include "ui/offline/offline_texts.hpp"

#include "base/system_words.hpp"
#include "ui/kit/format.hpp"

#include <fmt/format.h>

namespace vantor::ui {
namespace {

// Just 1 takes the singular, so a count of 0 reads "0 files".
std::string_view plural(std::uint64_t count, std::string_view one, std::string_view many) {
    return count == 1 ? one : many;
}

std::string keep_here() {
    return fmt::format("Keep on {}", system_words::this_computer);
}

}  // namespace

std::string offline_status_text(std::uint64_t kept, std::uint64_t files, std::uint64_t unsent_plays) {
    if (unsent_plays > 0)
        return fmt::format("{} kept · {} files · {} unsent plays", kept, files, unsent_plays);
    return fmt::format("{} kept · {} downloaded files", kept, files);
}

std::string download_progress_text(const SyncProgress& progress) {
    return fmt::format("Downloading offline {}/{}", progress.done, progress.total);
}

std::string download_progress_detail(const SyncProgress& progress) {
    return fmt::format("Downloading offline {}/{} — {}", progress.done, progress.total, progress.title);
}

std::string keep_summary_text(const KeepQuestion& question, bool tracks_syncing) {
    const DownloadEstimate& estimate = question.estimate;
    const std::uint64_t count = estimate.track_count;
    // Limited to labels: an album or a playlist without tracks goes on to read "0 tracks", even
    // during a sync.
    if (question.target.kind == KeepKind::Label && count == 0 && tracks_syncing)
        return "Tracks still syncing — size estimate will update once sync completes";
    const std::string tracks = count == 1 ? std::string("1 track") : fmt::format("{} tracks", count);
    // Without tracks there is no size to state, so "0 tracks" stands alone.
    if (count == 0) return tracks;
    // A zero sum with unknown sizes says nothing about the download, so no figure is given: 5
    // tracks, 0 bytes and 5 unknown read "5 tracks · size unknown".
    if (estimate.bytes == 0 && estimate.unknown_size_count > 0)
        return fmt::format("{} · size unknown", tracks);
    const std::string size = fmt::format("~{}", format_byte_size(estimate.bytes));
    if (estimate.unknown_size_count == 0) return fmt::format("{} · {}", tracks, size);
    return fmt::format("{} · {} ({} unknown size)", tracks, size, estimate.unknown_size_count);
}

std::string remove_summary_text(const RemoveAllQuestion& question) {
    return fmt::format("{} kept {} · {} {} · {}", question.kept_targets,
                       plural(question.kept_targets, "item", "items"), question.kept_files,
                       plural(question.kept_files, "file", "files"), format_byte_size(question.kept_bytes));
}

ConfirmTexts confirm_texts(const OfflineConfirm& question) {
    // Handled first, so that the std::get below finds the keep question.
    if (std::holds_alternative<RemoveAllQuestion>(question)) {
        return {"REMOVE OFFLINE AUDIO", "Remove all offline audio?",
                "Deletes all downloaded audio for this server account and clears kept albums, labels, "
                "playlists, and unsent offline plays.",
                "Remove All", true};
    }
    const KeepQuestion& keep = std::get<KeepQuestion>(question);
    // The keep texts leave out the danger flag, which then stays false.
    switch (keep.target.kind) {
        case KeepKind::Album:
            return {"KEEP ALBUM OFFLINE", keep.title,
                    fmt::format("Downloads audio files to {} so this album plays without a server.",
                                system_words::this_computer),
                    keep_here()};
        case KeepKind::Label:
            return {"KEEP LABEL OFFLINE", keep.title,
                    fmt::format("Downloads audio files to {}. New releases on this label will also "
                                "download automatically on sync.",
                                system_words::this_computer),
                    keep_here()};
        // Leaves the switch for the return below it. There is no default label, so a compiler that
        // checks enum switches can point here when a kind is added; until it has its own case,
        // that kind would get the playlist wording.
        case KeepKind::Playlist: break;
    }
    return {"KEEP PLAYLIST OFFLINE", keep.title,
            "Downloads audio files and saves this playlist so it stays playable without a server.",
            keep_here()};
}

std::string keep_menu_label(bool kept) {
    return kept ? fmt::format("Remove from {}", system_words::computer) : keep_here() + "…";
}

std::string keep_button_label(bool kept) {
    return kept ? fmt::format("Kept on {}", system_words::computer) : std::string("Keep offline");
}

}  // namespace vantor::ui
