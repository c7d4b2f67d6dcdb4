#!/usr/bin/env python3
"""Remakes vantor.icns from the program's SVG icon: ffmpeg draws it at three sizes, and each PNG
becomes one entry of the icon file. Run it after the SVG changes and commit the result."""

import pathlib
import struct
import subprocess
import sys

here = pathlib.Path(__file__).resolve().parent
svg = here.parent.parent / "src/ui/assets/vantor.svg"
# The icon types that hold a PNG of 256, 512 and 1024 pixels (the last two are the Retina sizes).
entries = [(b"ic08", 256), (b"ic09", 512), (b"ic10", 1024)]


def png(size: int) -> bytes:
    return subprocess.run(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-width", str(size), "-height", str(size),
         "-i", str(svg), "-frames:v", "1", "-f", "image2pipe", "-c:v", "png", "-"],
        check=True, capture_output=True).stdout


def main() -> int:
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data
                    for kind, data in ((kind, png(size)) for kind, size in entries))
    (here / "vantor.icns").write_bytes(b"icns" + struct.pack(">I", 8 + len(body)) + body)
    return 0


if __name__ == "__main__":
    sys.exit(main())
