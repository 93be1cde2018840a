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

# Lines of the run's log matching the extended regular expression $1.
log_count() { grep -cE "$1" "$work/$run.log" 2>/dev/null; }

# Waits until the run's log has at least $2 (default 1) lines matching $1, or fails with $3 once the
# program has ended or a minute has passed. Every step of a script waits for what it needs this way
# rather than for a fixed time, so that a loaded machine's ten frames a second pass as sixty do.
wait_log() {
    local pattern=$1 count=${2:-1} why=${3:-"no line matching '$1' in the log"}
    for _ in $(seq 600); do
        [ "$(log_count "$pattern")" -ge "$count" ] && return 0
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    [ "$(log_count "$pattern")" -ge "$count" ] && return 0
    fail "$why"
}

# Clicks the interface pixel $2,$3 of the 1280 x 720 window until the window logs a click on an
# element whose path matches $1: a menu still sliding in lets a click go past it, which a click a
# moment later does not. The pointer is moved twice: a move made while the game still holds the
# cursor for looking around (the frame a pause menu opens) does not place it. A click that lands on
# another element fails at once, since it has done something else.
click_element() {
    local pattern="^window: clicked $1\$" before others
    before=$(log_count "$pattern")
    others=$(log_count "^window: clicked ")
    for _ in $(seq 20); do
        xdotool mousemove --window "$win" "$2" "$3"; sleep 0.3
        xdotool mousemove --window "$win" "$2" "$3"; sleep 0.2
        xdotool click --window "$win" 1
        for _ in $(seq 30); do
            if [ "$(log_count "^window: clicked ")" -gt "$others" ]; then
                # Counted after the other lines, so that a line written in between is not missed.
                [ "$(log_count "$pattern")" -gt "$before" ] && return 0
                fail "the click at $2,$3 for $1 landed on $(grep '^window: clicked ' "$work/$run.log" | tail -n1)"
            fi
            sleep 0.1
        done
    done
    fail "no click on $1 at $2,$3"
}

# Presses the key $1 until the pause toggles to time scale $2 (0 paused, 1 playing): a press in the
# level's first frames, before the pause menu listens, goes unanswered.
key_for_time_scale() {
    local pattern="^time scale: $2\$" before
    before=$(log_count "$pattern")
    for _ in $(seq 10); do
        xdotool key --window "$win" "$1"
        for _ in $(seq 50); do
            if [ "$(log_count "$pattern")" -gt "$before" ]; then
                # The cursor is freed or taken at the end of that frame: let it happen.
                sleep 0.3
                return 0
            fi
            sleep 0.1
        done
    done
    fail "$1 did not set the time scale to $2"
}

# Waits for the program to end by itself (up to a minute), then for its exit code: 0 or a failure.
wait_exit() {
    for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then kill $pid; fail "${1:-the program did not end}"; fi
    wait $pid
    status=$?
    [ $status -eq 0 ] || fail "exit code $status"
}

# Ends a run that has nothing more to show: SIGTERM, which SDL turns into the same quit event a
# window manager's close button sends; the program must exit cleanly, with its summary and dump.
end_game() {
    kill -TERM $pid 2>/dev/null
    wait_exit "the program did not end when told to"
}

# Starts zsiege with the given options as run $run, logging to $work/$run.log; sets $pid and $win
# (its window, focused) once the first frame is on screen, or fails.
start_game() {
    "$zsiege" "$@" > "$work/$run.log" 2>&1 &
    pid=$!
    win=$(timeout 60 bash -c "$(declare -f window_of); window_of $pid")
    [ -n "$win" ] || fail "no window appeared"
    wait_log "^window: first frame shown$" 1 "the window showed no frame"
    xdotool windowfocus --sync "$win" 2>/dev/null
}
