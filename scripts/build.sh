#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh [release|sanitize] [TARGET...]   (default: release, everything)
# ARENA_JOBS=N limits the parallel jobs; ARENA_WERROR=ON makes warnings
# errors in the release build too (the sanitize build always has them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
[ $# -gt 0 ] && shift
targets=("$@")
jobs=${ARENA_JOBS:-$(nproc)}

case "$kind" in
  release)  dir="$root/build";          flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DARENA_WERROR=${ARENA_WERROR:-OFF}") ;;
  sanitize) dir="$root/build-sanitize"; flags=(-DCMAKE_BUILD_TYPE=Debug -DARENA_SANITIZE=ON -DARENA_WERROR=ON -DARENA_BUILD_BENCH=OFF) ;;
  *) echo "build.sh: unknown build kind '$kind' (release or sanitize)" >&2; exit 2 ;;
esac

# ccache, when the machine has it, shares compiled objects between build
# trees and work trees (paths are taken relative to the tree's root).
if command -v ccache >/dev/null 2>&1; then
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root"
fi

cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$dir" -j "$jobs"
fi
