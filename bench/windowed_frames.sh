#!/usr/bin/env bash
# Frame times of windowed automatic digs under a private Xvfb, against a bare SDL2 loop on the
# same renderer in the same run; cold and warm start; start-up to the first frame and to the
# interactive title; resident memory; rasters made after start-up; the slowest frames' breakdown.
#   bench/windowed_frames.sh [BUILD_DIR] [DIGS]
# Figures come from --frame-stats (time between presented frames). The machine's load is
# printed with them: shared machines make the absolute numbers move, the ratios less so.
set -euo pipefail
build=${1:-build/release}
digs=${2:-1}
bin=$build/delvora
bare=$build/bench/BareLoopBench
[ -x "$bin" ] && [ -x "$bare" ] || { echo "build $bin and $bare first" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/setup installs it)" >&2; exit 2; }

# DELVORA_BENCH_CPUS=5-8 pins every run to those cores (default: where the script itself runs).
pin=()
[ -n "${DELVORA_BENCH_CPUS:-}" ] && command -v taskset >/dev/null && pin=(taskset -c "$DELVORA_BENCH_CPUS")

tmp=$(mktemp -d)
xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
. "$(dirname "$0")/../tests/private_xvfb.sh"
start_private_xvfb "$tmp/xvfb.log" || exit 1
export SDL_AUDIODRIVER=dummy

field() { python3 -c "import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])" "$1" "$2"; }
row() {  # label json
  python3 - "$1" "$2" <<'PY'
import json, sys
j = json.load(open(sys.argv[2]))
firsts = j.get("scene_first_frames_ms", [])
late25 = j["frames_over_25ms"] - sum(1 for v in firsts[1:] if v > 25)
print(f"| {sys.argv[1]} | {j['frames']} | {j['p50_ms']:.1f} | {j['p90_ms']:.1f} | {j['p99_ms']:.1f} | "
      f"{j['max_ms']:.1f} | {j['frames_over_25ms']} ({late25}) | {j['frames_over_50ms']} | {j['rasters_after_startup']} |")
PY
}
# The slowest frames after the scenes' first, with the phase and the work that took their time.
slowest() {  # label json
  python3 - "$1" "$2" <<'PY'
import json, sys
j = json.load(open(sys.argv[2]))
late = [f for f in j.get("slowest_frames", []) if not f["scene_first"]][:5]
print(f"slowest frames of {sys.argv[1]}:")
for f in late:
    phases = ", ".join(f"{k} {v:.1f}" for k, v in f["phases_ms"].items() if v >= 0.5)
    work = ", ".join(f"{k} {w['ms']:.1f} ({w['count']})" for k, w in f["work"].items() if k != "render")
    print(f"  frame {f['frame']}: {f['ms']:.1f} ms = {phases}" + (f"; of which {work}" if work else ""))
PY
}
# Start-up and memory figures of a run: first frame, interactive title, RSS at the title and at exit.
startup() {  # label json
  python3 - "$1" "$2" <<'PY'
import json, sys
j = json.load(open(sys.argv[2]))
g = lambda k: f"{j[k]:.0f}" if k in j else "-"
print(f"| {sys.argv[1]} | {g('first_frame_ms')} | {g('interactive_title_ms')} | {g('rss_at_title_mb')} | "
      f"{g('rss_at_exit_mb')} | {g('rss_peak_mb')} |")
PY
}

echo "load: $(uptime)"
echo
echo "| run | frames | p50 ms | p90 ms | p99 ms | max ms | > 25 ms (after scenes' first) | > 50 ms | rasters after start-up |"
echo "|---|---|---|---|---|---|---|---|---|"
for size in 540x960 1080x1920; do
  cache=$tmp/cache-$size
  # Cold: an empty raster cache; warm: the second start at the same size.
  for start in cold warm; do
    "${pin[@]}" "$bin" --ads fill --auto-digs "$digs" --window "$size" --seed 7 --data-dir "$tmp/data-$size-$start" \
      --raster-cache "$cache" --frame-stats "$tmp/$size-$start.json" >"$tmp/$size-$start.log" 2>&1 ||
      { tail -5 "$tmp/$size-$start.log" >&2; exit 1; }
    row "$size game, $digs dig(s), $start start" "$tmp/$size-$start.json"
  done
  # No disk cache at all: every start rasterises everything (the memory baseline).
  "${pin[@]}" "$bin" --ads fill --auto-digs "$digs" --window "$size" --seed 7 --data-dir "$tmp/data-$size-none" \
    --raster-cache none --frame-stats "$tmp/$size-none.json" >"$tmp/$size-none.log" 2>&1 ||
    { tail -5 "$tmp/$size-none.log" >&2; exit 1; }
  row "$size game, $digs dig(s), no raster cache" "$tmp/$size-none.json"
  frames=$(field "$tmp/$size-warm.json" frames)
  for layers in 3 6; do
    "${pin[@]}" "$bare" "$size" "$layers" "$frames" "$tmp/$size-bare$layers.json"
    row "$size bare loop, $layers layers" "$tmp/$size-bare$layers.json"
  done
  python3 - "$tmp/$size-warm.json" "$tmp/$size-bare3.json" "$tmp/$size-bare6.json" "$size" <<'PY'
import json, sys
g, b3, b6 = (json.load(open(p)) for p in sys.argv[1:4])
print(f"|  ratio {sys.argv[4]} warm game / bare 3 layers: p50 {g['p50_ms']/b3['p50_ms']:.2f}, "
      f"p99 {g['p99_ms']/b3['p99_ms']:.2f}; / bare 6 layers: p50 {g['p50_ms']/b6['p50_ms']:.2f}, "
      f"p99 {g['p99_ms']/b6['p99_ms']:.2f} |||||||||")
PY
done
echo
for size in 540x960 1080x1920; do
  slowest "$size warm" "$tmp/$size-warm.json"
done
echo
echo "| start | first presented frame ms | interactive title ms | RSS at title MB | RSS at exit MB | peak RSS MB |"
echo "|---|---|---|---|---|---|"
for size in 540x960 1080x1920; do
  for start in cold warm none; do startup "$size game, $start raster cache" "$tmp/$size-$start.json"; done
  startup "$size bare SDL2 window" "$tmp/$size-bare3.json"
done
echo
# Ten digs at a fixed size after a warm-up start: what start-up did not already raster.
"${pin[@]}" "$bin" --ads fill --auto-digs 10 --window 540x960 --seed 7 --data-dir "$tmp/data-ten" \
  --raster-cache "$tmp/cache-540x960" --frame-stats "$tmp/ten.json" >"$tmp/ten.log" 2>&1 ||
  { tail -5 "$tmp/ten.log" >&2; exit 1; }
"${pin[@]}" "$bin" --ads fill --auto-digs 10 --window 540x960 --seed 7 --data-dir "$tmp/data-ten-none" \
  --raster-cache none --frame-stats "$tmp/ten-none.json" >"$tmp/ten-none.log" 2>&1 ||
  { tail -5 "$tmp/ten-none.log" >&2; exit 1; }
echo "rasters made after start-up during 10 digs at 540x960 (warm): $(field "$tmp/ten.json" rasters_after_startup)"
row "540x960 game, 10 digs, warm" "$tmp/ten.json"
startup "540x960 game, 10 digs, warm raster cache" "$tmp/ten.json"
startup "540x960 game, 10 digs, no raster cache" "$tmp/ten-none.json"
echo "load: $(uptime)"
