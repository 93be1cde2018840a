#!/bin/bash
# bench/callgrind.sh — instructions per frame of the level frame and of the limit, counted by
# callgrind: the same on a busy machine as on an idle one, so figures compare across runs and
# machines of one architecture where timings do not.
#
# Usage: bench/callgrind.sh [BUILD_DIR]   (default build; needs valgrind)
# Environment: FRAMES (measured frames per run, 60), NS ("250 500 1000 2000 4000 10000"), JOBS (runs at
# once, 3), KEEP (a folder to keep the callgrind files in, for callgrind_annotate).
# Only the measured frames are counted (--toggle-collect on the functions that run them), after
# the benchmark's 60 frames of warm-up. Prints one Markdown table of millions of instructions per
# frame: ours with the template's colliders, ours without them, the limit, and their ratios.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
bench="$build/bench/bench_frame"
FRAMES=${FRAMES:-60}
NS=${NS:-"250 500 1000 2000 4000 10000"}
JOBS=${JOBS:-3}
[ -x "$bench" ] || { echo "callgrind.sh: $bench is missing: build the benchmarks first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind is not installed" >&2; exit 2; }

out=${KEEP:-$(mktemp -d)}
mkdir -p "$out"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$out"' EXIT
export XDG_CACHE_HOME="$out/cache" ZS_BENCH_FRAMES=$FRAMES

run() {  # name filter toggle
	valgrind --tool=callgrind --callgrind-out-file="$out/$1.cg" --toggle-collect="$3" \
		"$bench" --benchmark_filter="$2" >/dev/null 2>"$out/$1.log"
}
for n in $NS; do
	run "ours-$n" "BM_LevelFrame/zombies:$n/colliders:1/" '*measure(*' &
	run "bare-$n" "BM_LevelFrame/zombies:$n/colliders:0/" '*measure(*' &
	run "limit-$n" "BM_Limit/zombies:$n/" '*measureLimit*' &
	while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
done
wait

mi() { awk -v f="$FRAMES" '/^summary:/ { printf "%.1f", $2 / f / 1e6 }' "$out/$1.cg"; }
echo "Millions of instructions per frame (callgrind, $FRAMES warm frames)"
echo
echo "| N | ours | ours, no colliders | the limit | ours / limit | colliders / none |"
echo "|---|---|---|---|---|---|"
for n in $NS; do
	o=$(mi "ours-$n") b=$(mi "bare-$n") l=$(mi "limit-$n")
	awk -v n="$n" -v o="$o" -v b="$b" -v l="$l" 'BEGIN { printf "| %d | %.1f | %.1f | %.1f | %.2f | %.2f |\n", n, o, b, l, o / l, o / b }'
done
first=${NS%% *} last=${NS##* }
awk -v a="$(mi "ours-$first")" -v z="$(mi "ours-$last")" -v la="$(mi "limit-$first")" -v lz="$(mi "limit-$last")" \
	-v f="$first" -v t="$last" 'BEGIN { printf "\ngrowth %d -> %d zombies: ours %.1f, limit %.1f\n", f, t, z / a, lz / la }'
