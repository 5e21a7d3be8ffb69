#!/usr/bin/env bash
# Configures and builds the Linux tree in build/. It does not install
# packages: scripts/setup.sh does that, once (test.sh and demo.sh call it).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
