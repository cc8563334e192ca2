#!/usr/bin/env bash
# Builds every target and runs every test layer, then prints one summary
# line per layer. Starts and stops the virtual display and the fresh Wine
# prefix the Windows layer needs.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=${JOBS:-$(nproc)}

step() { echo "== $*"; }

step "build: native tests (ASan+UBSan)"
cmake --preset test >/dev/null && cmake --build --preset test -j "$JOBS" || exit 1
step "build: Windows x86_64"
cmake --preset win64 >/dev/null && cmake --build --preset win64 -j "$JOBS" || exit 1

declare -a SUMMARY
FAILED=0

# run_layer NAME BUILD_DIR...: runs the tests labelled NAME in each build dir.
run_layer() {
  local layer=$1; shift
  local passed=0 failed=0 out
  local results="$ROOT/build/test-results/$layer"
  rm -rf "$results"; mkdir -p "$results"
  local xml="xml:$results/"
  # Windows programs see the build tree on drive Z:.
  [ "$layer" = wine ] && xml="xml:Z:$(echo "$results" | tr / '\\')\\"
  for dir in "$@"; do
    # A crash under Wine starts its debugger, which waits: a bounded time
    # turns that into a failed test.
    out=$(GTEST_OUTPUT="$xml" ctest --test-dir "$dir" -L "^${layer}\$" --output-on-failure --timeout 1200 -j "$JOBS" 2>&1)
    echo "$out" | grep -vE '^\s*$' | grep -vE '^(Test project|Label Time Summary|Total Test time)' || true
    local line
    line=$(echo "$out" | grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' | tail -1)
    if [ -n "$line" ]; then
      local total fail
      total=$(echo "$line" | sed -E 's/.*out of ([0-9]+).*/\1/')
      fail=$(echo "$line" | sed -E 's/.*tests passed, ([0-9]+) tests? failed.*/\1/')
      passed=$((passed + total - fail)); failed=$((failed + fail))
    fi
  done
  # Test cases inside the test programs, from their XML reports.
  local cases=0 casefail=0 f
  for f in "$results"/*.xml; do
    [ -e "$f" ] || continue
    local head
    head=$(grep -m1 '<testsuites' "$f")
    cases=$((cases + $(echo "$head" | sed -E 's/.* tests="([0-9]+)".*/\1/')))
    casefail=$((casefail + $(echo "$head" | sed -E 's/.* failures="([0-9]+)".*/\1/')))
  done
  if [ $((passed + failed)) -eq 0 ]; then
    SUMMARY+=("$(printf '%-9s no tests in this layer yet' "$layer:")")
  else
    local detail=""
    [ "$cases" -gt 0 ] && detail=" ($cases test cases, $casefail failed)"
    SUMMARY+=("$(printf '%-9s %d programs passed, %d failed%s' "$layer:" "$passed" "$failed" "$detail")")
  fi
  [ "$failed" -eq 0 ] || FAILED=1
}

# Native layers run headless (SDL's offscreen driver on llvmpipe) whatever
# display the caller has; the Windows layer gets a virtual one below.
unset DISPLAY WAYLAND_DISPLAY
step "layer: unit"
run_layer unit build/test
step "layer: contract"
run_layer contract build/test build/win64

step "layer: gl"
run_layer gl build/test

# A virtual display for the Windows layer.
XVFB_PID=""
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && /usr/lib/wine/wineserver -k >/dev/null 2>&1
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" >/dev/null 2>&1
  [ -n "${WINEPREFIX:-}" ] && rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then DISP=":$n"; break; fi
done
Xvfb "$DISP" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY="$DISP"
sleep 1

step "layer: wine (fresh prefix)"
export WINEPREFIX="$ROOT/build/wineprefix-test.$$"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
# No window manager runs on the virtual display: unmanaged windows close at
# once instead of waiting for one.
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w
run_layer wine build/win64

step "layer: fuzz (${FUZZ_SECONDS:=10} s per harness)"
# The valgrind pass belongs to make fuzz only.
fuzz_out=$(FUZZ_SECONDS=$FUZZ_SECONDS FUZZ_VALGRIND=0 scripts/fuzz.sh)
echo "$fuzz_out"
fuzz_ok=$(echo "$fuzz_out" | grep -c ' ok ')
fuzz_bad=$(echo "$fuzz_out" | grep -cE 'FAILED|build failed')
SUMMARY+=("$(printf '%-9s %d harnesses clean, %d failed' "fuzz:" "$fuzz_ok" "$fuzz_bad")")
[ "$fuzz_bad" -eq 0 ] || FAILED=1

echo
echo "== summary"
for line in "${SUMMARY[@]}"; do echo "$line"; done
exit $FAILED
