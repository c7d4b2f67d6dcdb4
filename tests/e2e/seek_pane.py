#!/usr/bin/python3
"""The pane that the player's bar draws its times and seek line in, seen from the X server.

    seek_pane.py shown         succeeds while the main window holds a mapped child window
    seek_pane.py hidden        succeeds while it holds none that is mapped
    seek_pane.py seek FRACTION clicks that far along the seek line (or half a line further, where
                               the track is about there already), inside the pane, and succeeds
                               when the track is then that far along (within a tenth)

The pane lies over the bar's row: the elapsed time (40 px), a gap of 8, the seek line, a gap of 8
and the total time (44 px).
"""

import subprocess
import sys
import time

from Xlib import X, display


def remote(*arguments):
    return subprocess.run(["playerctl", "-p", "vantor", *arguments], capture_output=True, text=True,
                          check=False).stdout.strip()


def panes(x):
    """The mapped child windows of the player's main windows, with their geometry on the screen."""
    found = []
    root = x.screen().root

    def walk(window):
        for child in window.query_tree().children:
            name = child.get_wm_name()
            if name == "vantor":
                for pane in child.query_tree().children:
                    if pane.get_attributes().map_state != X.IsViewable:
                        continue
                    geometry = pane.get_geometry()
                    at = pane.translate_coords(root, 0, 0)
                    found.append((-at.x, -at.y, geometry.width, geometry.height))
            else:
                walk(child)

    walk(root)
    return found


def seek(x, fraction):
    shown = panes(x)
    if len(shown) != 1:
        return False
    left, top, width, height = shown[0]
    line_left, line_width = left + 48, width - 100
    title = remote("metadata", "title")
    length = int(remote("metadata", "mpris:length") or 0) / 1e6
    if length <= 0:
        return False
    # A track already about there would pass without a seek: then half a line further.
    if abs(float(remote("position") or 0) / length - fraction) < 0.3:
        fraction = (fraction + 0.5) % 1.0
    subprocess.run(["xdotool", "mousemove", str(int(line_left + fraction * line_width)), str(top + height // 2),
                    "click", "1"], check=True)
    subprocess.run(["xdotool", "mousemove", "10", "10"], check=True)
    # The seek is heard a little later, the more so on a busy machine; the track plays on meanwhile.
    end = time.time() + 5
    while time.time() < end and remote("metadata", "title") == title:
        if abs(float(remote("position") or 0) / length - fraction) <= 0.1:
            return True
        time.sleep(0.05)
    return False


def main():
    x = display.Display()
    what = sys.argv[1]
    if what == "shown":
        return 0 if len(panes(x)) == 1 else 1
    if what == "hidden":
        return 0 if not panes(x) else 1
    if what == "seek":
        return 0 if seek(x, float(sys.argv[2])) else 1
    return 2


if __name__ == "__main__":
    sys.exit(main())
