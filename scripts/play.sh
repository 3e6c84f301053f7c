#!/usr/bin/env bash
# Sets up a fresh machine, builds the game and plays it. Arguments go to arena.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
exec "$root/build/arena" "$@"
