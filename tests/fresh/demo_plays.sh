#!/bin/bash
# What a newcomer does after the tests: `./dev run --demo` on a desktop with a sound server, then
# the key that plays a random album. Passes when music comes out of the sound server. Run by
# `./dev fresh` in its clean root; needs the build that `./dev test` made.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../e2e/journey.sh
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/journey.sh" demo-plays
stop_own() { [[ -z ${demo:-} ]] || kill -- "-$demo" 2>/dev/null || true; }

desktop 1280x800
parec -d recorded.monitor --format=float32le --rate=44100 --channels=2 --raw "$work/heard.raw" &
pids+=($!)
# Its own process group, so that the player that the demo run starts stops with it.
(cd "$root" && exec setsid ./dev run --demo) >"$work/vantor.log" 2>&1 &
demo=$!
wait_for 120 xdotool search --name '^vantor$' || fail "the demo run opened no window"
wait_for 30 grep -q 'Signed in to the demo library' "$work/vantor.log" || fail "the demo run did not sign in"
sleep 3
xdotool search --name '^vantor$' | head -1 | xargs xdotool windowactivate --sync 2>/dev/null || true
xdotool key shift+d
sleep 8

python3 - "$work/heard.raw" <<'PY' || fail "no music was heard"
import array, sys
data = open(sys.argv[1], "rb").read()
samples = array.array("f", data[: len(data) // 4 * 4])
# Frames in which either channel is louder than the silence of a stopped player.
loud = sum(1 for i in range(0, len(samples) - 1, 2) if max(abs(samples[i]), abs(samples[i + 1])) > 1e-3)
print("heard %.1f s of sound" % (loud / 44100))
sys.exit(0 if loud > 44100 else 1)
PY
echo "the demo run plays music"
