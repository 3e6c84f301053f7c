#!/usr/bin/env bash
# Sets up a fresh machine, checks the layers' includes and the formatting,
# then builds and runs every test twice: in the normal build and under
# AddressSanitizer + UndefinedBehaviorSanitizer, both with warnings as errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${ARENA_JOBS:-$(nproc)}
"$root/scripts/install-deps.sh"

echo "== include layers =="
"$root/scripts/check-layers.sh"

echo "== formatting =="
"$root/scripts/check-format.sh"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ARENA_WERROR=ON

for kind in release sanitize; do
  echo "== $kind build =="
  "$root/scripts/build.sh" "$kind"
  dir="$root/build"; [ "$kind" = sanitize ] && dir="$root/build-sanitize"
  echo "== $kind tests =="
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
done
