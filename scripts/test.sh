#!/usr/bin/env bash
# Installs what is missing, builds everything (Linux and both Windows cross
# builds) and runs every test; then the whole suite again under the
# sanitizers, and each fuzz target for a bounded time (FUZZ_SECONDS, 60).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/cross.sh
echo "== The tests again under AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/sanitize.sh
echo "== Fuzzing"
bash scripts/fuzz.sh
