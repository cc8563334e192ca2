#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine. The caller (scripts/test.sh)
# provides a fresh WINEPREFIX and a DISPLAY; run by hand, a prefix is made
# under the build tree.
set -u
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$(cd "$(dirname "$0")/.." && pwd)/build/wineprefix"
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec /usr/lib/wine/wine64 "$@"
