#!/usr/bin/env bash
# The demo scene timed twice: against fakegl with recording off (a driver
# that does nothing, so what is left is the renderer's own processor time)
# and against the machine's OpenGL (the whole frame). Prints both and the
# renderer's share of the frame; then the same for the demo level flown
# through (--level). Needs the demo content (scripts/demo.sh).
set -euo pipefail
BUILD="${1:-build/release}"
FRAMES="${2:-600}"
BIN="$BUILD/bin"
DATA="$BUILD/demo-data"
[ -d "$DATA" ] || scripts/demo.sh "$BUILD" >/dev/null

run() {
  "$BIN/tavroview" --data "$DATA" --frames "$FRAMES" --log 2 --timedemo "$@"
}
cpu_ms() { sed -n 's/^  cpu per frame: \([0-9.]*\) ms$/\1/p'; }

# timeone LABEL [tavroview options]: the scene both ways and the share.
timeone() {
  local label=$1; shift
  local own whole a b
  own=$(FAKEGL_RECORD=0 run --device "$(cd "$BIN" && pwd)/fakegl.so" "$@")
  whole=$(run "$@")
  echo "== $label: renderer alone (fakegl, no recording)"
  grep '^ \|^timedemo' <<<"$own"
  echo "== $label: whole frame (system OpenGL)"
  grep '^ \|^timedemo' <<<"$whole"
  a=$(cpu_ms <<<"$own")
  b=$(cpu_ms <<<"$whole")
  awk -v l="$label" -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf("%s: renderer share of the frame: %.1f%% (%.3f of %.3f ms processor time)\n", l, 100 * a / b, a, b) }'
}

timeone "demo scene"
timeone "demo level" --level "$DATA/maps/demo.tlv"
