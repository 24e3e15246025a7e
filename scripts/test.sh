#!/usr/bin/env bash
# Builds and runs every test with ctest.
#   ./scripts/test.sh [ctest arguments]            AddressSanitizer and UndefinedBehaviorSanitizer (build/test)
#   ./scripts/test.sh --release [ctest arguments]  the Release configuration users build (build/rel)
#   ./scripts/test.sh --both [ctest arguments]     both builds, then the tests of both side by side
# BUILD_DIR chooses another build folder (not with --both).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
./scripts/deps.sh
# Paths inside the checkout are hashed relative to it, so a clone in another
# folder reuses the compiler cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
# Programs built without the sanitizers ignore their options.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Benchmarks are built and smoke-run in the Release configuration only.
configure_sanitizer() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_SANITIZE=ON -DGAME_BENCH=OFF
}
configure_release() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release
}

case "${1:-}" in
--release)
  shift
  build=${BUILD_DIR:-build/rel}
  configure_release "$build"
  ;;
--both)
  shift
  start=$SECONDS
  configure_sanitizer build/test
  cmake --build build/test
  echo "test.sh: sanitizer build: $((SECONDS - start)) s"
  start=$SECONDS
  configure_release build/rel
  cmake --build build/rel
  echo "test.sh: Release build: $((SECONDS - start)) s"
  # The Release tests wait mostly on one long benchmark process: they run
  # beside the sanitizer build's tests, on half as many processes, rather
  # than after them. Their output follows the sanitizer build's.
  mkdir -p build/rel/Testing
  log=build/rel/Testing/ctest.log
  start=$SECONDS
  ctest --test-dir build/rel --output-on-failure -j "$(((jobs + 1) / 2))" "$@" >"$log" 2>&1 &
  release=$!
  status=0
  ctest --test-dir build/test --output-on-failure -j "$jobs" "$@" || status=$?
  echo "test.sh: sanitizer build's tests: $((SECONDS - start)) s"
  wait "$release" || status=$?
  echo "test.sh: the Release build's tests, beside them:"
  cat "$log"
  echo "test.sh: tests of both builds: $((SECONDS - start)) s"
  exit $status
  ;;
*)
  build=${BUILD_DIR:-build/test}
  configure_sanitizer "$build"
  ;;
esac
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
