#!/usr/bin/env bash
# Checks that no include in src/ points to a layer above the file's own:
#   platform < data < framework < game (every other folder of src/) < app
# The link step catches a call the wrong way; this catches an include that
# only uses a header (an inline function, a type) before it ever links.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/src"

rank() {
  case "$1" in
    platform) echo 0 ;;
    data) echo 1 ;;
    framework) echo 2 ;;
    app) echo 4 ;;
    *) echo 3 ;;
  esac
}

problems=0
while IFS= read -r line; do
  file=${line%%:*}
  rest=${line#*:}
  lineno=${rest%%:*}
  target=$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"$rest")
  top=${target%%/*}
  # Only includes of the project's own folders ("platform/...", "flow/...").
  [ -d "$top" ] || continue
  [ "$top" = "$target" ] && continue
  own=${file%%/*}
  if [ "$(rank "$top")" -gt "$(rank "$own")" ]; then
    echo "src/$file:$lineno: includes \"$target\", a layer above $own" >&2
    problems=$((problems + 1))
  fi
done < <(grep -rnE '^\s*#\s*include\s*"' --include='*.h' --include='*.cpp' . | sed 's|^\./||')

if [ "$problems" -gt 0 ]; then
  echo "check-layers: $problems include(s) point to a layer above" >&2
  exit 1
fi
echo "check-layers: every include points to its own layer or one below"
