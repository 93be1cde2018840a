#!/usr/bin/env bash
# Rebinding a key through the real window: zsiege on an Xvfb display, driven by xdotool.
#   rebind.sh ZSIEGE WORKDIR
# Run 1 (the main menu): Options, Controls, the "Reload" key button, then T: the binding is
# logged and stored. Runs 2 and 3 (new processes, Demogame): a few shots, then R (the old key) does
# nothing, and in the other T reloads the magazine; the pause menu's Quit ends each run, and the
# dump's ammunition label shows it. All runs keep their settings in a private XDG_DATA_HOME.
set -u
zsiege=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
export XDG_DATA_HOME="$work/data"
settings="$XDG_DATA_HOME/zsiege/settings.json"
source "$(dirname "$0")/xvfb_session.sh"
# The menu run lasts until the script has seen the binding logged and stored, then the script ends
# it: each click waits for the window to log it, so a slow machine only makes the run longer.
run=menu
start_game --scene Home
click_element "Menu/MainButtons/Options" 190 308
click_element "Menu/MainOptionsPanel/Controls" 490 344
click_element "Menu/ControlsPanel/Body/Reload/Key" 894 337
for _ in $(seq 10); do
    xdotool key --window "$win" t
    for _ in $(seq 30); do [ "$(log_count '^options: Reload bound to T$')" -gt 0 ] && break 2; sleep 0.1; done
done
grep -q "^options: Reload bound to T$" "$work/$run.log" || fail "the Reload key was not rebound"
for _ in $(seq 100); do grep -q '"options.bind.Reload": "T"' "$settings" 2>/dev/null && break; sleep 0.1; done
end_game
grep -q '"options.bind.Reload": "T"' "$settings" || fail "the binding was not stored"

# Two runs of Demogame with the stored binding, each ended through the pause menu's Quit and checked
# on the dump's ammunition label: a few shots, then one key. Each check needs only that some shot
# landed and the key had time to act, not how many frames the machine drew: R (the old key) leaves
# the reserve of 96 untouched; T reloads the magazine to 12 from it.
play_then_key() {
    start_game --scene Demogame --dump
    xdotool mousemove --window "$win" 640 360
    for _ in $(seq 4); do xdotool click --window "$win" 1; sleep 0.4; done
    xdotool key --window "$win" "$1"; sleep 4
    key_for_time_scale Escape 0
    click_element "UI/PauseCanvas/ReturnButton" 640 400   # the pause menu's Quit
    wait_exit "Quit did not end the program"
    grep -q "^warning: settings" "$work/$run.log" && fail "the stored options were read with a warning"
    ammo=$(grep -E '^text: UI/InGameUI/.* "[0-9]+ / [0-9]+"' "$work/$run.log" | head -n1)
    [ -n "$ammo" ] || fail "no ammunition label in the dump"
}

run=old-key
play_then_key r
echo "$ammo" | grep -qE '"([0-9]|1[01]) / 96"' || fail "the old key R still reloads (or no shot was fired): $ammo"

run=new-key
play_then_key t
echo "$ammo" | grep -qE '"12 / ([0-8][0-9]|9[0-5])"' || fail "no reload after T: $ammo"
echo "PASS"
