#!/usr/bin/env bash
# Every way a desktop ends the player: Ctrl+Q while the server holds a listing page or a sign-in
# without answering, the signals TERM, INT and HUP, a TERM as it starts, and the desktop session
# ending through its session manager; then the keys and signals again, Ctrl+W and the window
# manager's close as the first play of a run opens the decoder, with its stream sent or held. Each
# time the window goes, the process ends within two seconds, and a setting changed a tenth of a
# second before is kept. A player killed outright as it first plays leaves its saved queue whole,
# and the next start plays on from it. A quit while a track is heard fades the sound out. When the
# X server goes, the player still saves its setting and its place in the track.
#
#     quit_journey.sh VANTOR STANDIN_FOLDER DEMO_FOLDER SESSION_MANAGER
set -euo pipefail

vantor=$1 standin_folder=$2 demo=$3 session_manager=$4
# shellcheck source=journey.sh
. "$(dirname "${BASH_SOURCE[0]}")/journey.sh" quit
# Job control, as in a terminal: without it the shell starts the player in the background with the
# interrupt ignored, which the player then leaves ignored.
set -m
player=""
stop_own() { [[ -z $player ]] || kill -KILL "$player" 2>/dev/null || true; }

serve_demo 12
signed_in_to_demo
desktop 1280x800

prefs="$HOME/Library/Application Support/vantor/prefs.json"
scheme() {
    python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get("scheme", "default"))' "$prefs" \
        2>/dev/null || echo default
}
fault() { curl -sf -X POST --data "$1" "$url/__standin/faults" >/dev/null; }
asked() {  # asked PATH: the stand-in has seen a request to PATH
    curl -sf "$url/__standin/log" |
        python3 -c 'import json, sys; sys.exit(0 if any(r["path"] == sys.argv[1] for r in json.load(sys.stdin)) else 1)' "$1"
}
now_ms() { date +%s%3N; }

# end_with HOW: flips the colour scheme, and a tenth of a second later ends the player by HOW
# (keys such as "ctrl+q", a signal's name, or "logout" for the session's end); then the player must
# be gone within 2 s, its exit ordinary, and the new scheme saved.
end_with() {
    local how=$1 before after started gone window_gone=""
    before=$(scheme)
    main_keys shift+t || fail "no keys for the window"
    sleep 0.1
    started=$(now_ms)
    if [[ $how == *+* ]]; then
        xdotool key --clearmodifiers "$how"
    elif [[ $how == logout ]]; then
        kill -USR1 "$sessions"
    else
        kill -s "$how" "$player"
    fi
    while kill -0 "$player" 2>/dev/null && (($(now_ms) - started < 5000)); do
        [[ -n $window_gone ]] || xdotool search --onlyvisible --name '^vantor$' >/dev/null 2>&1 ||
            window_gone=$(($(now_ms) - started))
        sleep 0.02
    done
    gone=$(($(now_ms) - started))
    local status=0
    wait "$player" || status=$?
    player=""
    echo "$how: window gone after ${window_gone:-?} ms, process after $gone ms, exit status $status"
    ((gone <= 2000)) || fail "$how: the player took $gone ms to end"
    ((status == 0)) || fail "$how: the player ended with status $status"
    after=$(scheme)
    [[ $after != "$before" ]] || fail "$how: the scheme changed just before was lost (still $before)"
}

# A listing page that the server holds.
fault '{"path": "/api/album", "action": "stall", "seconds": 60}'
start_player QT_QUICK_BACKEND=software
wait_for 20 asked /api/album || fail "no listing was asked for"
end_with ctrl+q

# A sign-in that the server holds.
curl -sf -X POST "$url/__standin/reset" >/dev/null
fault '{"path": "/auth/login", "action": "stall", "seconds": 60}'
start_player QT_QUICK_BACKEND=software
wait_for 20 asked /auth/login || fail "no sign-in was asked for"
end_with ctrl+q

# The signals, each a quit like the menu's.
curl -sf -X POST "$url/__standin/reset" >/dev/null
for signal in TERM INT HUP; do
    start_player QT_QUICK_BACKEND=software
    end_with "$signal"
done

# Ended as it starts, while it still reads its caches and makes its window: it ends as quickly and
# as cleanly, and the caches that the last run left stay as they were.
cache="$HOME/Library/Caches/vantor/library.json"
[[ -s $cache ]] || fail "no library cache was left to start from"
cached=$(md5sum <"$cache")
env QT_QUICK_BACKEND=software "$vantor" >>"$work/vantor.log" 2>&1 &
player=$!
sleep 0.3
started=$(now_ms)
kill -TERM "$player"
status=0
wait "$player" || status=$?
player=""
gone=$(($(now_ms) - started))
echo "TERM at the start: process after $gone ms, exit status $status"
((gone <= 2000)) || fail "TERM at the start: the player took $gone ms to end"
((status == 0)) || fail "TERM at the start: the player ended with status $status"
[[ $(md5sum <"$cache") == "$cached" ]] || fail "TERM at the start changed the library cache"
# The stand-in allows five sign-ins in 20 s, and that start may have used one.
curl -sf -X POST "$url/__standin/reset" >/dev/null

# The desktop session ends, as at a logout: its manager asks the player to save itself, then to die.
"$session_manager" "$work/session" >"$work/session.log" 2>&1 &
sessions=$!
pids+=("$sessions")
wait_for 10 test -s "$work/session" || fail "the session manager did not start"
start_player QT_QUICK_BACKEND=software SESSION_MANAGER="$(cat "$work/session")"
wait_for 10 grep -q registered "$work/session.log" || fail "the player did not join the session"
end_with logout
sed -n '/ending the session/,$p' "$work/session.log" | tr '\n' ' ' | grep -q "saved die gone" ||
    fail "the session's end went otherwise: $(tr '\n' ' ' <"$work/session.log")"

queue="$HOME/Library/Application Support/vantor/queue.json"
streams() { curl -sf "$url/__standin/log" | python3 -c 'import json, sys; print(sum(r["path"] == "/rest/stream" for r in json.load(sys.stdin)))'; }
streams_above() { (($(streams) > $1)); }
# first_play: a random album played by its key, until its first stream is asked for; the first
# play of a run opens the decoding module meanwhile.
first_play() {
    local before
    before=$(streams)
    main_keys shift+d || fail "no keys for the window"
    wait_for 20 streams_above "$before" || fail "the first play asked for no stream"
}
# The queue as saved: its tracks and the one playing, or "unreadable".
saved_queue() {
    python3 -c 'import json, sys; q = json.load(open(sys.argv[1])); print(q)' "$queue" 2>/dev/null || echo unreadable
}

# Every way of ending again, as the first play of the run opens the decoder.
for how in ctrl+q ctrl+w alt+F4 TERM INT HUP; do
    start_player QT_QUICK_BACKEND=software
    first_play
    end_with "$how"
    [[ $(saved_queue) != unreadable ]] || fail "$how: the queue was not saved whole"
done

# The first play's stream held by the server while the decoder opens.
for how in ctrl+q TERM; do
    curl -sf -X POST "$url/__standin/reset" >/dev/null
    fault '{"path": "/rest/stream", "action": "stall", "seconds": 60}'
    start_player QT_QUICK_BACKEND=software
    first_play
    end_with "$how"
done
curl -sf -X POST "$url/__standin/reset" >/dev/null

# Quit while a track is heard: the sound fades out rather than stopping mid-wave, which is a click.
for how in ctrl+q TERM; do
    start_player QT_QUICK_BACKEND=software
    first_play
    wait_for 20 status_is Playing || fail "$how: the first play never played"
    sleep 1.5
    parec -d recorded.monitor --format=float32le --rate=44100 --channels=2 --raw >"$work/quit.raw" &
    recording=$!
    sleep 1
    end_with "$how"
    sleep 0.3
    kill "$recording"
    wait "$recording" 2>/dev/null || true
    python3 - "$work/quit.raw" <<'PY' || fail "$how: the sound stopped with a click"
import array, sys
raw = open(sys.argv[1], "rb").read()
samples = array.array("f")
samples.frombytes(raw[: len(raw) // 8 * 8])
left = samples[0::2]
end = max((i for i, x in enumerate(left) if abs(x) > 1e-5), default=None)
if end is None or end < 441:
    sys.exit("no sound was recorded before the quit")
before = max(abs(x) for x in left[end - 441 : end - 220])  # 10 to 5 ms before the silence
last = max(abs(x) for x in left[end - 44 : end + 1])  # its last millisecond
print(f"the last ms of sound peaks at {last:.4f}, against {before:.4f} a few ms before")
# A fade of 5 ms leaves a fifth of the sound at most for its last millisecond.
sys.exit(0 if last <= 0.35 * before + 1e-3 else 1)
PY
done

# Killed outright as it first plays: the queue saved before stays whole, and the next start is
# clean and keeps it.
before=$(saved_queue)
start_player QT_QUICK_BACKEND=software
first_play
sleep 0.1
kill -KILL "$player"
wait "$player" 2>/dev/null || true
player=""
after=$(saved_queue)
[[ $after != unreadable ]] || fail "a kill at the first play left the saved queue broken"
streams_left="$HOME/Library/Caches/vantor/stream"
echo "the kill left $(ls -A "$streams_left" 2>/dev/null | wc -l) stream files"
start_player QT_QUICK_BACKEND=software
[[ -z $(ls -A "$streams_left" 2>/dev/null) ]] || fail "the start after a kill kept the half-done stream files"
end_with TERM
python3 - "$after" "$(saved_queue)" <<'PY' || fail "the start after a kill lost the saved queue"
import ast, sys
kept, now = (ast.literal_eval(each) for each in sys.argv[1:3])
same = kept["items"] and kept["items"] == now["items"] and kept.get("current") == now.get("current")
position = lambda q: q.get("position_secs") or 0
sys.exit(0 if same and abs(position(kept) - position(now)) <= 1 else 1)
PY

# The X server gone, as with the desktop session, while a track plays: Qt ends the player there and
# then, and the setting just changed and the place in the track are saved all the same. Last, as
# it takes the desktop with it.
start_player QT_QUICK_BACKEND=software
first_play
wait_for 20 status_is Playing || fail "the play before the X server went never played"
sleep 2
before=$(scheme)
main_keys shift+t || fail "no keys for the window"
sleep 0.1
kill -TERM "$xvfb_pid"
started=$(now_ms)
status=0
wait "$player" || status=$?
player=""
echo "the X server gone: the player ended after $(($(now_ms) - started)) ms with status $status"
[[ $(scheme) != "$before" ]] || fail "the X server gone, the scheme changed just before was lost"
python3 -c 'import json, sys; sys.exit(0 if (json.load(open(sys.argv[1])).get("position_secs") or 0) >= 1 else 1)' \
    "$queue" || fail "the X server gone, the place in the playing track was not saved: $(saved_queue)"
# Nothing of that left a view's script broken or a thread behind, nor, in a build under the
# sanitizers, touched memory it should not have.
if grep -E "TypeError|Cannot read property|Binding loop|background work still running|ERROR: AddressSanitizer|runtime error:" \
    "$work/vantor.log"; then
    fail "the player's log above says something went wrong at a quit"
fi
echo "quit journey passed"
