#pragma once

#include "library/album.hpp"
#include "library/queue_item.hpp"

#include <cstddef>
#include <optional>
#include <string>

// The texts of the listening page that are rules rather than layout. Pure; safe from any thread.

namespace vantor::ui {

/// "PREVIEW · LP · WARP · WARP123 · 2001", the parts that are known, else "NOW PLAYING".
std::string listening_caption(const QueueItem& item, const Album* album, bool previewing, bool show_catno);

/// A release's length, seconds rounded half away from zero: "42:07", or "1:00:00" from an hour.
/// None when it is not a positive number.
std::optional<std::string> release_length_text(float duration_secs);

/// "120 BPM", or "120 → 132 BPM" of the tempo heard at `speed`; none without a tempo.
std::optional<std::string> listening_bpm_text(std::optional<std::uint16_t> bpm, float speed);

/// "Stereo", "Mono", else "PCM".
std::string channel_word(std::optional<std::uint32_t> channels);

/// The entries after the current one, or the whole queue when none is current.
std::size_t upcoming_start(std::optional<std::size_t> current, std::size_t queue_length);

/// What the release tab says in place of its tracks; none when the tracks are there to show.
struct ReleaseFacts {
    bool has_album_id = false;
    bool has_album_record = false;
    bool signed_in = false;
    std::optional<std::string> sync_error;
    /// Loaded: how many; none while not loaded.
    std::optional<std::size_t> loaded_tracks;
    std::optional<std::string> load_error;
};
std::optional<std::string> release_message(const ReleaseFacts& facts);

}  // namespace vantor::ui
