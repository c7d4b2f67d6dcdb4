#!/usr/bin/env bash
# The player through a real sound server. First, while a FLAC plays: the share of a core that the
# player and the sound server take, and the time from Pause over the media remote to the silence at
# the sink (the render callback's 5 ms fade, after what the server held); each beside the same for
# the build that VANTOR_BENCH_BEFORE names, when it names one, and the shares beside mpv playing the
# same file, where mpv is installed. Then the first sample after an idle output: the time from Play
# over the media remote to the first sound that the sink takes, for a raw FLAC and for an Opus track
# that the server converts to MP3, on a sound server that suspends a sink standing idle for a second
# (as a desktop's does), and on one whose sink stays awake. Each round starts the player afresh, so
# that no output of its own is open when Play comes.
#
#     idle_output_bench.sh VANTOR STANDIN_FOLDER DEMO_FOLDER [ROUNDS]
#
# Under Xvfb with a session bus, a keyring and a PulseAudio null sink of its own, as the journeys.
# VANTOR_BENCH_DISPLAY names the display to use, else a free one is taken.
set -euo pipefail

vantor=$1 standin_folder=$2 demo=$3 rounds=${4:-5}
here=$(dirname "${BASH_SOURCE[0]}")
journeys=$here/../../tests/e2e
# shellcheck source=tests/e2e/journey.sh
. "$journeys/journey.sh" idle-output
player=""
stop_own() { [[ -z $player ]] || kill "$player" 2>/dev/null || true; }

serve_demo 20
desktop 1160x760 "${VANTOR_BENCH_DISPLAY:-}"
pactl load-module module-suspend-on-idle timeout=1 >/dev/null

# round ALBUM SUSPENDED: one Play, its milliseconds in $work/took.
round() {
    python3 "$here/idle_output.py" prepare "$demo" "$url" "$1"
    QT_QUICK_BACKEND=software "$vantor" >>"$work/vantor.log" 2>&1 &
    player=$!
    wait_for 30 playerctl -p vantor status || fail "the player is not on the session bus"
    # Signed in, and the sink idle for longer than it takes the server to suspend it.
    sleep 3
    # Debian's Python, with the D-Bus binding that ./dev installs.
    /usr/bin/python3 "$here/idle_output.py" play recorded "$2" >"$work/took" || fail "no sound after Play"
    kill "$player"
    wait "$player" 2>/dev/null || true
    player=""
}

# baseline SUSPENDED: the same for PulseAudio's own player, which waits only for the sound server.
baseline() {
    sleep 2
    /usr/bin/python3 "$here/idle_output.py" paplay recorded "$1" "$work/tone.wav" >"$work/took" ||
        fail "no sound from paplay"
}
ffmpeg -nostdin -loglevel error -f lavfi -i sine=440:duration=1 -ac 2 "$work/tone.wav"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# report NAME TIMES...: the median as the benchmarks print theirs, against `limit` when it is set,
# and every round's time.
report() {
    local figure verdict=""
    figure=$(printf '%s\n' "${@:2}" | median)
    [[ -z ${limit:-} ]] || verdict=$(awk -v f="$figure" -v l="$limit" \
        'BEGIN { printf "at most %-8s%s", l, (f <= l ? "" : "MISSED  ") }')
    printf '%-52s%10.2f %-12s %s(%s)\n' "$1" "$figure" ms "$verdict" "${*:2}"
}

# playing PROGRAM: one round of a FLAC album played by that build; its shares of a core ("player
# server") in $work/share and its Pause's milliseconds in $work/paused.
playing() {
    python3 "$here/idle_output.py" prepare "$demo" "$url" 4
    QT_QUICK_BACKEND=software "$1" >>"$work/vantor.log" 2>&1 &
    player=$!
    wait_for 30 playerctl -p vantor status || fail "the player is not on the session bus"
    sleep 3
    /usr/bin/python3 "$here/idle_output.py" share "$player" "$server" 8 remote >"$work/share" ||
        fail "no share measured"
    /usr/bin/python3 "$here/idle_output.py" pause recorded >"$work/paused" || fail "no silence after Pause"
    # A pause held long enough for an idle sink to have been suspended, had the output let it.
    sleep 5
    /usr/bin/python3 "$here/idle_output.py" resume recorded >"$work/resumed" || fail "no sound after Play"
    kill "$player"
    wait "$player" 2>/dev/null || true
    player=""
}

# figure NAME UNIT NOW BEFORE MPV: the median of each list of rounds, the last two where measured.
figure() {
    local now before="" mpv=""
    now=$(tr ' ' '\n' <<<"$3" | median)
    [[ -z $4 ]] || before=$(printf '  before %8.2f' "$(tr ' ' '\n' <<<"$4" | median)")
    [[ -z $5 ]] || mpv=$(printf '  mpv %8.2f' "$(tr ' ' '\n' <<<"$5" | median)")
    printf '%-52s%10.2f %-4s%s%s  (%s)\n' "$1" "$now" "$2" "$before" "$mpv" "$3"
}

server=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
declare -A rounds_of=()
builds=(now)
[[ -z ${VANTOR_BENCH_BEFORE:-} ]] || builds+=(before)
for ((i = 0; i < rounds; i++)); do
    # In turns, so that a busier moment of the machine weighs on both alike.
    for build in "${builds[@]}"; do
        if [[ $build == now ]]; then playing "$vantor"; else playing "$VANTOR_BENCH_BEFORE"; fi
        read -r player_share server_share <"$work/share"
        rounds_of[$build/player]+="$player_share "
        rounds_of[$build/server]+="$server_share "
        rounds_of[$build/pause]+="$(cat "$work/paused") "
        rounds_of[$build/resume]+="$(cat "$work/resumed") "
    done
done
if command -v mpv >/dev/null; then
    flac=$(python3 "$here/idle_output.py" flac "$demo")
    for ((i = 0; i < rounds; i++)); do
        mpv --no-terminal --no-video --ao=pulse --loop-file=inf "$flac" &
        player=$!
        /usr/bin/python3 "$here/idle_output.py" share "$player" "$server" 8 >"$work/share" || fail "no share measured"
        kill "$player"
        wait "$player" 2>/dev/null || true
        player=""
        read -r player_share server_share <"$work/share"
        rounds_of[mpv/player]+="$player_share "
        rounds_of[mpv/server]+="$server_share "
    done
else
    echo "(mpv is not installed: no figures of its own beside these)"
fi
trim() { echo "${1% }"; }
figure "PlayingAFlac/player" "%" "$(trim "${rounds_of[now/player]}")" "$(trim "${rounds_of[before/player]:-}")" \
    "$(trim "${rounds_of[mpv/player]:-}")"
figure "PlayingAFlac/sound_server" "%" "$(trim "${rounds_of[now/server]}")" \
    "$(trim "${rounds_of[before/server]:-}")" "$(trim "${rounds_of[mpv/server]:-}")"
figure "PlayingAFlac/pause_to_silence" "ms" "$(trim "${rounds_of[now/pause]}")" \
    "$(trim "${rounds_of[before/pause]:-}")" ""
figure "PlayingAFlac/resume_to_sound" "ms" "$(trim "${rounds_of[now/resume]}")" \
    "$(trim "${rounds_of[before/resume]:-}")" ""

for suspended in 1 0; do
    times=()
    for ((i = 0; i < rounds; i++)); do
        baseline "$suspended"
        times+=("$(cat "$work/took")")
    done
    report "FirstSampleAfterAnIdleOutput/paplay/suspended:$suspended" "${times[@]}"
done
limit=50
# Album of the demo by its index: 4 is FLAC, 12 Opus that the server sends as MP3.
for album in 4 12; do
    for suspended in 1 0; do
        times=()
        for ((i = 0; i < rounds; i++)); do
            round "$album" "$suspended"
            times+=("$(cat "$work/took")")
        done
        report "FirstSampleAfterAnIdleOutput/converted:$((album == 12))/suspended:$suspended" "${times[@]}"
    done
done
