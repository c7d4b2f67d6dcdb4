#!/usr/bin/env bash
# Ten minutes of a restless listener: random keys, clicks, drags and scrolls in the player's window
# and media-remote commands while it plays, the server stalling, failing and restarting under it,
# and the player killed and started again. Afterwards nothing may have crashed or hung, memory may
# not have grown, every state file must still read and every kept file must match the server's.
#
#     soak.sh VANTOR CHECKER STANDIN_FOLDER DEMO_FOLDER [--seed N] [--minutes M] [--display N]
#
# Under Xvfb with openbox, a session bus, a keyring and a PulseAudio null sink of its own. The seed
# decides every step; the same seed replays the same steps, though not their timing.
set -euo pipefail

vantor=$1 checker=$2 standin_folder=$3 demo=$4
shift 4
display=""
driver_args=()
while (($# > 0)); do
    case $1 in
        --display) display=$2; shift 2 ;;
        --seed | --minutes) driver_args+=("$1" "$2"); shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done

# shellcheck source=../e2e/journey.sh
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/journey.sh" soak
mkdir -p "$HOME/Library/Application Support/vantor"

desktop 1400x900 "$display"

# The driver starts and restarts the stand-in and the player itself.
status=0
python3 "$(dirname "${BASH_SOURCE[0]}")/soak.py" --vantor "$vantor" --checker "$checker" \
    --standin "$standin_folder/standin.py" --demo "$demo" --work "$work" "${driver_args[@]}" || status=$?
# The player's output and the steps that led to a failure outlive the work folder.
if ((status != 0)) || [[ -n ${VANTOR_SOAK_LOGS:-} ]]; then
    logs=${VANTOR_SOAK_LOGS:-$(mktemp -d "${TMPDIR:-/tmp}/vantor-soak-logs.XXXXXX")}
    mkdir -p "$logs"
    cp "$work"/*.log "$work"/steps.txt "$logs"/ 2>/dev/null || true
    echo "The soak's logs are in $logs" >&2
fi
exit "$status"
