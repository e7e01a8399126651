#!/usr/bin/env bash
# The real binary in a real window takes real keys: P from the X server pauses it (the log
# says so), which only the key controls the desktop shell wires can do. Skipped (77) without a
# display.
set -u
[ -n "${DISPLAY:-}" ] || exit 77
bin=$1
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # the GL driver, as in windowed_smoke.sh
dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
XDG_CONFIG_HOME="$dir/config" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  "$bin" --seconds 30 --seed 3 --data-dir "$dir/data" >"$dir/out.log" 2>&1 &
pid=$!
# By process: other tests may have a Delvora window open on the same display.
wid=$(timeout 60 xdotool search --sync --pid "$pid" --name '^Delvora$' | head -1)
[ -n "$wid" ] || { cat "$dir/out.log"; echo "no window"; exit 1; }
# Keys sent before the game's first frame are not seen: press until the log answers. Each
# press first gives the window the keyboard focus (another test's window may have taken it).
paused=0
while kill -0 "$pid" 2>/dev/null; do
  xdotool windowfocus --sync "$wid" key p 2>/dev/null
  # After a focus loss the card is already up and P resumes: either line is the key's doing.
  if grep -Eq '\] (paused|resumed)$' "$dir/out.log"; then paused=1; break; fi
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ "$paused" = 1 ] || { cat "$dir/out.log"; echo "P neither paused nor resumed the game"; exit 1; }
exit 0
