#!/usr/bin/env bash
# Builds the Debian package from this build tree, checks its contents and metadata, extracts it
# to a temp root and runs the extracted binary headless through a whole dig; then installs and
# removes it with dpkg into a private root and checks nothing is left behind.
# Usage: package_smoke.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package_smoke: $*" >&2; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack failed"; }
debs=("$tmp"/out/delvora_*_*.deb)
[ -f "${debs[0]}" ] || fail "no delvora_<version>_<arch>.deb in $(ls "$tmp/out")"
deb=${debs[0]}

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-image libsdl2-ttf libsdl2-mixer libssl3 libsqlite3 libfontconfig1; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
for font in fonts-comfortaa fonts-dejavu-core; do
  grep -q "$font" <<<"$depends" || fail "Depends lacks $font: $depends"
done
# Chinese shows glyphs only with a CJK font: the package asks for it.
grep -q fonts-wqy-microhei <<<"$(dpkg-deb -f "$deb" Depends Recommends)" || fail "neither Depends nor Recommends names fonts-wqy-microhei"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
for f in usr/games/delvora usr/share/games/delvora/settings.json usr/share/games/delvora/audio/gold.wav \
         usr/share/games/delvora/scenes/gate.json usr/share/applications/com.pebblekit.Delvora.desktop \
         usr/share/metainfo/com.pebblekit.Delvora.metainfo.xml usr/share/icons/hicolor/scalable/apps/delvora.svg \
         usr/share/man/man6/delvora.6.gz; do
  [ -e "$root/$f" ] || fail "missing $f"
done
for n in 48 64 128 256 512; do
  png=$root/usr/share/icons/hicolor/${n}x${n}/apps/delvora.png
  [ -f "$png" ] || fail "missing the ${n}px icon"
  python3 - "$png" "$n" <<'PY' || fail "the ${n}px icon has the wrong size"
import struct, sys
d = open(sys.argv[1], 'rb').read()
n = int(sys.argv[2])
assert d[:8] == b'\x89PNG\r\n\x1a\n' and struct.unpack('>II', d[16:24]) == (n, n)
PY
done
desktop-file-validate "$root/usr/share/applications/com.pebblekit.Delvora.desktop" || fail "desktop file invalid"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.pebblekit.Delvora.metainfo.xml" >"$tmp/as.log" 2>&1 ||
  { cat "$tmp/as.log"; fail "metainfo invalid"; }
! find "$root" -name '*.py' -o -name '*.md' | grep -q . || fail "generator scripts or notes were packaged"

# The extracted binary finds its own resources, not the source tree's, and plays a dig.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
out=$("$root/usr/games/delvora" --headless --ads fill --seed 5 --auto-digs 1 --data-dir "$tmp/data" 2>&1) ||
  { echo "$out"; fail "the extracted binary failed"; }
grep -q "assets from $root/usr/share/games/delvora" "$tmp/data"/*.log || { cat "$tmp/data"/*.log; fail "assets not found beside the binary"; }
grep -qi "error" "$tmp/data"/*.log && { cat "$tmp/data"/*.log; fail "errors in the log"; }

# Install and remove with dpkg into a private root: every packaged file goes away again.
inst=$tmp/inst
mkdir -p "$inst/var/lib/dpkg/info" "$inst/var/lib/dpkg/updates"
touch "$inst/var/lib/dpkg/status" "$inst/var/lib/dpkg/available"
dpkg_args=(--instdir="$inst" --admindir="$inst/var/lib/dpkg" --force-not-root --force-depends --force-script-chrootless
           --log=/dev/null)
dpkg "${dpkg_args[@]}" -i "$deb" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg -i failed"; }
[ -x "$inst/usr/games/delvora" ] || fail "dpkg -i did not install the binary"
dpkg "${dpkg_args[@]}" --purge delvora >>"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg --purge failed"; }
left=$(find "$inst" -type f -not -path "$inst/var/lib/dpkg/*")
[ -z "$left" ] || fail "left behind after removal: $left"
echo "package_smoke: $(basename "$deb") ok"
