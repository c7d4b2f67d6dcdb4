#!/usr/bin/env bash
# Installs the build into a throwaway prefix and starts both programs from there, in another
# folder, with nothing of the source or build tree in reach: each must carry what it loads.
# usage: installed_tree.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
# shellcheck source=../e2e/journey.sh
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/journey.sh" install

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$work"

for file in bin/vantor bin/vantor-web share/applications/vantor.desktop share/icons/hicolor/scalable/apps/vantor.svg; do
    [[ -f $prefix/$file ]] || fail "$file is not installed"
done
desktop=$prefix/share/applications/vantor.desktop
grep -qx 'Exec=vantor' "$desktop" || fail "the desktop entry does not start vantor"
grep -qx 'Icon=vantor' "$desktop" || fail "the desktop entry does not name the installed icon"

# The decoding module, where the installed player looks for it, and loadable there.
module=$(grep -aoE '[[:alnum:]/._-]*vantor-decoding\.so' "$prefix/bin/vantor" | head -1 || true)
[[ -n $module ]] || fail "vantor names no decoding module"
[[ -f $prefix/bin/$module ]] || fail "the decoding module is not installed at bin/$module"
python3 -c 'import ctypes, sys; ctypes.CDLL(sys.argv[1]).vantor_decoding_module' "$prefix/bin/$module" ||
    fail "the installed decoding module does not load"

# vantor-web, over a config whose server is not there: it starts, and serves its pages.
mkdir -p "$HOME/Library/Application Support/vantor"
printf '{"server_url": "http://127.0.0.1:9", "username": "someone"}' >"$HOME/Library/Application Support/vantor/config.json"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
VANTOR_WEB_ADDR=127.0.0.1:$port "$prefix/bin/vantor-web" >"$work/web.log" 2>&1 &
pids+=($!)
fetch() {  # fetch PATH: prints the body of a GET, fails on any status but 200
    python3 -c 'import sys, urllib.request; sys.stdout.write(urllib.request.urlopen(sys.argv[1]).read().decode())' \
        "http://127.0.0.1:$port$1"
}
wait_for 20 fetch /login || { cat "$work/web.log" >&2; fail "vantor-web does not answer"; }
fetch /login | grep -q '<form' || fail "vantor-web's sign-in page has no form"
fetch /static/css/login.css | grep -q '{' || fail "vantor-web does not serve its style sheet"

# vantor, signed out, on a display of its own: it stays up and prints nothing.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display") timeout 5 "$prefix/bin/vantor" >"$work/vantor.log" 2>&1 &
runner=$!
sleep 3
# Nothing is decoded yet, so none of the decoding libraries is loaded.
player=$(tr -d " " <"/proc/$runner/task/$runner/children" 2>/dev/null || true)
[[ -n $player ]] || fail "vantor ended before its window settled"
! grep -qE 'libav(codec|format|util)' "/proc/$player/maps" || fail "vantor loaded the decoding libraries at its start"
wait "$runner" && status=0 || status=$?
((status == 124)) || fail "vantor ended with status $status"
[[ ! -s $work/vantor.log ]] || fail "vantor printed: $(head -c 2000 "$work/vantor.log")"
echo "installed tree ok"
