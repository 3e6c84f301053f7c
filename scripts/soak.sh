#!/usr/bin/env bash
# Plays many seeded matches headless from a fresh store, twice, and checks
# that they end, log no error, add up to the stored progress and replay
# byte for byte.
#   scripts/soak.sh [MATCHES] [SEED]     (default: 200 matches, seed 1)
# The report of the first run is kept as soak-report.jsonl in the build tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
matches=${1:-200}
seed=${2:-1}
arena="$root/build/arena"
if [[ ! -x "$arena" ]]; then
  ARENA_JOBS=${ARENA_JOBS:-3} "$root/scripts/build.sh" release >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for run in first again; do
  echo "soak: $matches matches, seed $seed ($run run)"
  if ! "$arena" --headless --matches "$matches" --seed "$seed" --prefs "$work/$run.json" \
      --report "$work/$run.jsonl" >"$work/$run.out" 2>&1; then
    tail -n 20 "$work/$run.out"
    echo "soak: the $run run failed" >&2
    exit 1
  fi
  grep '^matches:' "$work/$run.out"
  "$arena" progress show --prefs "$work/$run.json" >"$work/$run.progress"
done
cp "$work/first.jsonl" "$root/build/soak-report.jsonl"

cmp -s "$work/first.jsonl" "$work/again.jsonl" || { echo "soak: the same seed gave another report" >&2; exit 1; }
cmp -s "$work/first.progress" "$work/again.progress" || { echo "soak: the same seed stored other progress" >&2; exit 1; }

python3 - "$work/first.jsonl" "$work/first.progress" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
stored = json.load(open(sys.argv[2]))
problems = []
for before, after in zip(lines, lines[1:]):
    if after["money_before"] != before["money_after"]:
        problems.append(f"match {after['match']}: money {after['money_before']} after {before['money_after']}")
    if not before["tutorial"] and before["outcome"] == "loss" and after["level"] != before["level"]:
        problems.append(f"match {after['match']}: a loss did not replay {before['level']}")
last = lines[-1]
if stored["Money"] != last["money_after"]: problems.append("stored Money differs from the report")
if stored["LevelIndex"] != last["level_index_after"]: problems.append("stored LevelIndex differs from the report")
wins = sum(1 for l in lines if l["outcome"] == "win" and not l["tutorial"])
if stored["FakeLevelIndex"] != wins: problems.append(f"FakeLevelIndex {stored['FakeLevelIndex']}, {wins} wins")
battles = [l for l in lines if not l["tutorial"]]
secs = sorted(l["game_seconds"] for l in battles)
print(f"soak: {len(lines)} matches, {wins} won, {len(battles) - wins} lost, "
      f"{sum(1 for l in battles if l['hard'])} hard; money {lines[0]['money_before']} -> {last['money_after']}")
if secs:
    print(f"soak: battle length {secs[0]:.1f} .. {secs[-1]:.1f} s (median {secs[len(secs)//2]:.1f} s), "
          f"{sum(l['conversions'] for l in battles)} conversions")
levels = {}
for l in battles:
    w = levels.setdefault(l["level"] + (" (hard)" if l["hard"] else ""), [0, 0])
    w[0 if l["outcome"] == "win" else 1] += 1
for name in sorted(levels): print(f"soak:   {name}: {levels[name][0]} won, {levels[name][1]} lost")
for p in problems: print("soak: " + p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "soak: passed (reports and progress identical on replay)"
