#!/usr/bin/env bash
# Builds the libFuzzer harnesses and runs each on its seed corpus for a
# short while (FUZZ_SECONDS, default 20).
set -uo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$(nproc)" || exit 1
shopt -s nullglob
harnesses=(build/fuzz/bin/fuzz_*)
if [ ${#harnesses[@]} -eq 0 ]; then
  echo "fuzz: no harnesses yet"
  exit 0
fi
status=0
for h in "${harnesses[@]}"; do
  name=$(basename "$h")
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  [ -d "fuzz/seeds/$name" ] && cp -n fuzz/seeds/"$name"/* "$corpus"/ 2>/dev/null
  if "$h" -max_total_time="${FUZZ_SECONDS:-20}" "$corpus" >"build/fuzz/$name.log" 2>&1; then
    echo "fuzz: $name ok"
  else
    echo "fuzz: $name FAILED (build/fuzz/$name.log)"; status=1
  fi
done
exit $status
