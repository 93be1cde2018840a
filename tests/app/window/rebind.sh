#!/usr/bin/env bash
# Rebinding a key through the real window: zsiege on an Xvfb display, driven by xdotool.
#   rebind.sh ZSIEGE WORKDIR
# Run 1 (the main menu): Options, Controls, the "Reload" key button, then T: the binding is
# logged and stored. Run 2 (a new process, Demogame): a few shots, T reloads the magazine, one more
# shot, R (the old key) does nothing, the pause menu's Quit ends the run; the dump's ammunition
# label shows it. Both runs keep their settings in a private XDG_DATA_HOME.
set -u
zsiege=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
here=$(cd "$(dirname "$0")" && pwd)
# Sanitizer builds: libdbus's session buffer (held for SDL's X11 driver) is the library's own.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
export XDG_DATA_HOME="$work/data"
settings="$XDG_DATA_HOME/zsiege/settings.json"

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY

fail() { echo "FAIL: $*"; echo "---- log"; cat "$work/$run.log"; exit 1; }
window_of() {
    xdotool search --sync --onlyvisible --pid "$1" --name "Zombie Siege" 2>/dev/null | head -n1
}
# A click at interface pixels of the 1280 x 720 window (the interface's own size: one to one).
click_at() {
    xdotool mousemove --window "$win" "$1" "$2"; sleep 0.3
    xdotool click --window "$win" 1; sleep 0.5
}

run=menu
"$zsiege" --scene Home --seconds 9 > "$work/$run.log" 2>&1 &
pid=$!
win=$(timeout 20 bash -c "$(declare -f window_of); window_of $pid")
[ -n "$win" ] || fail "no window appeared"
sleep 1.5
xdotool windowfocus --sync "$win" 2>/dev/null
click_at 190 308   # Options
click_at 490 344   # Controls
click_at 894 337   # the Reload row's key
xdotool key --window "$win" t
wait $pid
status=$?
[ $status -eq 0 ] || fail "exit code $status"
grep -q "^options: Reload bound to T$" "$work/$run.log" || fail "the Reload key was not rebound"
grep -q '"options.bind.Reload": "T"' "$settings" || fail "the binding was not stored"

run=play
"$zsiege" --scene Demogame --dump > "$work/$run.log" 2>&1 &
pid=$!
win=$(timeout 20 bash -c "$(declare -f window_of); window_of $pid")
[ -n "$win" ] || fail "no window appeared"
sleep 1.5
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool mousemove --window "$win" 640 360
for _ in $(seq 4); do xdotool click --window "$win" 1; sleep 0.4; done
xdotool key --window "$win" t; sleep 3
# One more shot, then the old key: it must not reload any more.
xdotool click --window "$win" 1; sleep 0.5
xdotool key --window "$win" r; sleep 3
xdotool key --window "$win" Escape; sleep 0.8
click_at 640 400   # the pause menu's Quit
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then kill $pid; fail "Quit did not end the program"; fi
wait $pid
status=$?
[ $status -eq 0 ] || fail "exit code $status"
grep -q "^warning: settings" "$work/$run.log" && fail "the stored options were read with a warning"
# Reloaded by T (rounds gone from the reserve of 96), then one shot from the full magazine of 12
# that R did not top up again.
ammo=$(grep -E '^text: UI/InGameUI/.* "[0-9]+ / [0-9]+"' "$work/$run.log" | head -n1)
[ -n "$ammo" ] || fail "no ammunition label in the dump"
echo "$ammo" | grep -qE '"1[12] / ([0-8][0-9]|9[0-5])"' || fail "no reload after T: $ammo"
echo "$ammo" | grep -qE '"11 / ' || fail "the old key R still reloads: $ammo"
echo "PASS"
