#pragma once

#include "library/library.hpp"
#include "library/queue_item.hpp"

namespace vantor {

/// The queue entry of a track: with its album's details when the library holds that album, else
/// from the track's own fields.
QueueItem queue_item_from_entry(const Library& library, const Track& track);

}  // namespace vantor
