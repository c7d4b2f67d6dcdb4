#pragma once

#include "library/library.hpp"
#include "library/queue_item.hpp"
#include "library/track_index.hpp"

#include <span>

namespace vantor {

/// The queue entry of a track: with its album's details when the library holds that album, else
/// from the track's own fields.
QueueItem queue_item_from_entry(const Library& library, const Track& track);

/// Names entries as the library does, where it holds their track or album: an entry made from the
/// server's Subsonic replies, as earlier builds saved them, carries a song's subtitle in its title
/// and a newer release's album version in its album's name. Says whether any entry changed.
bool name_entries_as_library(std::span<QueueItem> entries, const Library& library, const TrackIndex& known);

}  // namespace vantor
