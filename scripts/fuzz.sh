#!/usr/bin/env bash
# Builds the libFuzzer harnesses and runs each on its corpus for a while
# (FUZZ_SECONDS each, default 120). Seeds are made by each harness itself
# (TAVRO_WRITE_SEEDS) from our own writers; the corpus grows in build/fuzz/.
# A harness with a dictionary fuzz/<harness>.dict gets it. Prints one line
# per harness with its executions, coverage and corpus, and exits non-zero
# when one found a fault.
#
# Then, when valgrind is installed, the image tests and the image corpus are
# run once under it from the release build (no sanitizers), with the host's
# fill of new blocks off so unwritten bytes stay undefined (FUZZ_VALGRIND=0
# skips it).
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
  extra=()
  [ -f "fuzz/$name.dict" ] && extra+=("-dict=fuzz/$name.dict")
  # Scripts need room for chains of declarations.
  [ "$name" = fuzz_effector ] || [ "$name" = fuzz_anim ] && extra+=("-max_len=16384")
  if "$h" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 "${extra[@]}" "$corpus" >"$log" 2>&1; then
    last=$(grep -E '^#[0-9]+' "$log" | tail -1)
    execs=$(echo "$last" | sed -nE 's/^#([0-9]+).*/\1/p')
    cov=$(echo "$last" | sed -nE 's/.* cov: ([0-9]+).*/\1/p')
    echo "fuzz: $name ok (${execs:-?} runs in ${SECONDS_EACH} s, coverage ${cov:-?}," \
         "$(grep -c . < <(ls "$corpus")) inputs in corpus)"
  else
    echo "fuzz: $name FAILED (see $log)"; status=1
  fi
done

if [ "${FUZZ_VALGRIND:-1}" != 0 ] && command -v valgrind >/dev/null; then
  cmake --preset release >/dev/null &&
    cmake --build --preset release -j "$(nproc)" --target tavro_unit_tests tavro_image_replay >/dev/null || {
    echo "fuzz: valgrind build failed"; exit 1; }
  vg=(valgrind --quiet --error-exitcode=99 --track-origins=yes --leak-check=no)
  log=build/fuzz/valgrind.log
  if TAVRO_HOST_FILL=-1 "${vg[@]}" build/release/bin/tavro_unit_tests --gtest_filter='Image*' >"$log" 2>&1 &&
     TAVRO_HOST_FILL=-1 "${vg[@]}" build/release/bin/tavro_image_replay build/fuzz/corpus/fuzz_image >>"$log" 2>&1; then
    echo "fuzz: valgrind ok (image tests, $(grep -oE 'replayed [0-9]+' "$log" | cut -d' ' -f2) image inputs)"
  else
    echo "fuzz: valgrind FAILED (see $log)"; status=1
  fi
fi
exit $status
