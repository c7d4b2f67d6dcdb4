"""The advance widths of a TrueType font, read from its own tables, so that text drawn on a cover
can be measured before ffmpeg draws it."""

import struct


class FontMetrics:
    def __init__(self, path):
        with open(path, "rb") as font:
            data = font.read()
        tables = {}
        (count,) = struct.unpack_from(">H", data, 4)
        for index in range(count):
            tag, _, offset, _ = struct.unpack_from(">4sIII", data, 12 + 16 * index)
            tables[tag.decode("latin-1")] = offset
        (self.units_per_em,) = struct.unpack_from(">H", data, tables["head"] + 18)
        (metric_count,) = struct.unpack_from(">H", data, tables["hhea"] + 34)
        self.advances = [struct.unpack_from(">H", data, tables["hmtx"] + 4 * i)[0] for i in range(metric_count)]
        self.glyphs = self.character_map(data, tables["cmap"])

    @staticmethod
    def character_map(data, cmap):
        """Code point to glyph, from the Unicode subtable of format 4 (the basic plane)."""
        (count,) = struct.unpack_from(">H", data, cmap + 2)
        for index in range(count):
            platform, encoding, offset = struct.unpack_from(">HHI", data, cmap + 4 + 8 * index)
            table = cmap + offset
            if (platform, encoding) in ((3, 1), (0, 3)) and struct.unpack_from(">H", data, table)[0] == 4:
                break
        else:
            raise ValueError("the font has no Unicode character map of format 4")
        segments = struct.unpack_from(">H", data, table + 6)[0] // 2
        ends = table + 14
        starts = ends + 2 * segments + 2
        deltas = starts + 2 * segments
        range_offsets = deltas + 2 * segments
        glyphs = {}
        for segment in range(segments):
            (end,) = struct.unpack_from(">H", data, ends + 2 * segment)
            (start,) = struct.unpack_from(">H", data, starts + 2 * segment)
            (delta,) = struct.unpack_from(">H", data, deltas + 2 * segment)
            at = range_offsets + 2 * segment
            (range_offset,) = struct.unpack_from(">H", data, at)
            for code in range(start, min(end, 0xFFFE) + 1):
                if range_offset == 0:
                    glyph = (code + delta) & 0xFFFF
                else:
                    (glyph,) = struct.unpack_from(">H", data, at + range_offset + 2 * (code - start))
                    glyph = (glyph + delta) & 0xFFFF if glyph else 0
                glyphs[code] = glyph
        return glyphs

    def width(self, text, size):
        """The width of one line of `text` at `size` pixels, without kerning (which only narrows it)."""
        units = 0
        for character in text:
            glyph = self.glyphs.get(ord(character), 0)
            units += self.advances[min(glyph, len(self.advances) - 1)]
        return units * size / self.units_per_em


def wrap(metrics, text, size, width):
    """The words of `text` in greedy lines no wider than `width`; a single word may still be wider."""
    lines = []
    for word in text.split():
        if lines and metrics.width(lines[-1] + " " + word, size) <= width:
            lines[-1] += " " + word
        else:
            lines.append(word)
    return lines


def fit(metrics, text, width, sizes, max_lines):
    """The largest of `sizes` (largest first) at which `text` wraps into at most `max_lines` lines
    that all fit `width`, with those lines; None when there is none."""
    for size in sizes:
        lines = wrap(metrics, text, size, width)
        if len(lines) <= max_lines and all(metrics.width(line, size) <= width for line in lines):
            return size, lines
    return None


def squeeze(metrics, text, width, size, max_lines):
    """`text` in at most `max_lines` lines, at `size` or at the smaller size that makes the widest
    of them fit `width`."""
    lines = wrap(metrics, text, size, width)
    lines = lines[:max_lines - 1] + [" ".join(lines[max_lines - 1:])]
    widest = max(metrics.width(line, size) for line in lines)
    return max(1, int(size * min(1, width / widest))), lines
