#!/usr/bin/env bash
# Builds the release runtime and runs it on the default data.
# Arguments are passed to the executable: host options (--disc DIR, --frames N, ...)
# first, then the game's own command line ("/map 2").
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_TESTS=OFF -DGAME_BENCH=OFF
cmake --build "$build" --target game
exec "$build/bin/game" "$@"
