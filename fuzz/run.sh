#!/usr/bin/env bash
# Runs every fuzz target for a bounded time: fuzz/run.sh BUILD_DIR SECONDS_PER_TARGET
# Each target's corpus lives in BUILD_DIR/corpus/<target>, seeded from data/ (and fuzz/seeds/);
# what a run found (crashes, leaks, timeouts) is written next to it as crash-*, leak-*, timeout-*.
# The executions of each target are summed up in BUILD_DIR/fuzz-stats.txt.
set -euo pipefail
build="$1"
seconds="${2:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
data="$here/../data"

seed() {  # seed TARGET FILES...
    local corpus="$build/corpus/$1"
    shift
    mkdir -p "$corpus"
    for f in "$@"; do [[ -f "$f" ]] && cp -n "$f" "$corpus/$(basename "$(dirname "$f")")-$(basename "$f")"; done
    if [[ -d "$here/seeds/$(basename "$corpus")" ]]; then cp -n "$here/seeds/$(basename "$corpus")"/* "$corpus/"; fi
}
seed fuzz_scene "$data"/scenes/*.json
seed fuzz_scene_run "$data"/scenes/*.json
seed fuzz_template "$data"/templates/*.json
seed fuzz_animator "$data"/animators/*.json
seed fuzz_buildlist "$data"/build.json
seed fuzz_deployment "$data"/deployment.json
seed fuzz_inputscript
seed fuzz_settings
seed fuzz_navcache

export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export XDG_CACHE_HOME="$build/fuzz-home/cache" XDG_DATA_HOME="$build/fuzz-home/data"
# intercept_tls_get_addr=0: see the Makefile (the leak checker dying at exit on a misread TLS block).
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
unset DISPLAY WAYLAND_DISPLAY
: > "$build/fuzz-stats.txt"
status=0
targets="${FUZZ_TARGETS:-fuzz_scene fuzz_template fuzz_animator fuzz_buildlist fuzz_inputscript fuzz_settings \
    fuzz_deployment fuzz_scene_run fuzz_navcache}"
for target in $targets; do
    log="$build/corpus/$target.log"
    echo "fuzz: $target for ${seconds} s"
    # The JSON tokens help every target but the baked navigation mesh, which is binary.
    dict=(-dict="$here/json.dict")
    [[ "$target" == fuzz_navcache ]] && dict=()
    if ! (cd "$build/corpus" && "../fuzz/$target" "${dict[@]}" -max_total_time="$seconds" -timeout=20 \
              -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$target-" "$target") \
              > "$log" 2>&1; then
        echo "fuzz: $target FAILED (see $log)"
        tail -n 30 "$log"
        status=1
    fi
    runs="$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')"
    echo "$target ${runs:-0}" | tee -a "$build/fuzz-stats.txt"
done
exit $status
