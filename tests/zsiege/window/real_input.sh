#!/usr/bin/env bash
# A real-input run of the windowed game: zsiege in a window on an Xvfb display, driven by xdotool
# (keys and mouse through the X server, SDL and the desktop key map), checked on its log.
#   real_input.sh ZSIEGE WORKDIR
# Run 1 skips the intro with Enter and lands on the home scene. Run 2 plays Demogame: walks
# forward, turns, shoots, pauses, continues, pauses again and quits through the pause menu's
# button; the run must end by itself with exit code 0. Run 3 pauses Demogame, clicks an option of
# the pause menu, clicks beside the buttons and then Continue: nothing fires while paused and
# Continue still takes the click. Run 4 plays KitRange: looks, shoots, pauses, continues by the
# mouse, shoots again and quits through the pause menu.
set -u
zsiege=$1
work=$2
mkdir -p "$work"
source "$(dirname "$0")/xvfb_session.sh"

run=intro
start_game
for _ in $(seq 10); do
    xdotool key --window "$win" Return
    for _ in $(seq 30); do [ "$(log_count '^Enter$')" -gt 0 ] && break 2; sleep 0.1; done
done
wait_log "^Enter$" 1 "the intro did not see Enter"
wait_log "scene: loaded Home" 1 "the home scene did not load"
end_game

run=play
start_game --scene Demogame --dump
xdotool mousemove --window "$win" 640 360
xdotool keydown --window "$win" w; sleep 1.5; xdotool keyup --window "$win" w
for _ in $(seq 10); do xdotool mousemove_relative -- 20 0; sleep 0.03; done
for _ in $(seq 3); do xdotool click --window "$win" 1; sleep 0.4; done
key_for_time_scale Escape 0
key_for_time_scale Escape 1
key_for_time_scale Escape 0
# The pause menu's Quit button: 40 interface pixels below the middle of the 1280 x 720 window.
click_element "UI/PauseCanvas/ReturnButton" 640 400
wait_exit "Quit did not end the program"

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

# Positions of the pause menu at 1280 x 720 (both levels lay it out alike): Continue 40 interface
# pixels above the middle, Quit 40 below; the options' Graphics tab at the top right of their panel.
continue_at="640 320"
quit_at="640 400"
graphics_at="1179 277"
# $1: the pause menu's path in the level (UI/PauseCanvas in Demogame, PauseCanvas in KitRange).
quit_by_menu() {
    key_for_time_scale Escape 0
    click_element "$1/ReturnButton" $quit_at
    wait_exit "Quit did not end the program"
}

run=pause
start_game --scene Demogame --dump
key_for_time_scale Escape 0
click_element "UI/PauseCanvas/Options/Rows/GraphicsTab" $graphics_at
# Beside every button: a shot if the click reached the game.
xdotool mousemove --window "$win" 200 600; sleep 0.2
xdotool click --window "$win" 1; sleep 0.5
xdotool mousemove_relative -- 80 0; sleep 0.3
click_element "UI/PauseCanvas/ContinueButton" $continue_at
wait_log '^time scale: 1$' 1 "Continue did not take the click after an option"
quit_by_menu UI/PauseCanvas
[ "$(grep -c '^time scale: 0$' "$work/$run.log")" -ge 2 ] || fail "the pause did not toggle"
grep -q '^time scale: 1$' "$work/$run.log" || fail "Continue did not take the click after an option"
grep -q '^object: UI/PauseCanvas/Options/Rows/Graphics active=1 ' "$work/$run.log" \
    || fail "the options' Graphics tab did not take the click"
grep -E '^text: UI/InGameUI/.* "([0-9]+) / [0-9]+"' "$work/$run.log" | grep -q '"12 / ' \
    || fail "a shot was fired from the pause menu"

run=kit
start_game --scene KitRange --dump
xdotool mousemove --window "$win" 640 360
for _ in $(seq 10); do xdotool mousemove_relative -- 20 0; sleep 0.03; done
# The rifle fires from a press while the button is held: it is held until the shot is logged,
# however few frames a second the machine draws, and pressed again if the press went to the
# interface (the frames just after the pause menu closes).
shoot_rifle() {
    local shots
    shots=$(log_count '^Shot: Rifle of KitPlayer$')
    for _ in $(seq 10); do
        xdotool mousedown --window "$win" 1
        for _ in $(seq 30); do
            [ "$(log_count '^Shot: Rifle of KitPlayer$')" -gt "$shots" ] && break 2
            sleep 0.1
        done
        xdotool mouseup --window "$win" 1
        sleep 0.2
    done
    xdotool mouseup --window "$win" 1
    [ "$(log_count '^Shot: Rifle of KitPlayer$')" -gt "$shots" ] || fail "$1"
    sleep 0.2
}
for _ in $(seq 3); do shoot_rifle "the left button did not fire"; done
key_for_time_scale Escape 0
click_element "PauseCanvas/ContinueButton" $continue_at
wait_log '^time scale: 1$' 1 "Continue did not take the click"
shoot_rifle "no shot after Continue"
quit_by_menu PauseCanvas
# Looked: the rifle's muzzle, 0.25 to the right of the eye at the start, swung round with the view.
muzzle=$(grep -m1 "^object: KitPlayer/PlayerCamera/WeaponHolder/Rifle/Pivot/Model/Muzzle active=1 position=" \
    "$work/$run.log" | sed 's/.*position=(\(.*\))/\1/')
[ -n "$muzzle" ] || fail "no rifle in the dump"
turned=$(echo "$muzzle" | awk -F', ' '{ print ($1 > 0.45) ? 1 : 0 }')
[ "$turned" = 1 ] || fail "the view did not turn with the mouse (muzzle at $muzzle)"
# Shot three times in play, once more after Continue.
[ "$(grep -c '^Shot: Rifle of KitPlayer$' "$work/$run.log")" -ge 4 ] || fail "the left button did not fire"
after=$(sed -n '/^time scale: 1$/,$p' "$work/$run.log" | grep -c '^Shot: Rifle of KitPlayer$')
[ "$after" -ge 1 ] || fail "no shot after Continue"
[ "$(grep -c '^time scale: 0$' "$work/$run.log")" -ge 2 ] || fail "Escape did not pause KitRange"
echo "PASS"
