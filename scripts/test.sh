#!/usr/bin/env bash
# Builds and runs every test twice: a plain build (which also compiles the micro-benchmarks
# under perf/), and a debug build (assertions on, lightly optimised so the filter tests stay
# quick) with AddressSanitizer and UndefinedBehaviorSanitizer.
# The thread and spin-synchronisation tests also run under ThreadSanitizer (the runtime, image,
# GPU-side and program tests, where the threads are).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

run_suite() {  # name, build targets (empty: all), ctest filter arguments, cmake arguments...
  local name=$1 targets=$2 filter=$3
  shift 3
  echo "== $name build"
  cmake -S . -B "build/$name" -G Ninja "$@" >/dev/null
  # shellcheck disable=SC2086
  cmake --build "build/$name" -j "$jobs" ${targets:+--target $targets}
  echo "== $name tests"
  # shellcheck disable=SC2086
  ctest --test-dir "build/$name" --output-on-failure -j "$jobs" --timeout 600 $filter
}

run_suite plain "" "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_BUILD_PERF=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite asan "" "" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DORVO_SANITIZE=address
TSAN_OPTIONS=halt_on_error=1 run_suite tsan "test_runtime test_image test_gpu test_bench" "-E _NOT_BUILT" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_SANITIZE=thread
