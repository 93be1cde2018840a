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
export XDG_DATA_HOME="$work/data"
settings="$XDG_DATA_HOME/zsiege/settings.json"
source "$(dirname "$0")/xvfb_session.sh"
# A click at interface pixels of the 1280 x 720 window (the interface's own size: one to one).
click_at() {
    xdotool mousemove --window "$win" "$1" "$2"; sleep 0.3
    xdotool click --window "$win" 1; sleep 0.5
}

run=menu
start_game --scene Home --seconds 9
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
start_game --scene Demogame --dump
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
