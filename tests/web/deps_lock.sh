#!/usr/bin/env bash
# Two scripts/web-deps at once on one cache, as from two worktrees: the second waits for the
# first one's build, then uses it, and the libraries are built once. Every tool the recipe runs
# is a stub here; the first run's build of SDL is held until the second has started.
#   tests/web/deps_lock.sh [SCRIPT]   (default: scripts/web-deps)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
script=${1:-$repo/scripts/web-deps}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/delvora-deps-lock.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# The script finds its repository from its own place.
mkdir -p "$tmp/repo/scripts" "$tmp/bin"
cp "$script" "$tmp/repo/scripts/web-deps"

cat >"$tmp/bin/stub" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
tool=$(basename "$0")
case $tool in
  dpkg-query) echo 9.9 ;;
  apt-get)
    for ((i = 1; i <= $#; ++i)); do [ "${!i}" = source ] && break; done
    [ "$i" -le $# ] || exit 0
    print=0 pkgs=()
    for a in "${@:i+1}"; do
      case $a in --print-uris) print=1 ;; -*) ;; *) pkgs+=("$a") ;; esac
    done
    for p in "${pkgs[@]}"; do
      if [ "$print" = 1 ]; then echo "'http://deb.example/${p}_1.0.dsc' ${p}_1.0.dsc 1 SHA256:0"
      else echo "$p" >"${p}_1.0.dsc"; echo "download $p" >>"$STUB_LOG"; fi
    done ;;
  dpkg-source)
    p=$(cat "${!#}")
    d=$p-1.0
    mkdir -p "$d/src" "$d/include/spdlog" "$d/include/fmt" "$d/include/CLI" "$d/single_include/nlohmann"
    touch "$d/src/pugixml.cpp" "$d/src/pugixml.hpp" "$d/src/pugiconfig.hpp"
    printf '#!/bin/sh\n' >"$d/configure"
    printf '#!/bin/sh\n' >"$d/Configure"
    chmod +x "$d/configure" "$d/Configure" ;;
  emcmake) exec "$@" ;;
  cmake)
    case $1 in
      --build)
        echo "build $(basename "$2")" >>"$STUB_LOG"
        # The first run's first library: held until the test lets it go.
        if [ -n "${STUB_HOLD:-}" ] && [ ! -e "$STUB_HOLD.done" ]; then
          touch "$STUB_HOLD.done"
          echo held >"$STUB_HOLD.started"
          read -r _ <"$STUB_HOLD.go"
        fi ;;
      --install) ;;
      *) while [ $# -gt 0 ]; do [ "$1" = -B ] && mkdir -p "$2"; shift; done ;;
    esac ;;
  make)
    for a in "$@"; do
      case $a in
        sqlite3.c) touch sqlite3.c sqlite3.h sqlite3ext.h ;;
        libcrypto.a) touch libcrypto.a; mkdir -p include/openssl ;;
      esac
    done ;;
  emcc | em++)
    while [ $# -gt 0 ]; do [ "$1" = -o ] && touch "$2"; shift; done ;;
  emar) touch "$2" ;;
esac
EOF
chmod +x "$tmp/bin/stub"
for t in dpkg-query apt-get dpkg-source emcmake cmake make emcc em++ emar; do ln -s stub "$tmp/bin/$t"; done
mkfifo "$tmp/hold.started" "$tmp/hold.go" "$tmp/second.out"

export PATH="$tmp/bin:$PATH" XDG_CACHE_HOME="$tmp/cache" STUB_LOG="$tmp/tools.log"
STUB_HOLD="$tmp/hold" "$tmp/repo/scripts/web-deps" "$tmp/first/deps" threads >"$tmp/first.log" 2>&1 &
first=$!
read -r _ <"$tmp/hold.started"

"$tmp/repo/scripts/web-deps" "$tmp/second/deps" threads >"$tmp/second.out" 2>&1 &
second=$!
exec 3<"$tmp/second.out"
waited=0
while read -r line <&3; do
  echo "$line" >>"$tmp/second.log"
  case $line in "web-deps: waiting for another run"*) waited=1; break ;; esac
done
echo go >"$tmp/hold.go"
cat <&3 >>"$tmp/second.log"
status=0
wait "$first" || { echo "the first run failed:"; cat "$tmp/first.log"; status=1; }
wait "$second" || { echo "the second run failed:"; cat "$tmp/second.log"; status=1; }
[ "$status" = 0 ] || exit 1

fail() { echo "deps lock: $1"; echo "-- first:"; cat "$tmp/first.log"; echo "-- second:"; cat "$tmp/second.log"; echo "-- tools:"; cat "$tmp/tools.log"; exit 1; }
[ "$waited" = 1 ] || fail "the second run did not wait for the first"
grep -q '^web-deps: cached in ' "$tmp/second.log" || fail "the second run did not use the first one's build"
[ "$(grep -c '^build build-sdl2$' "$tmp/tools.log")" = 1 ] || fail "SDL was built more than once"
[ "$(grep -c '^download libsdl2$' "$tmp/tools.log")" = 1 ] || fail "the sources were downloaded more than once"
a=$(readlink "$tmp/first/deps") b=$(readlink "$tmp/second/deps")
[ "$a" = "$b" ] && [ -f "$a/done" ] || fail "the runs link different or unfinished libraries: $a, $b"
echo "deps lock: ok"
