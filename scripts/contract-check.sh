#!/usr/bin/env bash
# Compiles the binary-contract checks for the 32-bit Windows target, where
# every byte offset the host relies on is asserted.
set -eu
cd "$(dirname "$0")/.."
cmake --preset i686 >/dev/null
cmake --build --preset i686
