#!/usr/bin/env bash
# With OpenGL on the processor, as under Xvfb, the bar's times and seek line draw in a small window
# of their own over the main one while a track plays. The pointer still seeks through it, a dialog
# over the window hides it, and it comes back when the dialog closes.
#
#     seek_pane_journey.sh VANTOR STANDIN_FOLDER DEMO_FOLDER
set -euo pipefail

vantor=$1 standin_folder=$2 demo=$3
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=journey.sh
. "$here/journey.sh" pane
player=""
stop_own() { [[ -z $player ]] || kill "$player" 2>/dev/null || true; }

serve_demo 12
signed_in_to_demo
desktop 1280x800

# The renderer is left to Qt: OpenGL, which Mesa runs on the processor here.
start_player
# The X library is the system Python's package.
pane() { /usr/bin/python3 "$here/seek_pane.py" "$@"; }

xdotool search --onlyvisible --name '^vantor$' | head -n 1 | xargs -I{} xdotool windowactivate --sync {} key shift+d
wait_for 20 status_is Playing || fail "nothing plays"
wait_for 20 pane shown || fail "the times and the seek line don't draw in a pane of their own"

# A click through the pane at a quarter of the seek line seeks there. The demo's tracks last 5 to
# 12 s: a click that meets a change of track is made again.
for _ in 1 2 3; do
    pane seek 0.25 && break
done || fail "a click on the seek line did not seek there"

# A dialog over the window is drawn over the seek line too: the pane steps aside for it.
xdotool search --onlyvisible --name '^vantor$' | head -n 1 | xargs -I{} xdotool windowactivate --sync {} key question
wait_for 10 pane hidden || fail "the pane stayed over the shortcuts reference"
xdotool key Escape
wait_for 10 pane shown || fail "the pane did not come back after the dialog"
