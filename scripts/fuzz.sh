#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS
# (default 60) from its committed seed corpus. Any crash, leak, sanitizer
# report or failed check makes the script fail; the input that caused it is
# kept in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seconds=${FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPI_FUZZ=ON \
  >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
mkdir -p build-fuzz/findings
failed=0
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  work=$(mktemp -d)
  cp "$corpus"* "$work"/
  echo "fuzzing $target for ${seconds}s"
  if ! build-fuzz/bin/"${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix=build-fuzz/findings/"$target"- "$work" >build-fuzz/"$target".log 2>&1; then
    echo "fuzz target $target found a fault:" >&2
    tail -n 40 build-fuzz/"$target".log >&2
    failed=1
  else
    grep -E '^Done [0-9]+ runs' build-fuzz/"$target".log || tail -n 1 build-fuzz/"$target".log
  fi
  rm -rf "$work"
done
exit "$failed"
