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
    local seconds=$1
    shift
    for ((i = 0; i < seconds * 10; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
