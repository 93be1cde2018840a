#!/usr/bin/env bash
# The README's commands run as written: every line of its ```sh blocks except the `make` ones
# (those install packages and build) runs in a scratch folder, with `zsiege` the program under
# test, no display (windowed runs draw offscreen or fall back to the headless demo) and settings
# kept in the scratch folder. Fails, naming the line, when one exits with a status other than 0.
#   commands.sh ZSIEGE README WORKDIR
set -u
zsiege_bin=$(realpath "$1")
readme=$(realpath "$2")
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
export XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

# The lines of the ```sh blocks, one command each (a command never spans lines there).
mapfile -t lines < <(awk '/^```sh$/ {inside = 1; next} /^```/ {inside = 0} inside' "$readme")
ran=0
failed=0
for line in "${lines[@]}"; do
    case "$line" in
        "" | "#"* | make\ *) continue ;;
    esac
    ran=$((ran + 1))
    log="$work/command-$ran.log"
    # `zsiege` in a line is the program under test.
    bash -c "zsiege() { '$zsiege_bin' \"\$@\"; }; $line" >"$log" 2>&1
    status=$?
    if [ $status -ne 0 ]; then
        echo "FAILED (status $status): $line"
        tail -n 5 "$log" | sed 's/^/    /'
        failed=$((failed + 1))
    else
        echo "ok: $line"
    fi
done
if [ $ran -eq 0 ]; then
    echo "no commands found in $readme"
    exit 1
fi
echo "$ran commands, $failed failed"
[ $failed -eq 0 ]
