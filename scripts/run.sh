#!/usr/bin/env bash
# Builds the release runtime, the demo disc and the other tools (all in
# build/release/bin), writes the disc under the build folder and runs the
# runtime on it.
# Arguments are passed to the executable as they are: host options
# (--retrace manual, ...) first, then the game's own command line ("/map 2").
# A --disc of the user's replaces the demo disc. The build runs in the
# checkout, the runtime where the script was started: a relative path given
# to it (a capture, a sound file, a script, a disc, a flash folder) and the
# default flash folder ./flash are in the folder the user stands in.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
checkout=$PWD
./scripts/deps.sh
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
build=${BUILD_DIR:-build/release}
case $build in
/*) ;;
*) build=$checkout/$build ;;
esac
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_TESTS=OFF -DGAME_BENCH=OFF
cmake --build "$build" --target game demodisc container tpl adpcm movie
disc=(--disc "$build/disc")
for arg in "$@"; do
  if [ "$arg" = "--disc" ]; then
    disc=()
    break
  fi
done
if [ ${#disc[@]} -gt 0 ]; then
  "$build/bin/demodisc" "$build/disc"
fi
cd "$here"
exec "$build/bin/game" "${disc[@]}" "$@"
