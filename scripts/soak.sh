#!/usr/bin/env bash
# Plays many seeded matches headless from fresh stores and checks that they
# end, log no error, add up to the stored progress, and replay byte for byte.
#   scripts/soak.sh [MATCHES] [SEED] [SHARDS]   (default: 200 matches, seed 1, 4 shards)
# The matches are split over SHARDS processes with seeds SEED, SEED+1, ...,
# each from a fresh store (so each begins with the tutorial); the first
# shard is played a second time alongside to check the replay. Reports are
# kept in build/soak/. ARENA_BIN overrides the program (default build/arena).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
matches=${1:-200}
seed=${2:-1}
shards=${3:-4}
arena=${ARENA_BIN:-$root/build/arena}
if [[ ! -x "$arena" ]]; then
  ARENA_JOBS=${ARENA_JOBS:-3} "$root/scripts/build.sh" release >/dev/null
fi
out="$root/build/soak"
rm -rf "$out"
mkdir -p "$out"

per=$(( (matches + shards - 1) / shards ))
pids=()
start=$(date +%s)
for ((i = 0; i < shards; i++)); do
  n=$(( matches - i * per < per ? matches - i * per : per ))
  (( n > 0 )) || break
  "$arena" --headless --matches "$n" --seed $((seed + i)) --prefs "$out/shard$i.json" \
    --report "$out/shard$i.jsonl" >"$out/shard$i.out" 2>&1 &
  pids+=($!)
done
"$arena" --headless --matches "$per" --seed "$seed" --prefs "$out/replay.json" \
  --report "$out/replay.jsonl" >"$out/replay.out" 2>&1 &
pids+=($!)
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
echo "soak: $matches matches in ${#pids[@]} processes, $(( $(date +%s) - start )) s of wall time"
for f in "$out"/shard*.out; do grep '^matches:' "$f" | sed "s|^|soak: $(basename "$f" .out): |"; done
if (( failed )); then
  grep -h "error" "$out"/*.out | head -20 >&2
  echo "soak: a run failed (logs in $out)" >&2
  exit 1
fi
for f in "$out"/shard*.json "$out"/replay.json; do "$arena" progress show --prefs "$f" >"${f%.json}.progress"; done
cmp -s "$out/shard0.jsonl" "$out/replay.jsonl" || { echo "soak: the same seed gave another report" >&2; exit 1; }
cmp -s "$out/shard0.progress" "$out/replay.progress" || { echo "soak: the same seed stored other progress" >&2; exit 1; }

python3 - "$out" <<'PY'
import glob, json, sys
problems, battles, total = [], [], 0
for report in sorted(glob.glob(sys.argv[1] + "/shard*.jsonl")):
    lines = [json.loads(l) for l in open(report)]
    stored = json.load(open(report[:-6] + ".progress"))
    total += len(lines)
    for before, after in zip(lines, lines[1:]):
        if after["money_before"] != before["money_after"]:
            problems.append(f"{report}: match {after['match']}: money does not carry over")
        if not before["tutorial"] and before["outcome"] == "loss" and after["level"] != before["level"]:
            problems.append(f"{report}: match {after['match']}: a loss did not replay {before['level']}")
    last = lines[-1]
    wins = sum(1 for l in lines if l["outcome"] == "win" and not l["tutorial"])
    if stored["Money"] != last["money_after"]: problems.append(f"{report}: stored Money differs")
    if stored["LevelIndex"] != last["level_index_after"]: problems.append(f"{report}: stored LevelIndex differs")
    if stored["FakeLevelIndex"] != wins: problems.append(f"{report}: FakeLevelIndex is not the wins")
    battles += [l for l in lines if not l["tutorial"]]
wins = sum(1 for l in battles if l["outcome"] == "win")
secs = sorted(l["game_seconds"] for l in battles)
print(f"soak: {total} matches ({len(battles)} battles): {wins} won, {len(battles) - wins} lost, "
      f"{sum(1 for l in battles if l['hard'])} hard")
if secs:
    print(f"soak: battle length {secs[0]:.1f} to {secs[-1]:.1f} s, median {secs[len(secs) // 2]:.1f} s; "
          f"{sum(l['conversions'] for l in battles)} conversions")
levels = {}
for l in battles:
    w = levels.setdefault(l["level"] + (" (hard)" if l["hard"] else ""), [0, 0])
    w[0 if l["outcome"] == "win" else 1] += 1
for name in sorted(levels): print(f"soak:   {name}: {levels[name][0]} won, {levels[name][1]} lost")
for p in problems: print("soak: " + p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "soak: passed (the first shard replayed byte for byte)"
