#pragma once

#include "app/offline.hpp"

#include <string>

// What the offline pieces say, in one place: the modal, the settings rows and the sidebar line.

namespace vantor::ui {

/// "3 kept · 12 files · 2 unsent plays", or "3 kept · 12 downloaded files" with no plays waiting.
std::string offline_status_text(std::uint64_t kept, std::uint64_t files, std::uint64_t unsent_plays);

/// "Downloading offline 3/12".
std::string download_progress_text(const SyncProgress& progress);
/// The same with the track's title after a dash, as the settings page shows it.
std::string download_progress_detail(const SyncProgress& progress);

/// "12 tracks · ~84.2 MB (2 unknown size)"; while the library's tracks are still syncing, a label
/// with none found yet says so instead.
std::string keep_summary_text(const KeepQuestion& question, bool tracks_syncing);
/// "2 kept items · 30 files · 1.25 GB".
std::string remove_summary_text(const RemoveAllQuestion& question);

/// The modal's fixed texts for a question.
struct ConfirmTexts {
    std::string caption;
    std::string title;
    std::string description;
    std::string confirm;
    /// The remove-all question: a danger caption and button.
    bool danger = false;
};

ConfirmTexts confirm_texts(const OfflineConfirm& question);

/// The menu item that keeps an album, a label or a playlist on this computer, or lets it go.
std::string keep_menu_label(bool kept);
/// The page button of an item: "Kept on this computer" (on the Mac "Kept on Mac") when it is kept, else "Keep
/// offline".
std::string keep_button_label(bool kept);

}  // namespace vantor::ui
