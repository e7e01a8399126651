#!/usr/bin/env bash
# A real window resized mid-dig by the X server, the way a drag does it (many sizes in a row):
# frames keep coming, the scene is prewarmed for the new size once it holds (not for every
# step of the drag), the dig ends normally with no error line, and the last frame at the new
# size shows no placeholder checker. Runs on an Xvfb of its own, large enough for 1080x1920.
# Skipped (77) without Xvfb or xdotool.
#   windowed_resize.sh DELVORA [KEEP_DIR]   (KEEP_DIR: keep the log, figures and screenshot)
set -u
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77
bin=$1
keep=${2:-}
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # the GL driver, as in windowed_smoke.sh
dir=$(mktemp -d)
xvfb_pid= pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$keep" ] && mkdir -p "$keep" && cp -r "$dir"/. "$keep"/
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { cat "$dir/out.log"; echo "windowed_resize: $*"; exit 1; }

. "$(dirname "$0")/private_xvfb.sh"
start_private_xvfb "$dir/xvfb.log" || exit 1

SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$dir/config" \
  "$bin" --ads fill --auto-digs 1 --seed 7 --window 540x960 --data-dir "$dir/data" --raster-cache "$dir/cache" \
  --frame-stats "$dir/stats.json" --screenshot "$dir/shot.png" >"$dir/out.log" 2>&1 &
pid=$!
# Blocks on the log rather than polling it.
await() { timeout "$2" grep -m1 -q -- "$1" <(tail -n +1 -f "$dir/out.log"); }
wid=$(timeout 60 xdotool search --sync --pid "$pid" --name '^Delvora$' | head -1)
[ -n "$wid" ] || fail "no window"
await 'auto dig 1: digging' 120 || fail "the dig never started"

# The drag: 540x960 to 1080x1920 in steps of 20 px, one request each.
steps=0
for w in $(seq 560 20 1080); do
  xdotool windowsize "$wid" "$w" $((w * 16 / 9)) || fail "xdotool cannot resize the window"
  steps=$((steps + 1))
done
await 'prewarm for 1080x1920 in' 120 || fail "no prewarm for the new size came in"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "exit status $rc"
grep -q '^total: 1 of 1 digs' "$dir/out.log" || fail "the dig did not end normally"
! grep -q '\[error\]' "$dir/out.log" || fail "an error line"
prewarms=$(grep -c 'prewarming the scene for it' "$dir/out.log")
# Debounced: a drag through many sizes is not a whole-scene prewarm for each.
[ "$prewarms" -ge 1 ] && [ "$prewarms" -le $((steps / 4)) ] || fail "$prewarms scene prewarms for a drag of $steps sizes"
grep 'prewarm\|since the last resize settled' "$dir/out.log"
# Each size's raster list for its next start: the size left, and the new one with its larger classes.
for size in 540x960 1080x1920; do
  [ -s "$dir/cache/held-$size.txt" ] || fail "no raster list for $size"
done
largest() { awk '{ if ($2 > m) m = $2 } END { print m + 0 }' "$dir/cache/held-$1.txt"; }
[ "$(largest 1080x1920)" -gt "$(largest 540x960)" ] || fail "the 1080x1920 list has no larger rasters than the 540x960 one"
python3 - "$dir/shot.png" "$dir/stats.json" <<'PY' || fail "bad screenshot"
import json, struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
pos, idat, head = 8, b'', None
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR': head = struct.unpack('>IIBBBBB', body)
    if kind == b'IDAT': idat += body
    pos += 12 + n
w, h, depth, colour = head[:4]
assert (w, h) == (1080, 1920), (w, h)
assert depth == 8 and colour in (2, 6), head
bpp = 3 if colour == 2 else 4
raw, stride = zlib.decompress(idat), w * bpp
rows, prev = [], bytearray(stride)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
# The placeholder is a checker of pure magenta and black cells.
magenta = sum(1 for line in rows for i in range(0, stride, bpp) if line[i:i + 3] == b'\xff\x00\xff')
colours = len({bytes(line[i:i + 3]) for line in rows[::37] for i in range(0, stride, bpp * 37)})
assert magenta == 0, f'{magenta} placeholder pixels'
assert colours > 8, f'a flat frame ({colours} colours)'
s = json.load(open(sys.argv[2]))
print(f"whole run: frames {s['frames']}, p99 {s['p99_ms']:.1f} ms, max {s['max_ms']:.1f} ms, "
      f"over 50 ms {s['frames_over_50ms']}, rasters after start-up {s['rasters_after_startup']}")
PY
exit 0
