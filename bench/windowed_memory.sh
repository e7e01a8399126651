#!/usr/bin/env bash
# Peak resident memory of windowed automatic digs against a bare SDL2 window on the same renderer
# in the same run, with the frame figures of the same runs, under a private Xvfb, pinned to four
# cores: a first start fills the raster cache, then second starts (warm cache) of each dig count.
#   bench/windowed_memory.sh [BUILD_DIR] [DIG COUNTS...]     (default: 1 20)
# DELVORA_BENCH_CPUS names the cores (default 0-3); DELVORA_BENCH_SIZES the window sizes
# (default "540x960 1080x1920").
# DELVORA_BENCH_KEEP=DIR keeps every run's --frame-stats file and log there.
# Goals: above the bare window, at most 80 MB at 540x960 and 150 MB at 1080x1920, with the dig's
# p99 within 1.1x of the bare loop's, no frame over 50 ms and no raster made after start-up.
# The machine's load is printed with the figures: on a shared machine frame times move with it.
set -euo pipefail
build=${1:-build/release}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 20)
bin=$build/delvora
bare=$build/bench/BareLoopBench
[ -x "$bin" ] && [ -x "$bare" ] || { echo "build $bin and $bare first" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/setup installs it)" >&2; exit 2; }
pin=(taskset -c "${DELVORA_BENCH_CPUS:-0-3}")
command -v taskset >/dev/null || pin=()

tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "${DELVORA_BENCH_KEEP:-}" ] && mkdir -p "$DELVORA_BENCH_KEEP" && cp "$tmp"/*.json "$tmp"/*.log "$DELVORA_BENCH_KEEP"/ 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
. "$(dirname "$0")/../tests/private_xvfb.sh"
start_private_xvfb "$tmp/xvfb.log" || exit 1
export SDL_AUDIODRIVER=dummy

game() {  # size digs cache out.json
  "${pin[@]}" "$bin" --ads fill --auto-digs "$2" --window "$1" --seed 7 --data-dir "$tmp/data-$1-$2-$RANDOM" \
    --raster-cache "$3" --frame-stats "$4" >"$4.log" 2>&1 || { tail -5 "$4.log" >&2; exit 1; }
}
row() {  # label game.json bare.json
  python3 - "$@" <<'PY'
import json, sys
label, g, b = sys.argv[1], json.load(open(sys.argv[2])), json.load(open(sys.argv[3]))
t = g.get("texture_mb", {})
kinds = ", ".join(f"{k} {v:.0f}" for k, v in t.items())
print(f"| {label} | {g['rss_peak_mb']:.0f} | {b['rss_peak_mb']:.0f} | {g['rss_peak_mb'] - b['rss_peak_mb']:+.0f} | "
      f"{g.get('rasters_held', 0)}, {g.get('rasters_held_mb', 0):.0f} MB | {kinds} | {g['frames']} | {g['p99_ms']:.1f} | "
      f"{b['p99_ms']:.1f} | {g['p99_ms'] / b['p99_ms']:.2f} | {g['frames_over_25ms']} | {g['frames_over_50ms']} | "
      f"{g['rasters_after_startup']} |")
PY
}

echo "load: $(uptime)"
echo
echo "| run | peak RSS MB | bare window MB | above bare MB | rasters held | textures MB by kind | frames | p99 ms | bare p99 ms | p99 ratio | > 25 ms | > 50 ms | rasters after start-up |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for size in ${DELVORA_BENCH_SIZES:-540x960 1080x1920}; do
  cache=$tmp/cache-$size
  game "$size" 1 "$cache" "$tmp/$size-first.json"
  frames=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['frames'])" "$tmp/$size-first.json")
  # The bare loop runs as many frames as one dig; its peak does not grow with the run.
  "${pin[@]}" "$bare" "$size" 3 "$frames" "$tmp/$size-bare.json"
  row "$size first start, 1 dig" "$tmp/$size-first.json" "$tmp/$size-bare.json"
  for digs in "${counts[@]}"; do
    game "$size" "$digs" "$cache" "$tmp/$size-$digs.json"
    row "$size second start, $digs dig(s)" "$tmp/$size-$digs.json" "$tmp/$size-bare.json"
  done
done
echo
echo "load: $(uptime)"
