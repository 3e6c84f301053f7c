#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, ASan and UBSan (tree
# build-fuzz/, apart from the normal build) and runs each one for a bounded
# time, seeded from assets/ and fuzz/seeds/.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#       SECONDS  time per target (default 60)
#       TARGET   ProgressRecordFuzz, PreferencesFuzz, AssetFuzz (default: all, one after another)
#   ARENA_FUZZ_RUNS=N   stop each target after N executions instead (SECONDS still bounds it)
#   ARENA_JOBS=N        build jobs (default: all cores)
#
# A crash, leak, hang (over 10 s for one input) or memory blow-up (over
# 2 GB) stops the target; the input that caused it is left in
# build-fuzz/findings/ and the script exits 1. New inputs found while
# fuzzing are kept in build-fuzz/corpus/TARGET for the next run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(ProgressRecordFuzz PreferencesFuzz AssetFuzz)
jobs=${ARENA_JOBS:-$(nproc)}
dir="$root/build-fuzz"

# clang and its fuzzer runtime are for this script only; the normal build
# uses g++.
"$root/scripts/install-deps.sh"
if ! command -v clang++-14 >/dev/null 2>&1 || ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "fuzz: installing clang-14 and libclang-rt-14-dev"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang-14 libclang-rt-14-dev
fi

flags=(-DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo
       -DARENA_BUILD_TESTS=OFF -DARENA_BUILD_BENCH=OFF -DARENA_BUILD_FUZZ=ON
       "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
       "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined")
if command -v ccache >/dev/null 2>&1; then
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root"
fi
cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" --target "${targets[@]}"

# Seeds per target: the shipped assets are valid JSON of every kind the
# loaders read; the record seeds are stored progress of a fresh and of a
# played game.
seeds_for() {
  case "$1" in
    ProgressRecordFuzz) echo "$root/fuzz/seeds/progress" ;;
    PreferencesFuzz) echo "$root/fuzz/seeds/preferences $root/assets/Config" ;;
    AssetFuzz) echo "$root/assets" ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0
for target in "${targets[@]}"; do
  corpus="$dir/corpus/$target"
  findings="$dir/findings/$target"
  mkdir -p "$corpus" "$findings"
  runs=()
  [ -z "${ARENA_FUZZ_RUNS:-}" ] || runs=(-runs="$ARENA_FUZZ_RUNS")
  echo "fuzz: $target for at most ${seconds}s${ARENA_FUZZ_RUNS:+ or $ARENA_FUZZ_RUNS runs}"
  # shellcheck disable=SC2046
  if ! "$dir/fuzz/$target" -max_total_time="$seconds" "${runs[@]}" -timeout=10 -rss_limit_mb=2048 \
       -malloc_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
       "$corpus" $(seeds_for "$target"); then
    echo "fuzz: $target FAILED; the input is in $findings" >&2
    failed=1
  fi
done
exit $failed
