#!/usr/bin/env bash
# Builds the program and runs it with the given options (default: sq 640x480 nowait).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target orvobench
if [ $# -eq 0 ]; then set -- sq 640x480 nowait; fi
exec build/release/bench/orvobench "$@"
