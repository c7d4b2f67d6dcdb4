#!/usr/bin/env bash
# A listener about to travel: signs in, keeps the first album of the grid on this machine from its
# menu, and quits. With the server gone, the player starts again and plays that album from its kept
# files, audibly. Once the server is back, the plays made without it reach it, in order, with the
# times they were made.
#
#     offline_journey.sh VANTOR STANDIN_FOLDER DEMO_FOLDER
#
# Under Xvfb, with a session bus and a keyring of its own, and a PulseAudio null sink whose monitor
# is recorded. The window is driven by pointer and keys at the places a person would use.
set -euo pipefail

vantor=$1 standin_folder=$2 demo=$3
# shellcheck source=journey.sh
. "$(dirname "${BASH_SOURCE[0]}")/journey.sh" offline
support="$HOME/Library/Application Support/vantor"
standin_pid=
player_pid=
stop_own() {
    if [[ -n $player_pid ]]; then kill "$player_pid" 2>/dev/null || true; fi
    if [[ -n $standin_pid ]]; then kill "$standin_pid" 2>/dev/null || true; fi
}

serve() {  # serve [PORT]: the stand-in server with a small demo library, made the first time
    serve_demo 12 "${1:-}"
}

play() {  # play: the player on a session bus of its own, with an unlocked keyring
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
        QT_QUICK_BACKEND=software "$0"' "$vantor" >>"$work/vantor.log" 2>&1 &
    player_pid=$!
    wait_for 30 xdotool search --name '^vantor$' || fail "no window"
    sleep 1.5
}

quit() {  # quit: as the listener does, and waits for the player to be gone
    xdotool key ctrl+q
    for _ in $(seq 200); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.1; done
    kill "$player_pid" 2>/dev/null || true
    wait "$player_pid" 2>/dev/null || true
    player_pid=
}

album_menu() {  # album_menu: the context menu of the first album of the grid
    xdotool mousemove 36 125 click 1
    sleep 2.5
    xdotool mousemove 250 200 click 3
    sleep 1
}

serve
port=${url##*:}

# A display the size of the window, so that the window sits at the origin.
Xvfb -displayfd 3 -screen 0 1160x760x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display")
export DISPLAY

# The sound server, its null sink and the recorder of its monitor.
sound_server

# Sign in: the dialog opens with the address field focused.
play
xdotool key ctrl+a
xdotool type --delay 15 "$url"
xdotool key Tab
xdotool type --delay 15 demo
xdotool key Tab
xdotool type --delay 15 demo
xdotool key Return
wait_for 30 grep -q '"username": "demo"' "$support/config.json" || fail "signing in wrote no configuration"
sleep 4

# The album's menu, opened under the pointer: "Keep on this computer…", then the question's confirm button.
album_menu
xdotool mousemove 334 390 click 1
sleep 1.5
xdotool mousemove 726 260 click 1

kept_files() {  # kept_files: how many files the index names, once no download is under way
    local found
    found=$(find "$support/offline" -name index.json | head -n 1)
    [[ -n $found ]] || return 1
    find "$(dirname "$found")/files" -name '*.part' | grep -q . && return 1
    python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["files"]))' "$found"
}
wait_for 30 kept_files || fail "nothing was kept"
# Settled: the same count twice, three seconds apart.
previous=-1
for _ in $(seq 20); do
    count=$(kept_files || echo 0)
    ((count > 0 && count == previous)) && break
    previous=$count
    sleep 3
done
index=$(find "$support/offline" -name index.json | head -n 1)
((count > 1)) || fail "only $count files were kept"
quit

# The server is gone. The player starts again and plays the kept album.
kill "$standin_pid"
wait "$standin_pid" 2>/dev/null || true
standin_pid=
parec -d recorded.monitor --format=float32le --rate=44100 --channels=2 --raw "$work/heard.raw" &
recorder=$!
play
sleep 2
album_menu
xdotool mousemove 311 216 click 1
# Until the first track (at most 12 s) has counted as played, which a busy machine may delay.
wait_for 60 grep -q track_id "$(dirname "$index")/plays.json" || fail "no play was logged without the server"
quit
kill "$recorder" 2>/dev/null || true
wait "$recorder" 2>/dev/null || true
cp "$support/queue.json" "$work/queue-offline.json"

python3 - "$work/heard.raw" "$work/queue-offline.json" "$index" <<'PY'
import array, json, os, subprocess, sys

heard_path, queue_path, index_path = sys.argv[1:4]
rate = 44100


def fail(message):
    print("FAILED:", message, file=sys.stderr)
    sys.exit(1)


def frames(raw):
    samples = array.array("f")
    samples.frombytes(raw[: len(raw) // 8 * 8])
    return [(samples[i] + samples[i + 1]) / 2 for i in range(0, len(samples) - 1, 2)]


def crossings(signal):
    return sum(1 for a, b in zip(signal, signal[1:]) if (a < 0) != (b < 0)) / (len(signal) / rate)


index = json.load(open(index_path))
kept = [target["id"] for target in index["kept"] if target["kind"] == "album"]
queue = json.load(open(queue_path))
items = queue["items"]
if len(kept) != 1:
    fail("the index keeps %s" % index["kept"])
if not items or any(item["album_id"] != kept[0] for item in items):
    fail("the queue is not the kept album")
first = index["files"].get(items[0]["track_id"])
if first is None:
    fail("the first track of the queue has no kept file")

heard = frames(open(heard_path, "rb").read())
onset = next((i for i, level in enumerate(heard) if abs(level) > 1e-3), None)
if onset is None:
    fail("nothing was heard")
heard = heard[onset + rate // 4: onset + rate // 4 + 2 * rate]
if len(heard) < 2 * rate:
    fail("less than two seconds were heard")
kept_file = os.path.join(os.path.dirname(index_path), "files", first["name"])
decoded = subprocess.run(["ffmpeg", "-loglevel", "error", "-i", kept_file, "-f", "f32le", "-ac", "2",
                          "-ar", str(rate), "-"], check=True, stdout=subprocess.PIPE).stdout
original = frames(decoded)[rate // 4: rate // 4 + 2 * rate]
heard_rate, kept_rate = crossings(heard), crossings(original)
if abs(heard_rate - kept_rate) > 0.1 * kept_rate:
    fail("what was heard crosses zero %.0f times a second, the kept file %.0f" % (heard_rate, kept_rate))
print("heard the kept album with no server: %.0f zero crossings a second, the file %.0f"
      % (heard_rate, kept_rate))
PY

# The server is back on its address: the plays made without it arrive, in order, with their times.
serve "$port"
play
wait_for 90 sh -c "curl -s '$url/__standin/log' | grep -q '/rest/scrobble'" || fail "no play reached the server"
sleep 2
curl -s "$url/__standin/log" >"$work/log.json"
quit
python3 - "$work/log.json" "$work/queue-offline.json" <<'PY'
import json, sys
from urllib.parse import parse_qs

log = json.load(open(sys.argv[1]))
queue = json.load(open(sys.argv[2]))
sent = [parse_qs(entry["query"]) for entry in log if entry["path"].startswith("/rest/scrobble")]
timed = [(q["id"][0], int(q["time"][0])) for q in sent if q.get("submission") == ["true"] and "time" in q]
if not timed:
    print("FAILED: no play was sent with its time: %s" % sent, file=sys.stderr)
    sys.exit(1)
album = {item["track_id"] for item in queue["items"]}
if any(track not in album for track, _ in timed):
    print("FAILED: a play of another track arrived: %s" % timed, file=sys.stderr)
    sys.exit(1)
times = [at for _, at in timed]
if times != sorted(times):
    print("FAILED: the plays arrived out of order: %s" % timed, file=sys.stderr)
    sys.exit(1)
print("%d offline plays reached the server in order" % len(timed))
PY
echo "1 passed, 0 failed"
