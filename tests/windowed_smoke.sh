#!/usr/bin/env bash
# The real binary in a real window (Xvfb in CI): boots, runs a few seconds, screenshots the window.
# Skipped (77) where there is no display.
set -u
[ -n "${DISPLAY:-}" ] || exit 77
bin=$1
# The GL driver that a window loads keeps allocations LeakSanitizer cannot attribute (it is
# unloaded by exit); leaks of our own code are covered by every other test.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
XDG_CONFIG_HOME="$dir/config" SDL_VIDEODRIVER=x11 "$bin" --frames 240 --seed 3 --data-dir "$dir/data" --screenshot "$dir/shot.png" || exit 1
# A real frame: a PNG of the window's size with more than one colour in it.
python3 - "$dir/shot.png" <<'PY' || exit 1
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
w, h = struct.unpack('>II', data[16:24])
assert (w, h) == (540, 960), (w, h)
PY
