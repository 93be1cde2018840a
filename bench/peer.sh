#!/bin/bash
# bench/peer.sh — the level frame side by side with the Godot 3 peer, in one run: on one core,
# and ours once more using several cores for its parallel parts.
#
# Usage: bench/peer.sh [BUILD_DIR]        (BUILD_DIR defaults to build; it must hold bench/bench_frame)
# Environment: ROUNDS (3), FRAMES (300 measured frames per run, after 60 of warm-up), CORE (the
# core every one-core run is pinned to, 2), CORES (the cores of the all-cores run, 0-7), NS
# ("250 500 1000 2000 4000 10000"), PEER (the godot-chase folder; by default shared/peers/godot-chase beside
# the repository or beside its worktree folder), GODOT (godot3-server).
#
# Each round runs, for every N in turn: the peer in bodies mode (every pursuer with a capsule body
# and a sphere head in Godot's physics, the player's aim ray), our BM_LevelFrame with the
# template's colliders on one core and on CORES (ZS_BENCH_THREADS=0: the crowd step spread over
# them), without colliders, and BM_Limit (the hand-written loop, one core). Rounds interleave,
# so a slow spell of the machine hits every column alike; each cell is the median over the rounds
# of the runs' mean frame times (the peer's avg_frame_ms, our mean_ms: both count the frames with
# path-refresh bursts). Prints one Markdown table, the growth from the first
# size to the last and, when 2,000 is among the sizes, each size's frame over the one at 2,000.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
bench="$build/bench/bench_frame"
ROUNDS=${ROUNDS:-3}
FRAMES=${FRAMES:-300}
CORE=${CORE:-2}
CORES=${CORES:-0-7}
NS=${NS:-"250 500 1000 2000 4000 10000"}
if [ -z "${PEER:-}" ]; then
	# Beside the repository (../shared), or beside the folder of worktrees it sits in.
	for p in "$root/../shared/peers/godot-chase" "$root/../../shared/peers/godot-chase"; do
		[ -x "$p/run.sh" ] && PEER=$(cd "$p" && pwd) && break
	done
fi
PEER=${PEER:-$root/../shared/peers/godot-chase}
export GODOT=${GODOT:-godot3-server}

[ -x "$bench" ] || { echo "peer.sh: $bench is missing: build the benchmarks first" >&2; exit 2; }
[ -x "$PEER/run.sh" ] || { echo "peer.sh: no peer at $PEER (set PEER)" >&2; exit 2; }
command -v "$GODOT" >/dev/null || { echo "peer.sh: $GODOT is not installed (apt-get install godot3-server)" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Our runs keep their baked meshes apart from the user's.
export XDG_CACHE_HOME="$tmp/cache"
export ZS_BENCH_FRAMES=$FRAMES

# The mean_ms counter of the one benchmark a filter selects (Google Benchmark's CSV output).
ours() {  # filter [cores]
	ZS_BENCH_THREADS=$([ -n "${2:-}" ] && echo 0 || echo 1) taskset -c "${2:-$CORE}" "$bench" --benchmark_filter="$1" --benchmark_format=csv 2>/dev/null |
		awk -F, '/^name,/ { for (i = 1; i <= NF; i++) if ($i == "mean_ms" || $i == "\"mean_ms\"") c = i; next }
		         c && /^"BM_/ { print $c; exit }'
}

peer() {
	GODOT_CHASE_BODIES=1 taskset -c "$CORE" "$PEER/run.sh" "$1" "$FRAMES" 60 2>/dev/null |
		sed -n 's/.*avg_frame_ms=\([0-9.]*\).*/\1/p'
}

for round in $(seq "$ROUNDS"); do
	for n in $NS; do
		echo "round $round/$ROUNDS, N=$n" >&2
		echo "$n peer $(peer "$n")" >>"$tmp/runs"
		echo "$n ours $(ours "BM_LevelFrame/zombies:$n/colliders:1/")" >>"$tmp/runs"
		echo "$n cores $(ours "BM_LevelFrame/zombies:$n/colliders:1/" "$CORES")" >>"$tmp/runs"
		echo "$n bare $(ours "BM_LevelFrame/zombies:$n/colliders:0/")" >>"$tmp/runs"
		echo "$n limit $(ours "BM_Limit/zombies:$n/")" >>"$tmp/runs"
	done
done

median() {  # N column
	awk -v n="$1" -v k="$2" '$1 == n && $2 == k && $3 != "" { print $3 }' "$tmp/runs" | sort -g |
		awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "Mean frame, ms (median of $ROUNDS interleaved runs, $FRAMES frames each; one core: core $CORE, all cores: $CORES)"
echo
echo "| N | ours, one core | ours, all cores | ours, no colliders | the limit | peer (bodies) | ours / limit | peer / ours, one core | peer / ours, all cores | colliders / none |"
echo "|---|---|---|---|---|---|---|---|---|---|"
first=""
for n in $NS; do
	o=$(median "$n" ours) c=$(median "$n" cores) b=$(median "$n" bare) l=$(median "$n" limit) p=$(median "$n" peer)
	awk -v n="$n" -v o="$o" -v c="$c" -v b="$b" -v l="$l" -v p="$p" 'BEGIN {
		printf "| %d | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.1f | %.1f | %.2f |\n", n, o, c, b, l, p, o / l, p / o, p / c, o / b }'
	[ -z "$first" ] && first="$o $p $c"
	last="$o $p $c"
done
echo
awk -v f="$first" -v l="$last" -v a="${NS%% *}" -v z="${NS##* }" 'BEGIN {
	split(f, F, " "); split(l, L, " ");
	printf "growth %d -> %d zombies: ours %.1f (all cores %.1f), peer %.1f\n", a, z, L[1] / F[1], L[3] / F[3], L[2] / F[2] }'
if [[ " $NS " == *" 2000 "* ]]; then
	base=$(median 2000 ours) basec=$(median 2000 cores)
	for n in $NS; do
		[ "$n" -gt 2000 ] || continue
		awk -v n="$n" -v o="$(median "$n" ours)" -v c="$(median "$n" cores)" -v b="$base" -v bc="$basec" 'BEGIN {
			printf "ours(%d) / ours(2000): %.2f one core, %.2f all cores (linear: %.1f)\n", n, o / b, c / bc, n / 2000 }'
	done
fi
echo "load average when done: $(cut -d' ' -f1-3 /proc/loadavg)"
