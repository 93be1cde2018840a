# tests/zsiege/window/xvfb_session.sh — sourced by the real-window scripts: checks the tools, starts an
# Xvfb display for this script (stopped when it exits) and gives the helpers the scripts share.
# Expects $work (the script's work folder) and $run (the name of the run whose log `fail` shows).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Sanitizer builds: libdbus's session buffer (held for SDL's X11 driver) is the library's own.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# Xvfb picks a free display number and writes it to fd 3.
exec 3> "$work/display"
# A script may ask for another screen (ZS_XVFB_SCREEN, WIDTHxHEIGHTxDEPTH).
Xvfb -displayfd 3 -screen 0 "${ZS_XVFB_SCREEN:-1280x800x24}" -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY

fail() { echo "FAIL: $*"; echo "---- log"; cat "$work/$run.log"; exit 1; }

# The window of a running zsiege, or nothing after 20 seconds.
window_of() {
    xdotool search --sync --onlyvisible --pid "$1" --name "Zombie Siege" 2>/dev/null | head -n1
}

# Starts zsiege with the given options as run $run, logging to $work/$run.log; sets $pid and $win
# (its window, focused), or fails.
start_game() {
    "$zsiege" "$@" > "$work/$run.log" 2>&1 &
    pid=$!
    win=$(timeout 20 bash -c "$(declare -f window_of); window_of $pid")
    [ -n "$win" ] || fail "no window appeared"
    sleep 1.5
    xdotool windowfocus --sync "$win" 2>/dev/null
}
