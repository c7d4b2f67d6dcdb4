#!/usr/bin/env bash
# A listener who hears everything: a queue of one album of each format the demo serves, the
# WavPack album kept on this computer, played through the desktop's media remote while the sound
# server's sink is recorded; then what was heard is compared with the decoded sources
# (listening.py says what it asks of them).
#
#     sound_journey.sh VANTOR STANDIN_FOLDER DEMO_FOLDER
#
# Under Xvfb with a session bus, a keyring and a PulseAudio null sink of its own. The demo library
# has 20 albums here, so that the converted Opus and the AAC albums are among them.
set -euo pipefail

vantor=$1 standin_folder=$2 demo=$3
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=journey.sh
. "$here/journey.sh" sound
player=""
recorder=""
stop_own() {
    [[ -z $player ]] || kill "$player" 2>/dev/null || true
    [[ -z $recorder ]] || kill "$recorder" 2>/dev/null || true
}

serve_demo 20
store=$(python3 "$here/listening.py" prepare "$demo" "$url")

desktop 1160x760
QT_QUICK_BACKEND=software "$vantor" >>"$work/vantor.log" 2>&1 &
player=$!
wait_for 30 xdotool search --onlyvisible --name '^vantor$' || fail "no window"
wait_for 20 playerctl -p vantor status || fail "the player is not on the session bus"

# The kept album's five files, fetched since the player signed in.
kept() {
    python3 -c 'import json, sys; sys.exit(0 if len(json.load(open(sys.argv[1])).get("files", {})) >= 5 else 1)' \
        "$store/index.json" && ! find "$store" -name '*.part' | grep -q .
}
wait_for 60 kept || fail "the kept album's files did not arrive: $(cat "$store/index.json")"
find "$store" -name '*.wv' | grep -q . || fail "the kept album holds no WavPack file: $(ls -R "$store")"

parec -d recorded.monitor --format=float32le --rate=44100 --channels=2 --raw "$work/heard.raw" &
recorder=$!
sleep 0.5
python3 "$here/listening.py" listen "$demo" "$work/events.json"
sleep 0.3
kill "$recorder"
wait "$recorder" 2>/dev/null || true
recorder=""
python3 "$here/listening.py" judge "$demo" "$work/heard.raw" "$work/events.json"
echo "1 passed, 0 failed"
