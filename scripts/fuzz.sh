#!/usr/bin/env bash
# Builds the libFuzzer harnesses and runs each on its corpus for a while
# (FUZZ_SECONDS each, default 120). Seeds are made by each harness itself
# (TAVRO_WRITE_SEEDS) from our own writers; the corpus grows in build/fuzz/.
# Prints one line per harness and exits non-zero when one found a fault.
set -uo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${FUZZ_SECONDS:-120}
cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$(nproc)" >/dev/null || {
  echo "fuzz: build failed"; exit 1; }
shopt -s nullglob
harnesses=(build/fuzz/bin/fuzz_*)
if [ ${#harnesses[@]} -eq 0 ]; then
  echo "fuzz: no harnesses"
  exit 0
fi
status=0
for h in "${harnesses[@]}"; do
  name=$(basename "$h")
  corpus="build/fuzz/corpus/$name"
  log="build/fuzz/$name.log"
  mkdir -p "$corpus"
  TAVRO_WRITE_SEEDS="$corpus" "$h" -runs=1 >/dev/null 2>&1
  if "$h" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 "$corpus" >"$log" 2>&1; then
    echo "fuzz: $name ok ($(grep -c . < <(ls "$corpus")) inputs in corpus)"
  else
    echo "fuzz: $name FAILED (see $log)"; status=1
  fi
done
exit $status
