#!/usr/bin/env bash
# Borderless full screen on a 1920 x 1080 X server with no window manager (Xvfb alone): the window
# covers the screen, and the frame is drawn for the size the window really has.
#   fullscreen.sh ZSIEGE WORKDIR
# Each run starts with the stored option set: the X server is asked for the window's geometry while a
# run the script ends itself is on screen, and a screenshot run's last frame has the same size; a run
# in a window is drawn at 1280 x 720, and so is one that leaves full screen for a window through the
# pause menu.
set -u
zsiege=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
export XDG_DATA_HOME="$work/data"
settings="$XDG_DATA_HOME/zsiege/settings.json"
mkdir -p "$(dirname "$settings")"
export ZS_XVFB_SCREEN=1920x1080x24
source "$(dirname "$0")/xvfb_session.sh"

# The size of the game's window as the X server has it, "WxH".
geometry() { xdotool getwindowgeometry "$win" 2>/dev/null | awk '/Geometry:/ {print $2}'; }
# The window's size is asked of a run with no end of its own, which the script ends once it has the
# wanted size (or after a minute without it): a screenshot run steps its early frames undrawn and
# may be over before the question is asked. A screenshot run then shows the frame drawn at it.
measure() {
    local want=$1; shift
    start_game "$@"
    size=""
    for _ in $(seq 600); do
        size=$(geometry)
        [ "$size" = "$want" ] && break
        sleep 0.1
    done
    end_game
}
# A run the script does not drive (a screenshot, a replayed input script): to its end, exit code 0.
run_to_end() {
    "$zsiege" "$@" > "$work/$run.log" 2>&1
    status=$?
    [ $status -eq 0 ] || fail "exit code $status"
}

run=fullscreen
echo '{"options.display": "Borderless"}' > "$settings"
measure 1920x1080 --scene Demogame
[ "$size" = 1920x1080 ] || fail "the window is $size on a 1920x1080 screen"
run=fullscreen-shot
run_to_end --scene Demogame --frames 600 --screenshot "$work/full.png"
grep -q "^screenshot: .* (1920x1080)$" "$work/$run.log" || fail "the frame was not drawn at the window's 1920x1080"

run=window
echo '{"options.display": "Window"}' > "$settings"
measure 1280x720 --scene Demogame
[ "$size" = 1280x720 ] || fail "the window is $size, not 1280x720"
run=window-shot
run_to_end --scene Demogame --frames 600 --screenshot "$work/window.png"
grep -q "^screenshot: .* (1280x720)$" "$work/$run.log" || fail "the frame was not drawn at the window's 1280x720"

# Full screen, then back to a window in the same run through the pause menu's options: the window
# goes back to 1280 x 720 and the frame with it.
run=toggle
echo '{"options.display": "Borderless"}' > "$settings"
cat > "$work/toggle.json" <<'SCRIPT'
{"events": [
  {"t": 1.0, "button": "Cancel", "action": "tap"},
  {"t": 1.2, "click": "UI/PauseCanvas/Options/Rows/GraphicsTab"},
  {"t": 1.4, "click": "UI/PauseCanvas/Options/Rows/Graphics/Display/Switch"},
  {"t": 1.6, "button": "Cancel", "action": "tap"}
]}
SCRIPT
run_to_end --scene Demogame --frames 600 --input "$work/toggle.json" --screenshot "$work/toggle.png"
grep -q "^window: drawn at 1920x1080$" "$work/$run.log" || fail "the run did not start in full screen"
grep -q "^window: drawn at 1280x720$" "$work/$run.log" || fail "the window did not go back to 1280x720"
grep -q "^screenshot: .* (1280x720)$" "$work/$run.log" || fail "the last frame was not drawn at 1280x720"
echo "PASS"
