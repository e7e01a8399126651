#!/usr/bin/env bash
# The real binary: three automatic digs, then --replay-last plays the last one again and must
# end as recorded; the save is the same afterwards, and a data dir without a dig is refused.
set -euo pipefail
bin=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/delvora-replay-smoke.XXXXXX")
trap 'rm -rf "$dir"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
"$bin" --headless --ads fill --auto-digs 3 --data-dir "$dir/play" > "$dir/digs.txt"
last=$(grep '^dig 3:' "$dir/digs.txt")
save() { cat "$dir"/play/prefs.db* | sha256sum; }
before=$(save)
"$bin" --headless --ads fill --replay-last --data-dir "$dir/play" > "$dir/replay.txt"
grep -q ': as recorded$' "$dir/replay.txt" || { cat "$dir/replay.txt"; exit 1; }
# The playback's depth is the last dig's.
depth=$(sed -E 's/^dig 3: depth ([0-9]+)m.*/\1/' <<< "$last")
grep -q "^replay: depth ${depth}m," "$dir/replay.txt" || { echo "$last"; cat "$dir/replay.txt"; exit 1; }
after=$(save)
[ "$before" = "$after" ] || { echo "the playback changed the save"; exit 1; }
if "$bin" --headless --replay-last --data-dir "$dir/empty" 2> "$dir/err.txt"; then
  echo "a data dir without a dig was played"; exit 1
fi
grep -q 'no dig recorded yet' "$dir/err.txt" || { cat "$dir/err.txt"; exit 1; }
echo "replay smoke: ok"
