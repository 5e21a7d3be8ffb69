#!/usr/bin/env bash
# Installs what is missing, builds everything (Linux and both Windows cross
# builds) and runs every test; makes the packages (scripts/package.sh) and
# tests them; runs the x86_64 Windows build under Wine (the
# scenarios of tests/wine/); then the whole suite again under the
# sanitizers, and each fuzz target for a bounded time (FUZZ_SECONDS, 60).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/cross.sh
echo "== The packages (build/packages/), made from the builds above and tested"
bash scripts/package.sh
bash tests/package/check.sh
echo "== borvin-host.exe and player_info.dll under Wine"
bash scripts/wine.sh
echo "== The tests again under AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/sanitize.sh
echo "== Fuzzing"
bash scripts/fuzz.sh
