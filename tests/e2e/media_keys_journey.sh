#!/usr/bin/env bash
# The player from outside its window: the desktop's media remote reads what plays and drives it,
# and the mini player floats frameless above the other windows and comes back where it was left.
#
#     media_keys_journey.sh VANTOR STANDIN_FOLDER DEMO_FOLDER
#
# Under Xvfb with openbox as the window manager, a session bus, a keyring and a PulseAudio null
# sink of its own. playerctl speaks to the player over the session bus as media keys would.
set -euo pipefail

vantor=$1 standin_folder=$2 demo=$3
# shellcheck source=journey.sh
. "$(dirname "${BASH_SOURCE[0]}")/journey.sh" remote
player=""
stop_own() { [[ -z $player ]] || kill "$player" 2>/dev/null || true; }

serve_demo 12
signed_in_to_demo

desktop 1600x1000

title_is() { [[ $(remote metadata title) == "$1" ]]; }
title_is_not() { [[ $(remote metadata title) != "$1" ]]; }
art_is_a_file() { remote metadata mpris:artUrl | grep -q '^file://'; }


start_player QT_QUICK_BACKEND=software

# A random album, played with its key.
sleep 3
main_keys shift+d
wait_for 20 status_is Playing || fail "nothing plays"
# A few demo albums have no cover: then another one.
for _ in 1 2 3 4 5; do
    wait_for 10 art_is_a_file && break
    main_keys shift+d
    wait_for 20 status_is Playing || fail "nothing plays"
done
art=$(remote metadata mpris:artUrl || true)
art_is_a_file || fail "no cover: '$art'"

# What it reads.
title=$(remote metadata title)
artist=$(remote metadata artist)
length=$(remote metadata mpris:length)
[[ -n $title && -n $artist ]] || fail "no title or artist: '$title' '$artist'"
((length > 1000000)) || fail "a length of $length µs"
[[ -s ${art#file://} ]] || fail "the cover $art is not a file"
position_at_least() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) >= float(sys.argv[2]) else 1)" "$(remote position)" "$1"; }
wait_for 20 position_at_least 0.3 || fail "the sound never started"
# The demo's tracks last 5 to 12 s: a reading that spans a change of track starts again. The
# title may tell of the change a little after the position does, so a position that went back is
# one too.
went_on() { python3 -c "import sys; a, b = map(float, sys.argv[1:]); sys.exit(0 if b >= a else 1)" "$first" "$second"; }
for _ in 1 2 3 4; do
    before=$(remote metadata title)
    first=$(remote position)
    sleep 1.2
    second=$(remote position)
    title_is "$before" && went_on && break
done
title_is "$before" && went_on || fail "every reading of the position spanned a change of track"
python3 -c "import sys; a, b = map(float, sys.argv[1:]); sys.exit(0 if b > a + 0.5 else 1)" "$first" "$second" ||
    fail "the position stood still: $first, then $second"

# What it does.
remote pause
wait_for 5 status_is Paused || fail "pause did nothing"
remote play
wait_for 5 status_is Playing || fail "play did nothing"
# Back to the start, then two seconds on: early in the track, so that it does not end by itself
# during what follows.
position_within() {
    python3 -c "import sys; p = float(sys.argv[1]); sys.exit(0 if float(sys.argv[2]) <= p < float(sys.argv[3]) else 1)" \
        "$(remote position)" "$1" "$2"
}
wait_for 10 position_at_least 1.6 || fail "the position did not pass 1.6 s"
remote position 0.5
wait_for 5 position_within 0.4 1.4 || fail "setting the position to 0.5 s gave $(remote position)"
remote position 2+
wait_for 5 position_within 2.4 3.9 || fail "seeking 2 s on gave $(remote position)"
title=$(remote metadata title)
remote next
wait_for 5 title_is_not "$title" || fail "next did nothing"
# Early in the next track, previous steps back rather than starting it again.
wait_for 10 status_is Playing || fail "the next track does not play"
sleep 0.5
remote previous
wait_for 5 title_is "$title" || fail "previous did not come back"
echo "playerctl read \"$title\" by $artist, ${length} µs, its cover, a moving position; play, pause, seek, next and previous acted"

# A stream slow to come: while it waits, the remote reads the entry asked for, at its start and
# playing, as the window shows it, and a pause and a play from it show at once.
fault() { curl -sf -X POST --data "$1" "$url/__standin/faults" >/dev/null; }
length_before=$(remote metadata mpris:length)
title=$(remote metadata title)
fault '{"path": "/rest/stream", "action": "stall", "seconds": 4, "times": 3}'
remote next
wait_for 5 title_is_not "$title" || fail "next did nothing while the stream stalls"
title=$(remote metadata title)
remote next
wait_for 5 title_is_not "$title" || fail "a second next did nothing while the stream stalls"
waiting_title=$(remote metadata title)
read_before=0
for _ in 1 2 3 4 5 6 7 8; do
    read_status=$(remote status) read_position=$(remote position) read_length=$(remote metadata mpris:length || true)
    echo "while the stream stalls: $read_status at ${read_position} s of ${read_length} µs, \"$(remote metadata title)\""
    [[ $read_status == Playing ]] || fail "the remote read $read_status while the window plays"
    python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < 0.05 else 1)" "$read_position" ||
        fail "the remote read $read_position s of a track that has not started"
    # playerctl counts on by itself from the moment it read, which puts microseconds on either side.
    python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > float(sys.argv[2]) - 0.001 else 1)" \
        "$read_position" "$read_before" || fail "the remote's position went back from $read_before s to $read_position s"
    read_before=$read_position
    title_is "$waiting_title" || fail "the title changed while the stream stalls"
    sleep 0.2
done
[[ $read_length != "$length_before" ]] || echo "(the waiting entry has the length of the one before)"
remote pause
wait_for 1 status_is Paused || fail "a pause while the stream stalls showed nothing"
remote play
wait_for 1 status_is Playing || fail "a play while the stream stalls showed nothing"
position_after_wait() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) >= 0.5 else 1)" "$(remote position)"; }
wait_for 20 position_after_wait || fail "the stalled stream never played"
title_is "$waiting_title" || fail "another track plays after the stall"
echo "while a stream stalled the remote read the entry asked for, playing from its start, and a pause and a play showed at once"

# The volume, shuffle and repeat, read and set as the transport bar does.
volume_is() { python3 -c "import sys; sys.exit(0 if abs(float(sys.argv[1]) - float(sys.argv[2])) < 0.01 else 1)" "$(remote volume)" "$1"; }
remote volume 0.4
wait_for 5 volume_is 0.4 || fail "setting the volume to 0.4 gave $(remote volume)"
main_keys ctrl+Up
wait_for 5 volume_is 0.45 || fail "the volume key left the remote's volume at $(remote volume)"
[[ $(remote shuffle) == Off ]] || fail "shuffle starts as $(remote shuffle)"
remote shuffle On
wait_for 5 sh -c '[ "$(playerctl -p vantor shuffle)" = On ]' || fail "shuffle stayed $(remote shuffle)"
remote shuffle Off
wait_for 5 sh -c '[ "$(playerctl -p vantor shuffle)" = Off ]' || fail "shuffle stayed $(remote shuffle)"
for loop in Track Playlist None; do
    remote loop "$loop"
    wait_for 5 sh -c "[ \"\$(playerctl -p vantor loop)\" = $loop ]" || fail "loop $loop gave $(remote loop)"
done
main_keys r
wait_for 5 sh -c '[ "$(playerctl -p vantor loop)" = Playlist ]' || fail "the repeat key left the loop at $(remote loop)"
main_keys r r
echo "playerctl set the volume, shuffle and loop, and read what the keys set"

# The tray, started after the player: the icon comes to it, and its secondary click opens a menu
# that names the commands, rather than skipping unannounced.
trayer --edge bottom --align right --widthtype pixel --width 120 --height 26 >>"$work/trayer.log" 2>&1 &
pids+=($!)
# The window that the tray embeds: a "vantor" window nested inside trayer's panel.
tray_icon() {
    xwininfo -root -tree | awk '
        { depth = match($0, /[^ ]/) }
        /"panel": \("panel" "trayer"\)/ { panel = depth; next }
        panel && depth <= panel { panel = 0 }
        panel && /"vantor"/ && !found { found = $1 }
        END { if (found) print found }'
}
tray_icon_shown() { [[ -n $(tray_icon) ]]; }
wait_for 15 tray_icon_shown || fail "no icon in a tray started after the player"
icon=$(tray_icon)
read -r ix iy < <(xwininfo -id "$icon" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} END {print x + 8, y + 8}')
title=$(remote metadata title)
xdotool mousemove "$ix" "$iy" click 3
sleep 1
title_is "$title" || fail "the tray's secondary click skipped the track"
# The menu: what plays (not a command), Pause, Next Track.
xdotool key Down Down Return
wait_for 5 title_is_not "$title" || fail "the tray menu's Next Track did nothing"
echo "the tray's icon came when the tray started, and its menu skipped the track"

# The mini player: frameless and above the others under a real window manager.
main_keys ctrl+shift+m
wait_for 10 xdotool search --name '^vantor mini player$' || fail "no mini player"
mini=$(xdotool search --name '^vantor mini player$' | head -n 1)
sleep 0.5
xprop -id "$mini" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the mini player does not stay on top"
extents=$(xprop -id "$mini" _NET_FRAME_EXTENTS)
[[ $extents == *"= 0, 0, 0, 0" ]] || fail "the mini player has a frame: $extents"
read -r width height < <(xwininfo -id "$mini" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
[[ $width == 380 && $height == 112 ]] || fail "the mini player is ${width}x$height"
xdotool windowmove "$mini" 300 200
sleep 0.5
xdotool windowactivate --sync "$mini" key ctrl+w
wait_for 5 sh -c '! xdotool search --name "^vantor mini player$"' || fail "the mini player did not close"
prefs="$HOME/Library/Application Support/vantor/prefs.json"
grep -q '"mini_place"' "$prefs" || fail "prefs.json holds no place: $(cat "$prefs")"
status_is Playing || fail "closing the mini player stopped the music"

# After a restart it opens where it was left.
main_keys ctrl+q
wait_for 20 sh -c "! kill -0 $player" || fail "the player did not quit"
start_player QT_QUICK_BACKEND=software
main_keys ctrl+shift+m
wait_for 10 xdotool search --name '^vantor mini player$' || fail "no mini player after the restart"
mini=$(xdotool search --name '^vantor mini player$' | head -n 1)
sleep 0.5
read -r x y < <(xwininfo -id "$mini" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} END {print x, y}')
[[ $x == 300 && $y == 200 ]] || fail "the mini player came back at $x,$y, not 300,200"

# Closing the main window ends the program, mini player and all.
main_keys alt+F4
wait_for 20 sh -c "! kill -0 $player" || fail "closing the main window left the player running"
player=""
echo "the mini player floated frameless on top, came back at 300,200, and closing the main window quit"
echo "1 passed, 0 failed"
