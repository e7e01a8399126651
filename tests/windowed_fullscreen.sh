#!/usr/bin/env bash
# F11 into fullscreen and out again in a real window: the window comes back to its windowed
# size at once, and so does the picture (the last frame, written at exit, is the window's
# size, not the screen's). Runs on an Xvfb of its own, larger than the window, so nothing
# else takes the keys. Skipped (77) without Xvfb or xdotool.
set -u
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77
bin=$1
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # the GL driver, as in windowed_smoke.sh
dir=$(mktemp -d)
xvfb_pid= pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { cat "$dir/out.log"; echo "windowed_fullscreen: $*"; exit 1; }

. "$(dirname "$0")/private_xvfb.sh"
start_private_xvfb "$dir/xvfb.log" || exit 1

SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$dir/config" \
  "$bin" --seconds 600 --seed 3 --window 540x960 --data-dir "$dir/data" --raster-cache "$dir/cache" \
  --screenshot "$dir/shot.png" >"$dir/out.log" 2>&1 &
pid=$!
await() { timeout "$2" grep -m1 -q -- "$1" <(tail -n +1 -f "$dir/out.log"); }
wid=$(timeout 60 xdotool search --sync --pid "$pid" --name '^Delvora$' | head -1)
[ -n "$wid" ] || fail "no window"
# Keys sent before the game's first frame are not seen: press until the log answers, waiting
# long enough each time that a press that was seen is never pressed again.
await 'started, data in' 60 || fail "the game did not start"
for _ in $(seq 10); do
  xdotool windowfocus --sync "$wid" key F11 2>/dev/null
  await 'output now 1200x2000' 5 && break
done
grep -q 'output now 1200x2000' "$dir/out.log" || fail "F11 did not go fullscreen"
xdotool windowfocus --sync "$wid" key F11 2>/dev/null
# The picture follows the window back: its output is the windowed size again.
await 'output now 540x960' 30 || fail "out of fullscreen, the picture kept the fullscreen size"
await 'prewarm for 540x960' 60 || fail "no frames at the windowed size"
kill -TERM "$pid"  # SDL makes it a quit: the last frame is written
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "exit status $rc"
python3 - "$dir/shot.png" <<'PY' || fail "the last frame is not the window's size"
import struct, sys
d = open(sys.argv[1], 'rb').read()
w, h = struct.unpack('>II', d[16:24])
sys.exit(0 if (w, h) == (540, 960) else print("last frame %dx%d" % (w, h)) or 1)
PY
exit 0
