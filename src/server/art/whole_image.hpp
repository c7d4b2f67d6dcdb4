#pragma once

#include "base/file.hpp"

#include <cstdint>

namespace vantor {

/// Whether the image that `file` holds in its `size` bytes runs to its format's own end, so that what
/// a power cut left of it, a cut or a tail of zeros, is told from it: a PNG to its end chunk, a JPEG
/// to the end marker of its picture, a GIF to its trailer, each found by walking the format's
/// blocks, whatever a camera or an editor wrote after it; a WebP as long as its header says. The
/// first and last kilobyte tell most images, and only an image they don't tell is read further.
/// A WebP's tail of zeros lies inside its picture's coded data, which runs to the stated end and
/// where zeros are data, so only a cut is told there. An image of any other format is taken as
/// whole. A file that can't be read is not whole.
bool holds_whole_image(const File& file, std::uint64_t size);

}  // namespace vantor
