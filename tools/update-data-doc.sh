#!/bin/bash
# Rewrites the component reference of docs/data.md (from its "## Component reference" line to the
# end) with what `zsiege --data-doc` prints from the type registry; the hand-written part above it
# stays as it is. Usage: tools/update-data-doc.sh [BUILD_DIR]  (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
zsiege="$build/zsiege/zsiege"
page="$root/docs/data.md"
reference=$(mktemp)
trap 'rm -f "$reference"' EXIT
# The reference is written even when meanings are missing, so the new fields show where to add them.
status=0
"$zsiege" --data-doc "$root/docs/data-fields.json" >"$reference" || status=$?
line=$(grep -n -m1 -x '## Component reference' "$page" | cut -d: -f1)
{ head -n $((line - 1)) "$page"; cat "$reference"; } >"$page.new"
mv "$page.new" "$page"
exit $status
