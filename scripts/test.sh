#!/usr/bin/env bash
# Builds and runs every test with ctest.
#   ./scripts/test.sh [ctest arguments]            AddressSanitizer and UndefinedBehaviorSanitizer (build/test)
#   ./scripts/test.sh --release [ctest arguments]  the Release configuration users build (build/rel)
# BUILD_DIR chooses another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
# Paths inside the checkout are hashed relative to it, so a clone in another
# folder reuses the compiler cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
if [ "${1:-}" = "--release" ]; then
  shift
  build=${BUILD_DIR:-build/rel}
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
else
  build=${BUILD_DIR:-build/test}
  # Benchmarks are built and smoke-run in the Release configuration only.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_SANITIZE=ON -DGAME_BENCH=OFF
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
