#!/usr/bin/env bash
# A listener's first evening: signs in through the dialog, opens the first album of the grid in
# place, plays its third track from the list, and hears it run into the fourth with no gap.
#
#     album_journey.sh VANTOR STANDIN_FOLDER DEMO_FOLDER
#
# Under Xvfb, with a session bus and a keyring of its own, and a PulseAudio null sink whose monitor
# is recorded. The window is driven by pointer and keys at the places a person would use.
set -euo pipefail

vantor=$1 standin_folder=$2 demo=$3
# shellcheck source=journey.sh
. "$(dirname "${BASH_SOURCE[0]}")/journey.sh" journey

# The stand-in server with a small demo library, made the first time.
serve_demo 12

# A display the size of the window, so that the window sits at the origin.
Xvfb -displayfd 3 -screen 0 1160x760x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display")
export DISPLAY

# The sound server, its null sink and the recorder of its monitor.
sound_server
parec -d recorded.monitor --format=float32le --rate=44100 --channels=2 --raw "$work/heard.raw" &
pids+=($!)

# The player on a session bus of its own, with an unlocked keyring.
# shellcheck disable=SC2016 # expanded by the inner shell
dbus-run-session -- sh -c '
    echo unlock | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
    keyring=$!
    trap "kill $keyring 2>/dev/null" EXIT
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
            grep -q "boolean true" && break
        sleep 0.1
    done
    QT_QUICK_BACKEND=software "$0"' "$vantor" >"$work/vantor.log" 2>&1 &
pids+=($!)
wait_for 30 xdotool search --name '^vantor$' || fail "no window"
sleep 1.5

# Sign in: the dialog opens with the address field focused.
xdotool key ctrl+a
xdotool type --delay 15 "$url"
xdotool key Tab
xdotool type --delay 15 demo
xdotool key Tab
xdotool type --delay 15 demo
xdotool key Return
config="$HOME/Library/Application Support/vantor/config.json"
wait_for 30 grep -q '"username": "demo"' "$config" || fail "signing in wrote no configuration"
sleep 3

# Albums in the sidebar, the first card of the grid, then the third row of its tracks.
xdotool mousemove 36 125 click 1
sleep 2.5
xdotool mousemove 250 200 click 1
sleep 4
xdotool mousemove 285 517 click 1

# Long enough for the third track (at most 12 s) to end and the fourth to begin.
sleep 16
xdotool key ctrl+q
wait_for 20 test -s "$HOME/Library/Application Support/vantor/queue.json" || fail "no saved queue"
kill "${pids[2]}" 2>/dev/null || true
sleep 0.5

python3 - "$work/heard.raw" "$HOME/Library/Application Support/vantor/queue.json" <<'PY'
import array, json, sys

heard, queue_path = sys.argv[1], sys.argv[2]
samples = array.array("f")
with open(heard, "rb") as f:
    samples.frombytes(f.read())
queue = json.load(open(queue_path))
items, current = queue["items"], queue.get("current")
rate = 44100


def fail(message):
    print("FAILED:", message, file=sys.stderr)
    sys.exit(1)


if len(items) < 4:
    fail("the queue holds %d entries, not the album" % len(items))
if current is None or current < 3:
    fail("the queue ended on entry %s, before the fourth" % current)
durations = [item.get("duration_secs") or 0 for item in items]
third = durations[2]
if not 4 <= third <= 13:
    fail("the third track is said to last %s s" % third)

# One level per frame: the louder channel.
frames = [max(abs(samples[i]), abs(samples[i + 1])) for i in range(0, len(samples) - 1, 2)]
onset = next((i for i, level in enumerate(frames) if level > 1e-3), None)
if onset is None:
    fail("nothing was heard")
# From the third track's first second to a second into the fourth, the sound never stops: the
# fades at the join pass zero in a sample or two, a gap would be silence.
start, end = onset + rate, onset + int((third + 1.0) * rate)
if end > len(frames):
    fail("the recording ends %.2f s after the sound began" % ((len(frames) - onset) / rate))
longest = run = 0
for level in frames[start:end]:
    run = run + 1 if level < 1e-5 else 0
    longest = max(longest, run)
if longest > rate // 500:
    fail("a silence of %.1f ms between the tracks" % (longest * 1000 / rate))
# What was heard began with the third track: it lasted as long as the entries from the third to
# the one that played at the end.
last = max(i for i, level in enumerate(frames) if level > 1e-3)
heard_secs = (last - onset) / rate
if not sum(durations[2:current]) - 1.5 <= heard_secs <= sum(durations[2:current + 1]) + 1.5:
    fail("%.2f s were heard, which is not the album from its third track to entry %d" % (heard_secs, current))
print("heard %.2f s of the third track run into the fourth; the longest silence %.2f ms"
      % (third, longest * 1000 / rate))
PY
echo "1 passed, 0 failed"
