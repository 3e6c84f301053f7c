#!/usr/bin/env bash
# Sets up a fresh machine, builds the game (the program only, not the tests
# or benchmarks) and plays it. Arguments go to arena.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
echo "play: building arena (the first build takes a few minutes)..."
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "$root/scripts/build.sh" release arena >"$log" 2>&1; then
  cat "$log" >&2
  echo "play: the build failed (the lines above say why)" >&2
  exit 1
fi
rm -f "$log"
trap - EXIT
exec "$root/build/arena" "$@"
