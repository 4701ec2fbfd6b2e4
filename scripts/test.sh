#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test build and runs every test; then builds the
# fuzz targets with clang and runs each for a few seconds (scripts/fuzz.sh runs them long).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset test >/dev/null
cmake --build --preset test -j "$(nproc)"
ctest --preset test -j "$(nproc)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target fuzz_programs
ctest --preset fuzz -j "$(nproc)"
