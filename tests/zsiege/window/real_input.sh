#!/usr/bin/env bash
# A real-input run of the windowed game: zsiege in a window on an Xvfb display, driven by xdotool
# (keys and mouse through the X server, SDL and the desktop key map), checked on its log.
#   real_input.sh ZSIEGE WORKDIR
# Run 1 skips the intro with Enter and lands on the home scene. Run 2 plays Demogame: walks
# forward, turns, shoots, pauses, continues, pauses again and quits through the pause menu's
# button; the run must end by itself with exit code 0.
set -u
zsiege=$1
work=$2
mkdir -p "$work"
source "$(dirname "$0")/xvfb_session.sh"

run=intro
start_game --seconds 12
xdotool key --window "$win" Return
wait $pid
status=$?
[ $status -eq 0 ] || fail "exit code $status"
grep -q "^Enter$" "$work/$run.log" || fail "the intro did not see Enter"
grep -q "scene: loaded Home" "$work/$run.log" || fail "the home scene did not load"

run=play
start_game --scene Demogame --dump
xdotool mousemove --window "$win" 640 360
xdotool keydown --window "$win" w; sleep 1.5; xdotool keyup --window "$win" w
for _ in $(seq 10); do xdotool mousemove_relative -- 20 0; sleep 0.03; done
for _ in $(seq 3); do xdotool click --window "$win" 1; sleep 0.4; done
xdotool key --window "$win" Escape; sleep 0.5
xdotool key --window "$win" Escape; sleep 0.5
xdotool key --window "$win" Escape; sleep 0.8
# The pause menu's Quit button: 40 interface pixels below the middle of the 1280 x 720 window.
xdotool mousemove --window "$win" 640 400; sleep 0.3
xdotool click --window "$win" 1
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then kill $pid; fail "Quit did not end the program"; fi
wait $pid
status=$?
[ $status -eq 0 ] || fail "exit code $status"

# Moved: the player is no longer at the spawn point (0, 1, -20).
pos=$(grep -m1 "^object: Player active=1 position=" "$work/$run.log" | sed 's/.*position=(\(.*\))/\1/')
[ -n "$pos" ] || fail "no player in the dump"
moved=$(echo "$pos" | awk -F', ' '{ dx = $1; dz = $3 + 20; print (dx * dx + dz * dz > 0.25) ? 1 : 0 }')
[ "$moved" = 1 ] || fail "the player did not move (at $pos)"
# Shot: the Glock's magazine is no longer full.
grep -E '^text: UI/InGameUI/.* "([0-9]+) / [0-9]+"' "$work/$run.log" | grep -vq '"12 / ' \
    || fail "no shot was fired"
# Paused, continued, paused again.
[ "$(grep -c '^time scale: 0$' "$work/$run.log")" -ge 2 ] || fail "the pause did not toggle"
grep -q '^time scale: 1$' "$work/$run.log" || fail "the game did not continue"
grep -q "^summary: " "$work/$run.log" || fail "no summary"
echo "PASS"
