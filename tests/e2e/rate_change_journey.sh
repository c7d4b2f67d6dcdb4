#!/usr/bin/env bash
# A listener whose queue changes sample rate: a 96 kHz FLAC, a 44.1 kHz one reached by a skip
# (another output), and a 96 kHz one that the second runs into (the same output, converted). The
# sink is recorded and compared with the decoded sources (rate_change.py says what it asks of them).
#
#     rate_change_journey.sh VANTOR STANDIN_FOLDER DEMO_FOLDER
#
# Under Xvfb with a session bus, a keyring and a PulseAudio null sink of its own.
set -euo pipefail

vantor=$1 standin_folder=$2 demo=$3
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=journey.sh
. "$here/journey.sh" rate-change
player=""
recorder=""
stop_own() {
    [[ -z $player ]] || kill "$player" 2>/dev/null || true
    [[ -z $recorder ]] || kill "$recorder" 2>/dev/null || true
}

serve_demo 20
desktop 1160x760
python3 "$here/rate_change.py" prepare "$demo" "$url"
start_player QT_QUICK_BACKEND=software

parec -d recorded.monitor --format=float32le --rate=44100 --channels=2 --raw --latency-msec=20 "$work/heard.raw" &
recorder=$!
sleep 0.5
python3 "$here/rate_change.py" listen "$demo"
sleep 0.5
kill "$recorder"
wait "$recorder" 2>/dev/null || true
recorder=""
python3 "$here/rate_change.py" judge "$demo" "$work/heard.raw"
echo "1 passed, 0 failed"
