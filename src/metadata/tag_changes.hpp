#pragma once

#include "metadata/audio_file.hpp"
#include "metadata/tag_edit.hpp"

// What a save does to one tag. Internal to this folder.

namespace vantor {

/// Gives a new, empty tag the values of the one the editor showed, so that it hides none of them.
void seed_tag(TagAccess& tag, const TagView& shown);

/// Applies the present fields of `edit` and the cover change, and drops redundant original release
/// dates.
void apply_edit(TagAccess& tag, const TagEdit& edit);

}  // namespace vantor
