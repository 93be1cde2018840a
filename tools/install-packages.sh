#!/usr/bin/env bash
# Installs the Debian packages of a package list (default: tools/debian-packages.txt) that are not
# installed yet. Does nothing, and needs no network or root, when every package is present. Runs
# apt-get directly as root (CI) and through sudo otherwise; never asks a question.
set -euo pipefail

list="${1:-$(dirname "$0")/debian-packages.txt}"

missing=()
while read -r line; do
    pkg="${line%%#*}"
    pkg="${pkg//[[:space:]]/}"
    [[ -z "$pkg" ]] && continue
    # "ii" is installed; a package that was removed but left its configuration files behind is
    # still listed by dpkg-query -W, so the status has to be read, not just the exit code.
    status="$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)"
    [[ "$status" == ii* ]] || missing+=("$pkg")
done < "$list"

if (( ${#missing[@]} == 0 )); then
    exit 0
fi

echo "Installing missing Debian packages: ${missing[*]}"
if (( EUID == 0 )); then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "error: these packages are missing and there is no sudo to install them: ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
