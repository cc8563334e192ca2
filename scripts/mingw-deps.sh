#!/usr/bin/env bash
# Cross-builds static libpng and libjpeg-turbo for the Windows targets from
# Debian's source packages (Debian ships mingw zlib but neither of these).
#
#   scripts/mingw-deps.sh [x86_64|i686 ...]      (default: x86_64)
#
# Result: build/mingw-deps/<arch>/{include,lib}, picked up by
# cmake/Dependencies.cmake. A stamp in the prefix records the source versions,
# the arch and a hash of this recipe; when it matches, nothing is rebuilt.
# Everything is built in a temporary directory and moved into place at the
# end, so an interrupted run leaves either the old prefix or none.
# Needs the packages and deb-src entries from scripts/deps.sh; no root needed.
set -euo pipefail
# Host flags from the environment mean nothing to the cross compiler, and the
# stamp could not tell builds made with them apart.
unset CFLAGS CPPFLAGS LDFLAGS

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT="$ROOT/build/mingw-deps"
SRC="$OUT/src"
LOG="$OUT/mingw-deps.log"
PACKAGES=(libpng1.6 libjpeg-turbo)
declare -A VERSION
ARCH=""
TMPDIRS=()

say() { echo "mingw-deps${ARCH:+[$ARCH]}: $*"; }
die() { say "error: $*" >&2; exit 1; }

# Runs a command with its output going to the log only; on failure the output
# of this step is shown, as it is the part of the log that explains it.
step() {
  local start
  start=$(($(stat -c %s "$LOG") + 1))
  if ! "$@" >>"$LOG" 2>&1; then
    tail -c "+$start" "$LOG" >&2
    local d
    for d in "${TMPDIRS[@]}"; do [ ! -e "$d" ] || say "kept for inspection: $d" >&2; done
    TMPDIRS=()
    die "failed: $* (full log: $LOG)"
  fi
}

# Newest version of each source package that apt knows; pinning it with
# pkg=version makes the stamp describe exactly what was built.
query_versions() {
  local pkg ver
  while read -r pkg ver; do
    if [ -z "${VERSION[$pkg]:-}" ] || dpkg --compare-versions "$ver" gt "${VERSION[$pkg]}"; then
      VERSION[$pkg]=$ver
    fi
  done < <(apt-cache showsrc --only-source "${PACKAGES[@]}" 2>/dev/null |
           awk '/^Package:/ { p = $2 } /^Version:/ { print p, $2 }')
  for pkg in "${PACKAGES[@]}"; do
    [ -n "${VERSION[$pkg]:-}" ] ||
      die "apt knows no source package $pkg; run scripts/deps.sh (deb-src entries, apt-get update)"
  done
}

src_dir() { echo "$SRC/${1}_${VERSION[$1]#*:}"; }

# Downloads and unpacks (with Debian's patches applied) one source package,
# once for all arches; older versions are dropped.
fetch_source() {
  local pkg=$1 dir tmp
  dir=$(src_dir "$pkg")
  [ -d "$dir" ] && return 0
  say "fetching $pkg ${VERSION[$pkg]}"
  tmp=$(mktemp -d "$SRC/.fetch-$pkg.XXXXXX")
  TMPDIRS+=("$tmp")
  (cd "$tmp" && step apt-get source --download-only -qq "$pkg=${VERSION[$pkg]}")
  step dpkg-source -x "$tmp"/*.dsc "$tmp/tree"
  rm -rf "$SRC/${pkg}_"*
  mv "$tmp/tree" "$dir"
  rm -rf "$tmp"
}

stamp_text() {
  local pkg
  echo "arch=$ARCH"
  for pkg in "${PACKAGES[@]}"; do echo "$pkg=${VERSION[$pkg]}"; done
  echo "prefix=$OUT/$ARCH"
  # Changing a build option or the toolchain must rebuild.
  echo "recipe=$(cat "${BASH_SOURCE[0]}" "$TOOLCHAIN" | sha256sum | cut -c1-16)"
}

# The install dirs are typed: untyped, a relative value given on the command
# line is made absolute against the current directory by projects that declare
# it as a PATH cache entry (libjpeg-turbo does, and its .pc file showed it).
cmake_configure() {
  local src=$1 bld=$2
  shift 2
  cmake -S "$src" -B "$bld" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX:PATH="$OUT/$ARCH" \
    -DCMAKE_INSTALL_LIBDIR:PATH=lib -DCMAKE_INSTALL_INCLUDEDIR:PATH=include "$@"
}

# Static only, no SIMD, no programs or tests, against Debian's mingw zlib
# (the static archive, so nothing needs zlib1.dll at run time).
build_png() {
  local bld=$1/png
  step cmake_configure "$(src_dir libpng1.6)" "$bld" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_INCLUDE_DIR="/usr/$TRIPLE/include" -DZLIB_LIBRARY="/usr/$TRIPLE/lib/libz.a"
  step cmake --build "$bld" -j "$(nproc)"
  # Configured for the final prefix (the .pc files hold it), staged elsewhere.
  step cmake --install "$bld" --prefix "$2"
}

# libjpeg-turbo 2.1 always builds its command-line programs and its install
# rules require them, so only the library is built and staged by hand: the
# files its own rules install for it, less the CMake package files, which only
# that full install writes (CMake's FindJPEG needs none of them).
build_jpeg() {
  local src bld=$1/jpeg stage=$2
  src=$(src_dir libjpeg-turbo)
  step cmake_configure "$src" "$bld" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_JAVA=OFF -DWITH_FUZZ=OFF
  step cmake --build "$bld" -j "$(nproc)" --target jpeg-static
  step install -D -m644 "$bld/libjpeg.a" "$stage/lib/libjpeg.a"
  step install -D -m644 "$bld/pkgscripts/libjpeg.pc" "$stage/lib/pkgconfig/libjpeg.pc"
  step install -m644 -t "$stage/include" "$bld/jconfig.h" \
    "$src/jerror.h" "$src/jmorecfg.h" "$src/jpeglib.h"
}

build_arch() {
  local prefix="$OUT/$ARCH" tmp t0=$SECONDS
  tmp=$(mktemp -d "$OUT/.build-$ARCH.XXXXXX")
  TMPDIRS+=("$tmp")
  say "building libpng1.6 ${VERSION[libpng1.6]}"
  build_png "$tmp" "$tmp/stage"
  say "building libjpeg-turbo ${VERSION[libjpeg-turbo]}"
  build_jpeg "$tmp" "$tmp/stage"
  stamp_text >"$tmp/stage/mingw-deps.stamp"
  rm -rf "$prefix"
  mv "$tmp/stage" "$prefix"
  rm -rf "$tmp"
  say "installed into build/mingw-deps/$ARCH ($((SECONDS - t0)) s)"
}

set_arch() {
  ARCH=$1
  case "$ARCH" in
    x86_64) TOOLCHAIN="$ROOT/cmake/toolchain-mingw64.cmake" ;;
    i686) TOOLCHAIN="$ROOT/cmake/toolchain-mingw32.cmake" ;;
    *) die "unknown arch '$ARCH' (x86_64 or i686)" ;;
  esac
  TRIPLE="$ARCH-w64-mingw32"
}

up_to_date() {
  [ -f "$OUT/$ARCH/mingw-deps.stamp" ] && [ "$(stamp_text)" = "$(cat "$OUT/$ARCH/mingw-deps.stamp")" ]
}

main() {
  local arch tool
  [ $# -gt 0 ] || set -- x86_64
  for arch in "$@"; do set_arch "$arch"; done
  ARCH=""
  query_versions

  local todo=()
  for arch in "$@"; do
    set_arch "$arch"
    if up_to_date; then
      say "up to date (libpng1.6 ${VERSION[libpng1.6]}, libjpeg-turbo ${VERSION[libjpeg-turbo]})"
    else
      todo+=("$arch")
    fi
  done
  ARCH=""
  [ ${#todo[@]} -gt 0 ] || return 0

  for tool in apt-get dpkg-source cmake ninja "${todo[@]/%/-w64-mingw32-gcc}"; do
    command -v "$tool" >/dev/null || die "$tool is missing; run scripts/deps.sh"
  done
  mkdir -p "$SRC"
  # One run at a time; a second one waits, then finds the work done.
  exec 9>"$OUT/.lock"
  flock 9
  rm -rf "$OUT"/.build-* "$SRC"/.fetch-*   # left by a killed run
  : >"$LOG"
  trap 'rm -rf "${TMPDIRS[@]}"' EXIT
  trap 'exit 130' INT TERM

  local pkg
  for pkg in "${PACKAGES[@]}"; do fetch_source "$pkg"; done
  for arch in "${todo[@]}"; do
    set_arch "$arch"
    if up_to_date; then
      say "up to date (built by a concurrent run)"
    else
      build_arch
    fi
  done
}

main "$@"
