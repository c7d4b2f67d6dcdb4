# What the journeys share, sourced as `. journey.sh NAME`: a throwaway home and runtime folder
# under $work, the processes to stop at the end (`pids`, stopped last one first, after the
# journey's own `stop_own` when it has one), and `fail` and `wait_for`.
# shellcheck shell=bash

work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-$1.XXXXXX")
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
pids=()

finish() {
    local status=$?
    if declare -F stop_own >/dev/null; then stop_own; fi
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    pulseaudio --kill 2>/dev/null || true
    wait 2>/dev/null || true
    if ((status != 0)); then
        echo "--- vantor" >&2
        tail -n 30 "$work/vantor.log" >&2 || true
    fi
    rm -rf "$work"
    exit "$status"
}
trap finish EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

wait_for() {  # wait_for SECONDS COMMAND...: polls until the command succeeds
    local seconds=$1 i
    shift
    for ((i = 0; i < seconds * 10; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# serve_demo ALBUMS [PORT]: the stand-in server with a demo library of that many albums, made the
# first time; sets `standin_pid` and `url`. The journey names `standin_folder` and `demo`. It is
# a release before 0.61, which sends a WavPack file asked for as FLAC as it is, as the journeys keep it.
# shellcheck disable=SC2154,SC2034
serve_demo() {
    python3 "$standin_folder/standin.py" --demo "$demo" --demo-albums "$1" --port "${2:-0}" --server-version 0.60 \
        >"$work/standin.log" 2>&1 &
    standin_pid=$!
    pids+=("$standin_pid")
    wait_for 240 grep -q 'http://127\.0\.0\.1:[0-9]*' "$work/standin.log" || fail "the stand-in server did not start"
    url=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/standin.log" | head -n 1)
}

# signed_in_to_demo: the player's configuration names the stand-in at `url` and the demo account,
# whose password the desktop's keyring holds.
signed_in_to_demo() {
    mkdir -p "$HOME/Library/Application Support/vantor"
    printf '{\n  "server_url": "%s",\n  "username": "demo"\n}' "$url" >"$HOME/Library/Application Support/vantor/config.json"
}

# start_player [NAME=VALUE...]: the player under test, `vantor`, with those variables set, its output
# in vantor.log; sets `player`, the journey's own to stop, and waits until its window shows and the
# session bus knows it. `remote` speaks to it over the bus as media keys would.
start_player() {
    env "$@" "$vantor" >>"$work/vantor.log" 2>&1 &
    player=$!
    wait_for 30 xdotool search --onlyvisible --name '^vantor$' || fail "no window"
    wait_for 20 playerctl -p vantor status || fail "the player is not on the session bus"
    sleep 2
}
# main_keys KEYS...: keys to the main window, found afresh: a window of a program just started may
# still be settling.
main_keys() {
    local window
    for _ in 1 2 3 4 5; do
        window=$(xdotool search --onlyvisible --name '^vantor$' | head -n 1)
        [[ -n $window ]] && xdotool windowactivate --sync "$window" key "$@" 2>/dev/null && return 0
        sleep 1
    done
    return 1
}
remote() { playerctl -p vantor "$@"; }
status_is() { [[ $(remote status) == "$1" ]]; }

# sound_server: PulseAudio whose default is the null sink "recorded", whose monitor the journeys
# record. Without rewinds: a new stream makes PulseAudio rewrite what the sink had mixed ahead, which
# a sound card then plays but whose first version the monitor has already passed on, so that the
# recording would lack the start of a track that the listener hears.
sound_server() {
    pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit --log-target=stderr \
        -L 'module-null-sink sink_name=recorded format=float32le rate=44100 channels=2 norewinds=1' \
        -L module-native-protocol-unix 2>"$work/pulse.log" || fail "PulseAudio did not start"
    pactl set-default-sink recorded
}

# desktop WIDTHxHEIGHT [DISPLAY]: a desktop for the player. Xvfb on that display number (a free one
# when none is given), its process `xvfb_pid`, with openbox; PulseAudio whose default is the null
# sink "recorded"; one session bus, exported, with an unlocked keyring that holds the demo account's
# password as the player stores it.
desktop() {
    if [[ -n ${2:-} ]]; then
        Xvfb ":$2" -screen 0 "$1x24" -nolisten tcp 2>"$work/xvfb.log" &
        xvfb_pid=$!
        pids+=("$xvfb_pid")
        DISPLAY=:$2
        export DISPLAY
        wait_for 20 xdpyinfo || fail "Xvfb did not start"
    else
        Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
        xvfb_pid=$!
        pids+=("$xvfb_pid")
        wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
        DISPLAY=:$(cat "$work/display")
        export DISPLAY
    fi
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)

    sound_server

    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
    pids+=("$(cat "$work/bus.pid")")
    DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
    echo unlock | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
    pids+=($!)
    wait_for 10 sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q "boolean true"' ||
        fail "no keyring"
    printf demo | base64 | tr -d "\n" |
        secret-tool store --label=vantor xdg:schema org.qt.keychain user demo server vantor type base64
}
