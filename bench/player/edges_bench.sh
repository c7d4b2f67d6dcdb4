#!/usr/bin/env bash
# The player at the edges of a track, heard at a real sound server's sink: tracks of 10, 30 and 60
# ms joined between longer ones, as FLAC and as Opus that the server converts to MP3; mono, and
# 24 bit at 44.1 and 48 kHz, joined; and the wait from a skip and from a seek to the first sound of
# the new place, raw and converted; and a track cut off in its sound, heard to its last frame before
# the next (edges.py says how each is heard). Each round starts the player
# afresh on the album of its set.
#
#     edges_bench.sh VANTOR STANDIN_FOLDER DEMO_FOLDER [ROUNDS [SET...]]
#
# With SETs, only those of edges.py are heard.
# Under Xvfb with a session bus, a keyring and a PulseAudio null sink of its own, as the journeys.
# VANTOR_BENCH_DISPLAY names the display to use, else a free one is taken.
set -euo pipefail

vantor=$1 standin_folder=$2 demo=$3 rounds=${4:-3}
sets=" ${*:5} "
wanted() { [[ $sets == "  " || $sets == *" $1 "* ]]; }
here=$(dirname "${BASH_SOURCE[0]}")
journeys=$here/../../tests/e2e
# shellcheck source=tests/e2e/journey.sh
. "$journeys/journey.sh" edges
player=""
stop_own() { [[ -z $player ]] || kill "$player" 2>/dev/null || true; }

# The stand-in's demo records, made first when missing, then the albums of edges.py beside them.
[[ -f $demo/manifest.json ]] || python3 "$standin_folder/demo_library.py" "$demo" --albums 20 --jobs 3
edges=$demo-edges
[[ -f $edges/manifest.json ]] || python3 "$here/edges.py" library "$demo" "$edges"
demo=$edges
serve_demo 1
desktop 1160x760 "${VANTOR_BENCH_DISPLAY:-}"

# round SET COMMAND: the player started on that set's album, then edges.py COMMAND; its output in
# $work/out.
round() {
    python3 "$here/edges.py" prepare "$edges" "$url" "$1"
    start_player QT_QUICK_BACKEND=software
    /usr/bin/python3 "$here/edges.py" "$2" recorded "$edges" "$1" >"$work/out" || fail "$2 of $1 failed"
    kill "$player"
    wait "$player" 2>/dev/null || true
    player=""
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
figure() { printf '%-44s%10.2f %-4s (%s)\n' "$1" "$(printf '%s\n' "${@:3}" | median)" "$2" "${*:3}"; }

for set in short short-converted mono 24bit-44k 24bit-48k; do
    wanted "$set" || continue
    silences=() steps=() heard=()
    for ((i = 0; i < rounds; i++)); do
        round "$set" joins
        read -r silence step exact <"$work/out"
        silences+=("$silence") steps+=("$step") heard+=("$exact")
    done
    figure "Joins/$set/longest_silence" ms "${silences[@]}"
    figure "Joins/$set/largest_step" dBFS "${steps[@]}"
    echo "Joins/$set heard: ${heard[*]}"
done
for set in waits waits-converted; do
    wanted "$set" || continue
    skips=() seeks=()
    for ((i = 0; i < rounds; i++)); do
        round "$set" waits
        { read -r skip; read -r seek; } <"$work/out"
        skips+=("$skip") seeks+=("$seek")
    done
    figure "FirstSoundAfter/skip/${set#waits}" ms "${skips[@]}"
    figure "FirstSoundAfter/seek/${set#waits}" ms "${seeks[@]}"
done
if wanted cut; then
    gaps=() heard=()
    for ((i = 0; i < rounds; i++)); do
        round cut cut
        read -r held gap next <"$work/out"
        gaps+=("$gap") heard+=("$held/$next")
    done
    echo "Cut heard (to the cut/the next): ${heard[*]}"
    [[ ${heard[*]} == *changed* ]] || figure "Cut/silence_before_next" ms "${gaps[@]}"
fi
