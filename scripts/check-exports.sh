#!/usr/bin/env bash
# A renderer plug-in exports exactly one symbol: PackageRenderConstructor.
set -eu
file="$1"
case "$file" in
  *.dll)
    exports=$(x86_64-w64-mingw32-objdump -p "$file" |
      awk '/Ordinal\/Name Pointer/{t=1;next} t && /^[ \t]*\[/{print $NF; next} {t=0}')
    ;;
  *)
    exports=$(nm -D --defined-only "$file" | awk '{print $NF}')
    ;;
esac
echo "exports of $(basename "$file"): $(echo $exports)"
[ "$exports" = "PackageRenderConstructor" ]
